#pragma once

// The shapes the lesson screen lays its rows out in: a column that is never wider than the
// phone layout allows and stands centred in wider room, the lesson document's card drawn
// across the rows that make it up, and the progress bar that moves while an operation runs.

#include <diro/ui/frame_ticker.h>

#include <gtkmm/eventbox.h>
#include <gtkmm/progressbar.h>

#include <optional>

namespace diro::media {

// Its child at most `maxWidth` wide (none: the whole width), centred; the child's height is
// asked for at the width it gets.
class TubeColumn : public Gtk::EventBox {
 public:
  explicit TubeColumn(std::optional<int> maxWidth);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  int childWidth(int width) const;
  std::optional<int> maxWidth_;
};

// One piece of a card that runs over several rows: the card's fill and outline at this piece's
// height, its corners rounded only where the card begins (`first`) or ends (`last`). Colours
// from the theme in scope; `content` (managed) sits `padding` pixels in from the card's sides,
// and from its top or bottom where the card begins or ends.
class TubeCardSegment : public Gtk::EventBox {
 public:
  struct Look {
    bool first = false;
    bool last = false;
    double radius = 24;
    int padding = 22;
  };
  TubeCardSegment(Look look, Gtk::Widget& content);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Look look_;
};

// A progress bar that pulses on the frame clock while it is shown.
class TubeProgressBar : public Gtk::ProgressBar {
 public:
  TubeProgressBar();

 private:
  ui::FrameTicker ticker_;
  double lastPulse_ = 0;
};

}  // namespace diro::media
