/*
 * Builds the content of two alert dialogs as vertical boxes of wrapped paragraphs and buttons,
 * then hands each box to ui::showAlertDialog and returns its result to the caller. In the reading
 * dialog a button closes the surrounding route with a string, so the answer travels through the
 * route's result and not through a callback. In the About dialog the study buttons run the actions
 * passed in and leave the route alone.
 */
#include "tube_dialogs.h"

#include "tube_controls.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/dialog.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>

namespace diro::media {
namespace {

// A paragraph of a dialog, no wider by nature than the dialog's own message.
Gtk::Label& paragraph(const std::string& text, const ui::TextStyle& style, const TubeLook& look) {
  Gtk::Label& label = tubeText(text, style, look.textScale);
  // The limit counts characters, not pixels, so it follows the font size; without it a long
  // paragraph could ask for far more width and stretch the dialog.
  label.set_max_width_chars(50);
  return label;
}

// A button that closes the dialog it is in with `choice`, and the line that says what it gives.
void addChoice(Gtk::Box& box, const TubeLook& look, const std::string& label, const char* styleClass,
               const std::string& key, const std::string& choice, const std::string& line) {
  Gtk::Button& button = tubeButton(label, nullptr, styleClass, key);
  // The choice is copied because the parameter may be gone by the time of a click. The button can
  // be held by reference, since the handler belongs to its own signal.
  button.signal_clicked().connect([&button, choice] {
    // The route is looked up at the click, as the button is not inside a dialog yet while it is
    // being built. The std::any holds a std::string, so a reader has to cast to that type and not
    // to const char*.
    if (ui::Route* route = ui::Route::maybeOf(button)) route->close(std::any(choice));
  });
  box.pack_start(button, Gtk::PACK_SHRINK);
  box.pack_start(paragraph(line, look.theme.textTheme.bodyMedium, look), Gtk::PACK_SHRINK);
}

}  // namespace

ui::RouteResult showTubeReadingDialog(const Gtk::Widget& context, const TubeLook& look, const DiroYoutubeVideo& video) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  content->pack_start(paragraph(video.title, look.theme.textTheme.titleMedium, look), Gtk::PACK_SHRINK);
  addChoice(*content, look, "Short version", "diro-filled", "ostrel-tube-short-version", "short",
            "A focused reading of the central ideas and takeaways.");
  addChoice(*content, look, "Long version", "diro-outlined", "ostrel-tube-long-version", "long",
            "A fuller reading with explanations, examples and connections.");
  // Widgets start hidden in GTK 3, and the box is moved away below, so its children are shown here
  // while the pointer still holds it.
  content->show_all();
  return ui::showAlertDialog(context,
                             ui::AlertDialog{.title = "How would you like to read?",
                                             .content = std::move(content),
                                             .actions = {{.label = "Cancel", .key = "ostrel-tube-reading-cancel"}},
                                             .scrollable = true},
                             {.key = "ostrel-tube-reading-dialog"});
}

ui::RouteResult showTubeAboutDialog(const Gtk::Widget& context, const TubeLook& look, TubeAction openRetrievalStudy,
                                    TubeAction openSpacingStudy) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // Adjacent literals join into one, so a comma and not a line break ends a paragraph: these seven
  // lines make three entries, and a dropped comma would merge two of them.
  const char* texts[] = {
      "OstrelTube uses our miraculous UL and Fusion technology to create readable lessons inspired by YouTube "
      "videos, shaped around your own expression when your UL corpus is available. Choose a short or long reading, "
      "then explore the ideas with Ostrel. Save each tube as a local text note to revisit on this device.",
      "Read at your own pace, pause over an idea and return to what matters. Only videos with readily available "
      "transcripts appear in your results. Long recordings may use clearly identified samples from across the video.",
      "Retrieval practice—recalling an idea before looking at the answer—can improve learning. Reviewing over "
      "spaced intervals can improve retention. Try the recall questions after a lesson and revisit it on another day.",
  };
  for (const char* text : texts) {
    content->pack_start(paragraph(text, look.theme.textTheme.bodyMedium, look), Gtk::PACK_SHRINK);
  }
  Gtk::Button& retrieval = tubeButton("Retrieval practice study", nullptr, "diro-text", "ostrel-tube-study-retrieval");
  // The action is moved into the handler, which does not depend on this function's parameter
  // afterwards.
  retrieval.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(retrieval, std::move(openRetrievalStudy)));
  content->pack_start(retrieval, Gtk::PACK_SHRINK);
  Gtk::Button& spacing = tubeButton("Spaced retrieval study", nullptr, "diro-text", "ostrel-tube-study-spacing");
  spacing.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(spacing, std::move(openSpacingStudy)));
  content->pack_start(spacing, Gtk::PACK_SHRINK);
  content->show_all();
  return ui::showAlertDialog(context,
                             ui::AlertDialog{.title = "Video knowledge, in your language",
                                             .content = std::move(content),
                                             .actions = {{.label = "Close", .key = "ostrel-tube-about-close"}},
                                             .scrollable = true},
                             {.key = "ostrel-tube-about"});
}

}  // namespace diro::media
