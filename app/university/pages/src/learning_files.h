#pragma once

// LearningFiles: the document browser of the Redez Azedaruz page, pushed as a page. The user
// goes through the phone's folders (from HOME, "/" without one) 200 entries a page, and ticks
// documents; the ticked paths keep the order they were ticked in across folders and pages.
// The page closes with those paths ("Upload <n> documents"), or with nothing (back, or once the
// user it was opened for is no longer the one signed in).
//
// Keys: "learning-files", "learning-files-parent", "learning-files-path", the list
// "learning-files-list" with rows "learning-entry-<path>", "learning-files-previous",
// "learning-files-next", "learning-files-upload"; the listing's states "learning-files-load-*".

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/load_state_view.h>
#include <diro/university/learning_folder.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::university::detail {

class LearningFiles : public Gtk::Box {
 public:
  using CurrentUser = std::function<std::string()>;

  LearningFiles(std::shared_ptr<platform::Listenable> controller, CurrentUser currentUser);
  ~LearningFiles() override;

  const std::string& folder() const { return folder_; }
  const std::vector<std::string>& selected() const { return selected_; }

 private:
  void openFolder(std::string folder);
  void showPage(int page);
  platform::Task<void> list(const platform::LifetimeTicket& ticket);
  std::unique_ptr<Gtk::Widget> entryRow(int index);
  void toggle(const std::string& path, bool ticked);
  void refreshControls();
  void close(std::optional<std::vector<std::string>> chosen);

  std::shared_ptr<platform::Listenable> controller_;
  CurrentUser currentUser_;
  std::optional<std::string> initialUser_;
  std::string folder_;
  int page_ = 0;
  bool hasNext_ = false;
  std::vector<std::string> selected_;
  Gtk::Button* parent_ = nullptr;
  Gtk::Label* path_ = nullptr;
  Gtk::Button* previous_ = nullptr;
  Gtk::Button* next_ = nullptr;
  Gtk::Button* upload_ = nullptr;
  ui::VectorListModel<LearningFolderEntry> entries_{[](const LearningFolderEntry& entry) { return "learning-entry-" + entry.path; }};
  ui::ListView list_;
  std::unique_ptr<ui::LoadStateView> listing_;
  platform::Subscription account_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::university::detail
