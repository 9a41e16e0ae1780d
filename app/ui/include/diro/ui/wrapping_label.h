#pragma once

// WrappingLabel: a Gtk::Label that lays its wrapped text out no more often than its width and
// height asked for. GTK's label answers two questions by laying the whole text out again, at no
// width (its minimum, one letter or word a line) and at full length (its natural width), rather
// than from what the toolkit keeps of its last measurement: its width for a given height, which a
// row asks of each child at every allocation, and its height for no width, which a column asks
// of each child when it is measured across. For a label of horizontal text the answers are its
// widths and its height at its natural width, so this one takes them from the toolkit's kept
// measurements; a row of cards is then laid out once where each allocation laid every label out
// twice more.
//
// A label with margins or a size request of its own answers as GTK's does: the kept
// measurements include those.

#include <gtkmm/label.h>

namespace diro::ui {

class WrappingLabel : public Gtk::Label {
 public:
  explicit WrappingLabel(const Glib::ustring& text = {});

 protected:
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  // Whether the toolkit's kept measurements are the label's own, without margins or a request.
  bool keptMeasurementsAreOwn() const;
};

}  // namespace diro::ui
