/*
 * Measures, places and paints the frames around rows, and moves a progress bar on the frame clock.
 * The column and the card segment have no visible window of their own, so what lies behind them
 * shows through. The column uses one width rule for both measuring and placing its child, and the
 * two must stay in step or wrapped text would get the wrong height.
 */
#include "tube_layout.h"

#include <diro/ui/painting.h>
#include <diro/ui/theme_host.h>

#include <algorithm>

namespace diro::media {

TubeColumn::TubeColumn(std::optional<int> maxWidth) : maxWidth_(maxWidth) { set_visible_window(false); }

Gtk::SizeRequestMode TubeColumn::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

int TubeColumn::childWidth(int width) const { return maxWidth_ ? std::min(width, *maxWidth_) : width; }

void TubeColumn::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  // A missing or hidden child asks for no height, so its row collapses.
  if (!child || !child->get_visible()) return;
  child->get_preferred_height_for_width(childWidth(width), minimum, natural);
}

void TubeColumn::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  const int width = childWidth(allocation.get_width());
  // In a room 900 wide with a limit of 600, the child starts 150 in from the left.
  Gtk::Allocation placed(allocation.get_x() + (allocation.get_width() - width) / 2, allocation.get_y(), width,
                         allocation.get_height());
  child->size_allocate(placed);
}

TubeCardSegment::TubeCardSegment(Look look, Gtk::Widget& content) : look_(look) {
  set_visible_window(false);
  set_app_paintable(true);
  content.set_margin_start(look_.padding);
  content.set_margin_end(look_.padding);
  // A middle piece keeps its own top and bottom margins, so the spacing set by its builder
  // survives.
  if (look_.first) content.set_margin_top(look_.padding);
  if (look_.last) content.set_margin_bottom(look_.padding);
  add(content);
}

bool TubeCardSegment::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ui::ColorScheme& colours = ui::Theme::of(*this).colorScheme;
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  // The whole card is drawn as if it went on beyond the open ends, and cut at this piece's
  // edges, so the pieces meet without a seam.
  const double beyond = look_.radius * 2 + 2;
  // With a radius of 24 `beyond` is 50, so a middle piece 40 high is drawn from -50 to 90 and its
  // round corners fall outside the clip. The half pixels keep the one-pixel outline sharp and
  // inside the edge.
  const double top = look_.first ? 0.5 : -beyond;
  const double bottom = look_.last ? height - 0.5 : height + beyond;
  cr->save();
  cr->rectangle(0, 0, width, height);
  cr->clip();
  ui::roundedRectangle(cr, 0.5, top, width - 1, bottom - top, ui::CornerRadii::all(look_.radius));
  ui::setSource(cr, colours.surface);
  cr->fill_preserve();
  ui::setSource(cr, colours.outlineVariant);
  cr->set_line_width(1);
  cr->stroke();
  cr->restore();
  return Gtk::EventBox::on_draw(cr);
}

TubeProgressBar::TubeProgressBar()
    : ticker_(*this, [this](ui::FrameTime elapsed) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        // Frames come far more often than the bar should move, so it pulses at most ten times a
        // second.
        if (seconds - lastPulse_ < 0.1) return;
        lastPulse_ = seconds;
        pulse();
      }) {
  set_pulse_step(0.12);
  ticker_.start();
}

}  // namespace diro::media
