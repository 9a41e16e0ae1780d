#pragma once

// DiroYoutubeScreen: the video search page: under the shared app bar titled "YouTube", a query
// field ("youtube-search-field"), a "Search" button ("youtube-search") and the result area: the
// loading emblem while a search runs, the videos found ("youtube-video-" + id), or one sentence
// ("youtube-message", with "Retry" after a failure the user can retry). Only the newest search's
// outcome is shown. Playing a video comes with the embedded player's own issue; the rows only
// name the videos for now.

#include <diro/media/youtube_search.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::media {

class DiroYoutubeScreen : public Gtk::Box {
 public:
  explicit DiroYoutubeScreen(DiroYoutubeSearch search);
  ~DiroYoutubeScreen() override;

  const std::optional<std::string>& message() const { return message_; }
  bool loading() const { return loading_; }

 private:
  void startSearch();
  platform::Task<void> run(int generation);
  void showOutcome();

  DiroYoutubeSearch search_;
  platform::TextEditingController query_;
  std::optional<std::vector<DiroYoutubeVideo>> results_;
  std::optional<std::string> message_;
  bool loading_ = false;
  int generation_ = 0;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box area_{Gtk::ORIENTATION_VERTICAL, 8};
  // The area is built again at the next turn, never inside the handler of a button it holds.
  ui::RebuildSoon outcomeSoon_{[this] { showOutcome(); }};
  platform::Lifetime lifetime_;
};

}  // namespace diro::media
