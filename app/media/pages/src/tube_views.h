#pragma once

// The parts of the lesson screen other than the document, each the widget of one row: the
// loading block, the search view, the notice box, the result cards, the conversation panel and
// the saved notes. They show what they are given and call back; the screen decides which show.

#include "tube_text_styles.h"

#include <diro/boost/productivity_notebook.h>
#include <diro/media/ostrel_tube_client.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::media {

using TubeAction = std::function<platform::Task<void>()>;

// Its child in the screen's column (at most `maxWidth` wide), `top` pixels below the row above.
std::unique_ptr<Gtk::Widget> tubeInColumn(Gtk::Widget& child, std::optional<int> maxWidth, int top = 0);

// A progress bar, "Loading…" and what is being done, announced as it changes.
Gtk::Widget& tubeLoadingBlock(const TubeLook& look, const std::string& message);

struct TubeSearchView {
  TubeLook look;
  platform::TextEditingController* query = nullptr;
  bool ready = false;
  bool signedIn = false;      // the client is bound to the signed-in account
  bool personalised = false;  // the client has a local corpus selector
  std::function<void()> submit;
  TubeAction search;
  TubeAction showSaved;
};
Gtk::Widget& tubeSearchView(const TubeSearchView& view);

// The notice on the error container colours.
Gtk::Widget& tubeNoticeBox(const TubeLook& look, const std::string& notice);

// A paragraph in `style` (managed).
Gtk::Widget& tubeParagraph(const TubeLook& look, const std::string& text, const ui::TextStyle& style);

// An outlined card of the title and a chevron; pressing it chooses the video.
Gtk::Widget& tubeResultCard(const TubeLook& look, const DiroYoutubeVideo& video, bool enabled,
                            std::function<void()> choose);

// One shown step of the conversation about a lesson.
struct TubeChatEntry {
  DiroOstrelTubeTurn turn;
  bool usesOutsideKnowledge = false;
};

struct TubeConversationView {
  TubeLook look;
  const std::vector<TubeChatEntry>* entries = nullptr;
  std::optional<std::string> progress;
  std::optional<std::string> notice;
  platform::TextEditingController* question = nullptr;
  bool ready = false;
  TubeAction ask;
};
Gtk::Widget& tubeConversationPanel(const TubeConversationView& view);

// A saved note's card: its title, the local date it was saved on and a chevron.
Gtk::Widget& tubeSavedNoteCard(const TubeLook& look, const boost::DiroProductivityNote& note, const std::string& date,
                               bool enabled, std::function<void()> open);

// An opened note: its heading and body as selectable text.
Gtk::Widget& tubeOpenedNote(const TubeLook& look, const boost::DiroProductivityNote& note);

}  // namespace diro::media
