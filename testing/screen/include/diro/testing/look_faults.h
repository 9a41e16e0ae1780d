#pragma once

// Faults of a screen's look that the contrast of its texts (readable_text.h) does not show,
// each read from the pixels of the window as GTK draws it on screen:
// - a faint mark: an icon, a switch, a spinner, a progress or level bar or a slider drawn below
//   3:1 against what lies behind it (WCAG's contrast of the marks a user needs to see), or a
//   symbolic icon drawn so thin that none of it shows its colour; a disabled one is exempt;
// - cut text: a label whose glyphs run out of the place it was given and do not all reach the
//   screen (a container cuts them off, or a neighbour is drawn over the part that runs out);
// - covered text: a label partly under another widget that is drawn over it (a snack bar,
//   which passes over the page for its few seconds, is not a cover);
// - a default button: a button that GTK draws exactly as its own theme draws a bare button,
//   with nothing of the application's look;
// - a boxed field: a multi-line field of the kit whose text view paints a box of its own over
//   the fill and rounded outline that the field draws around it.
// What a scrolled area has scrolled out of view is neither cut nor covered, nor is a label on a
// canvas the user pans (a GtkLayout: a map's tiles pass under the page's floating controls), and
// what a modal barrier covers (the page under a dialog) is left out of every check.
//
//   for (const LookFault& fault : findLookFaults(window)) ADD_FAILURE() << fault;

#include <diro/ui/color.h>

#include <gtkmm/widget.h>

#include <ostream>
#include <string>
#include <vector>

namespace diro::testing {

struct LookFault {
  enum class Kind { faintMark, cutText, coveredText, defaultButton, boxedField };
  Kind kind = Kind::faintMark;
  std::string what;   // the label's text, the icon's name, the button's label or the widget's kind
  std::string where;  // the widget's key, else the path from its nearest keyed ancestor
  // A faint mark's colours as drawn, and their contrast (it needs 3:1).
  ui::Argb ink = 0;
  ui::Argb background = 0;
  double ratio = 0;
  // A symbolic icon too thin to show its colour: that colour over the background (else 0).
  ui::Argb meant = 0;
  // Cut or covered text: how many of its inked pixels lie where the screen could show them,
  // how many of those do not reach it, and the widget drawn where they should be (its key or
  // path; empty when nothing is: the text was cut off).
  int inked = 0;
  int lost = 0;
  std::string under;
};

std::ostream& operator<<(std::ostream& out, const LookFault& fault);

// Each kind of fault under `root`, as drawn in `root`'s window. Each throws ScreenTestFailure
// when `root` is not on screen.
std::vector<LookFault> findFaintMarks(Gtk::Widget& root);
std::vector<LookFault> findCutOrCoveredText(Gtk::Widget& root);
std::vector<LookFault> findDefaultButtons(Gtk::Widget& root);
std::vector<LookFault> findBoxedFields(Gtk::Widget& root);
// All of them, marks first.
std::vector<LookFault> findLookFaults(Gtk::Widget& root);

}  // namespace diro::testing
