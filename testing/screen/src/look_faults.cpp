/*
 * Gathers the faults found by the separate searches of a screen into one list, and writes a fault
 * as a single sentence that names the thing, its place and the measured values.
 */
#include <diro/testing/look_faults.h>

#include <cstdio>

namespace diro::testing {

std::ostream& operator<<(std::ostream& out, const LookFault& fault) {
  switch (fault.kind) {
    case LookFault::Kind::faintMark: {
      char colours[160];
      if (fault.meant) {
        // The mask drops the alpha byte, so 0xFF112233 prints as #112233. This form is for a mark
        // that is also too thin, whose ratio alone may reach 3:1.
        std::snprintf(colours, sizeof colours, "#%06X on #%06X at most (%.2f:1), too thin to show its colour #%06X",
                      fault.ink & 0xFFFFFFu, fault.background & 0xFFFFFFu, fault.ratio, fault.meant & 0xFFFFFFu);
      } else {
        std::snprintf(colours, sizeof colours, "#%06X on #%06X: %.2f:1, needs 3:1", fault.ink & 0xFFFFFFu,
                      fault.background & 0xFFFFFFu, fault.ratio);
      }
      return out << "The " << fault.what << " (" << fault.where << ") is drawn " << colours;
    }
    case LookFault::Kind::cutText:
    case LookFault::Kind::coveredText: {
      out << "\"" << fault.what << "\" (" << fault.where << ") is "
          << (fault.kind == LookFault::Kind::cutText ? "cut off" : "covered") << ": " << fault.lost << " of its "
          << fault.inked << " inked pixels do not reach the screen";
      // The covering thing is named only when it is known.
      if (!fault.under.empty()) out << ", " << fault.under << " is drawn there";
      return out;
    }
    case LookFault::Kind::defaultButton:
      return out << "The button \"" << fault.what << "\" (" << fault.where
                 << ") is drawn in GTK's default look, not the theme's";
    case LookFault::Kind::boxedField:
      return out << "The " << fault.what << " (" << fault.where
                 << ") paints a square box of its own over the field's fill and outline";
  }
  // Each case above returns, so a kind without a case writes nothing.
  return out;
}

std::vector<LookFault> findLookFaults(Gtk::Widget& root) {
  std::vector<LookFault> faults = findFaintMarks(root);
  // The searches run one after another on the same root, and their faults follow the faint marks
  // in this order. A search that throws ends the whole call.
  for (auto* find : {&findCutOrCoveredText, &findDefaultButtons, &findBoxedFields}) {
    std::vector<LookFault> more = find(root);
    faults.insert(faults.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return faults;
}

}  // namespace diro::testing
