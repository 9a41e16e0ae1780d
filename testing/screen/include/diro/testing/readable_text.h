#pragma once

// Whether every text a screen shows can be read: for each shown label, button label, entry and
// text view, the colour its text is drawn in and the colour drawn behind it are taken from the
// rendered pixels of the window (not from the style sheet), and their contrast is held to
// 4.5:1, or 3:1 for large text (24 px and more, or 18.66 px and more in bold). Disabled
// controls are exempt, and so is what a modal barrier covers (the page under a dialog), a text
// under a layer all but opaque, and a sliver of a text at the edge of a scrolled area. A text on
// a canvas the user pans (a GtkLayout: a map's tiles) is judged as drawn on the canvas, not under
// the floating controls over it.
//
//   for (const TextContrastFault& fault : findUnreadableText(window)) ADD_FAILURE() << fault;
//
// saveScreenshot() runs expectReadableText() over what it saves, so every screenshot a test
// leaves in docs/ has been checked.

#include <diro/ui/color.h>

#include <gtkmm/widget.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace diro::testing {

struct TextContrastFault {
  std::string text;      // what the widget shows (its first line, shortened)
  std::string where;     // the widget's key, else the path from its nearest keyed ancestor
  ui::Argb ink = 0;      // the text's colour as drawn
  ui::Argb background = 0;  // the colour drawn behind it
  double ratio = 0;
  double required = 0;   // 4.5, or 3 for large text
};

std::ostream& operator<<(std::ostream& out, const TextContrastFault& fault);

// The shown texts under `root` whose contrast is below what they need, as drawn in `root`'s
// window. Throws ScreenTestFailure when `root` is not on screen.
std::vector<TextContrastFault> findUnreadableText(Gtk::Widget& root);

// The colours one label, entry or text view draws its text in and behind it, read from its
// window's pixels as the check reads them; nothing when none of its text reaches the screen.
struct DrawnTextColours {
  ui::Argb ink = 0;
  ui::Argb background = 0;
};
std::optional<DrawnTextColours> drawnTextColours(Gtk::Widget& text);

// Adds a test failure for each fault under `root` (naming `what` the test looked at); true
// when there is none.
bool expectReadableText(Gtk::Widget& root, const std::string& what = {});

}  // namespace diro::testing
