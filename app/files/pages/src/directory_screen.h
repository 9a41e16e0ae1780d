/*
 * Declares a folder page that holds the result of one listing and redraws its body from it.
 */
#pragma once

// The page of one folder in the plain file manager (see file_manager_screen.h).

#include <diro/files/pages/file_manager_screen.h>
#include <diro/ui/list_model.h>

#include <gdkmm/rgba.h>
#include <gtkmm/box.h>

namespace diro::files::pages {

class DirectoryScreen : public Gtk::Box {
 public:
  DirectoryScreen(std::string title, std::string path, accounts::DiroAuthController* session,
                  DiroFileManagerLoaders loaders);
  ~DirectoryScreen() override;

 private:
  platform::Task<void> load();
  void show();
  Gtk::Widget& location(std::size_t count);
  std::unique_ptr<Gtk::Widget> buildEntry(const DiroDirectoryEntry& entry);
  void open(const DiroDirectoryEntry& entry);
  Gdk::RGBA iconColor(bool folder, const std::string& name) const;

  std::string title_;
  std::string path_;
  // Not owned; it is only handed on to the pages opened from here.
  accounts::DiroAuthController* session_;
  DiroFileManagerLoaders loaders_;
  // Starts as pending and is set once, when load() has its answer.
  enum class State { pending, failed, loaded } state_ = State::pending;
  bool truncated_ = false;
  // Read from the appearance scope on anchoring; false until then.
  bool refined_ = false;
  bool awake_ = false;
  ui::VectorListModel<DiroDirectoryEntry> entries_;
  Gtk::Box* body_ = nullptr;
  platform::Subscription anchoring_;
  // Declared last, so it is destroyed first, before the subscription and the fields load() uses.
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::pages
