#pragma once

// DiroYoutubeScreen: the video search page: under the shared app bar titled "YouTube", a query
// field ("youtube-search-field"), a "Search" button ("youtube-search") and the result area:
// the loading emblem while a search runs ("youtube-loading"), the videos found as a list whose
// rows ("youtube-video-" + id) open the embedded video player, or one sentence
// ("youtube-message", with "Retry" after a failure the user can retry). Only the newest
// search's outcome is shown; dragging the list takes the keyboard away.

#include <diro/media/youtube_search.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace diro::ui {
class ListView;
}

namespace diro::dashboard {
class DiroAlephLoader;
}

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
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  void open(const DiroYoutubeVideo& video);

  DiroYoutubeSearch search_;
  platform::TextEditingController query_;
  ui::VectorListModel<DiroYoutubeVideo> results_{[](const DiroYoutubeVideo& video) { return "youtube-video-" + video.id; }};
  bool hasResults_ = false;
  std::optional<std::string> message_;
  bool loading_ = false;
  int generation_ = 0;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 12};
  // The loading emblem, the results or the sentence.
  Gtk::Stack area_;
  dashboard::DiroAlephLoader* loader_ = nullptr;
  ui::ListView* list_ = nullptr;
  Gtk::Box* messageBox_ = nullptr;
  Gtk::Label* messageLabel_ = nullptr;
  Gtk::Button* retry_ = nullptr;
  platform::Lifetime lifetime_;
};

}  // namespace diro::media
