#include <diro/ui/button_finish.h>

#include <diro/ui/painting.h>

namespace diro::ui {
FinishedButton::FinishedButton(ButtonFinish finish) : finish_(std::move(finish)) {
  get_style_context()->add_class("diro-finished");
  // Every state change repaints the finish.
  signal_state_flags_changed().connect([this](Gtk::StateFlags) { queue_draw(); });
}

void FinishedButton::setFinish(ButtonFinish finish) {
  if (finish == finish_) return;
  finish_ = std::move(finish);
  queue_draw();
}

WidgetStates FinishedButton::states() const {
  WidgetStates states = WidgetStates::fromGtk(get_state_flags());
  if (has_focus()) states = states.with(WidgetState::focused);
  return states;
}

bool FinishedButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const WidgetStates now = states();
  const double width = get_allocated_width(), height = get_allocated_height();
  cr->save();
  for (Argb fill : {finish_.background.resolve(now), finish_.overlay.resolve(now)}) {
    if (alphaOf(fill) == 0) continue;
    shapePath(cr, 0, 0, width, height, finish_.shape);
    setSource(cr, fill);
    cr->fill();
  }
  if (const std::optional<BorderSide>& side = finish_.side.resolve(now); side && side->width > 0) {
    // The side lies inside the outline.
    shapePath(cr, 0, 0, width, height, finish_.shape, side->width / 2);
    setSource(cr, side->color);
    cr->set_line_width(side->width);
    cr->stroke();
  }
  cr->restore();
  // The finish is the button's whole look: the GTK theme's fill, border and focus ring are not
  // drawn, only the label or icon inside.
  if (Gtk::Widget* child = get_child()) propagate_draw(*child, cr);
  return true;
}

}  // namespace diro::ui
