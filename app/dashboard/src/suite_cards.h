#pragma once

// The pieces of the suite page: headings, the two kinds of cards, the community panel's
// heading and the interior header, each built in the page's palette and text scale.

#include <diro/dashboard/dash_palette.h>
#include <diro/dashboard/suite_catalogue.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::dashboard::suite {

inline constexpr const char* kDisplayFamily = "Libre Caslon Display";

// The title style of every card: ink, 20, weight 600, line height 1.25.
ui::TextStyle titleStyle(const DiroDashPalette& palette);
// A display-face style (headings, the page title).
ui::TextStyle displayStyle(ui::Argb colour, double size, double height = 0);

struct CardLook {
  const DiroDashPalette& palette;
  double textScale;
};

// `faint` darkened toward `ink` as far as it takes to reach `ratio` of contrast on `ground`.
ui::Argb readableInk(ui::Argb faint, ui::Argb ink, ui::Argb ground, double ratio);
// The muted ink of a hint on a card, darkened toward the ink where the card would leave it too
// faint to read.
ui::Argb hintInk(const DiroDashPalette& palette);

// A label of `text` in `style` at the look's scale: wrapping when `lines` is 0, else at most
// that many lines with an ellipsis.
Gtk::Label* styledLabel(const std::string& text, const ui::TextStyle& style, double textScale, int lines = 0);

// The text of an action that is laid out (and measured): its label's text when that is a text
// with content, else its title.
const std::string& measuredText(const DiroDashSuiteAction& action);

// The title of a card in its uniform form (the title style wins over a label's own).
std::unique_ptr<Gtk::Widget> actionTitle(const DiroDashSuiteAction& action, const CardLook& look);

// A heading (key "temple-heading-" + title) with its subtitle 6 pixels below.
std::unique_ptr<Gtk::Widget> heading(const std::string& title, const std::optional<std::string>& subtitle,
                                     const CardLook& look);

// The large card of a featured section, `width` x `height`.
std::unique_ptr<Gtk::Widget> actionCard(const DiroDashSuiteAction& action, double width, double height,
                                        const CardLook& look);

// The compact card; `sequence` numbers it ("01") when given.
std::unique_ptr<Gtk::Widget> compactCard(const DiroDashSuiteAction& action, double width, double height,
                                         bool describe, std::optional<int> sequence, const CardLook& look);

// A flat button of one icon in `ink`, with its tooltip and key.
Gtk::Button* iconButton(const char* icon, ui::Argb ink, const std::string& tooltip, const std::string& key);

// The "FAVES" label and its switch (key "temple-faves-toggle"), showing `on`; a flip calls
// `changed` with the new state.
Gtk::Widget* favesSwitch(bool on, ui::Argb labelInk, double textScale, std::function<void(bool)> changed);

// The action's own decoration around a finished card, when it has one.
std::unique_ptr<Gtk::Widget> decorate(const DiroDashSuiteAction& action, std::unique_ptr<Gtk::Widget> card);

}  // namespace diro::dashboard::suite
