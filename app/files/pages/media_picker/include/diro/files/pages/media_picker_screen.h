#pragma once

// DiroMediaPickerScreen: lets the user choose one local audio or video file for the native
// media player: the song that ships with the system ("Included song", key
// "media-default-song"), a file found by browsing folders, or one found by name below the
// folder shown (the search field "media-search", whose keyboard action searches, or the
// "Search this folder" button). The page's route completes with the chosen path (a
// std::string), or with nothing when the user goes back.
//
// Browsing shows a folder's sub-folders and the files isDiroPlayableMedia accepts, in the
// listing's order (rows "media-entry-" + path; links and other kinds are left out); a search
// shows the playable files it found (links resolved). "Showing a limited set of results. Try a
// more specific search." stands above a folder of more than 500 entries and above a search
// that stopped at its 50 results. Opening a folder clears the search text; a blank search
// lists the folder again. A folder or search that fails offers "Folder unavailable. Retry";
// "Parent folder" (not at "/") and "Home folder" still lead away. A listing that a later one
// replaced is never shown, and while a new one is pending the last result stays.
//
//   auto picker = std::make_unique<DiroMediaPickerScreen>(home, diroDefaultMediaPath(), home, loader);
//   std::optional<std::string> path = co_await navigator.push(route).as<std::string>();

#include <diro/files/file_system.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace diro::ui {
class TextField;
template <class T>
class VectorListModel;
}  // namespace diro::ui

namespace diro::files {

class DiroMediaPickerScreen : public Gtk::Box {
 public:
  DiroMediaPickerScreen(std::string homeFolder, std::string includedSong, std::string startFolder,
                        DiroDirectoryLoader directoryLoader);
  ~DiroMediaPickerScreen() override;

  const std::string& folder() const { return path_; }

 private:
  void open(std::string path);
  void submit(const std::string& text);
  platform::Task<DiroDirectoryListing> search(std::string query);
  void list(platform::Task<DiroDirectoryListing> listing);
  platform::Task<void> follow(platform::Task<DiroDirectoryListing> listing, int generation);
  void showListing();
  void choose(const std::string& path);
  std::unique_ptr<Gtk::Widget> buildEntry(const DiroDirectoryEntry& entry);

  std::string home_;
  std::string includedSong_;
  std::string path_;
  DiroDirectoryLoader loader_;
  int generation_ = 0;
  enum class State { pending, failed, done } state_ = State::pending;
  bool truncated_ = false;
  std::unique_ptr<ui::VectorListModel<DiroDirectoryEntry>> entries_;
  ui::TextField* search_ = nullptr;
  Gtk::Button* parent_ = nullptr;
  Gtk::Label* pathLabel_ = nullptr;
  Gtk::Box* listing_ = nullptr;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files
