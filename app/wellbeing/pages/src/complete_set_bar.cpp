/*
 * Draws and animates a button with a shrinking bar and a count that cross-fades. A new value
 * reaches SetBarFill::moveTo or SetCountText::show, which note where the change starts and ends
 * and start a ticker; each tick turns the elapsed time into a progress from 0 to 1, repaints or
 * sets opacities, and stops the ticker at 1. With animations disabled the end state is set at
 * once. CompleteSetBar stacks the fill over its finished label inside the button, so the label
 * comes into view as the fill narrows.
 */
#include "complete_set_bar.h"

#include <diro/ui/animation_settings.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/painting.h>
#include <diro/ui/theme_host.h>

#include <atkmm/object.h>

#include <algorithm>
#include <cmath>

namespace diro::wellbeing {

namespace {

constexpr double kRadius = 12;

double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }

// Both times are counted in FrameTime units before dividing. The clamp holds a late frame at 1,
// the value on which the ticks stop.
double progressOf(ui::FrameTime elapsed, std::chrono::milliseconds duration) {
  return std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(
                        std::chrono::duration_cast<ui::FrameTime>(duration).count()), 0.0, 1.0);
}

}  // namespace

SetBarFill::SetBarFill(double remaining, ui::Argb colour, ui::Argb ink, int height, ui::FrameSource& frames)
    : from_(remaining),
      to_(remaining),
      shown_(remaining),
      colour_(colour),
      ink_(ink),
      ticker_(*this, [this](ui::FrameTime elapsed) { tick(elapsed); }, frames) {
  set_size_request(-1, height);
}

void SetBarFill::moveTo(double remaining) {
  // Compared with the target, not with what is shown, so repeating a value during a motion does
  // not start it over.
  if (remaining == to_) return;
  // Starts from the share on screen, so a new target in mid-motion causes no jump.
  from_ = shown_;
  to_ = remaining;
  if (ui::animationsDisabled()) {
    ticker_.stop();
    shown_ = to_;
    queue_draw();
    return;
  }
  ticker_.start();
}

void SetBarFill::tick(ui::FrameTime elapsed) {
  const double t = progressOf(elapsed, kSetBarMotion);
  // At 60 of 240 ms t is 0.25 and the eased share about 0.58: a bar going from 1 to 0.75 stands
  // near 0.86.
  shown_ = from_ + (to_ - from_) * easeOutCubic(t);
  if (t >= 1) {
    // Set exactly, since the sum above can miss the target by a rounding error.
    shown_ = to_;
    ticker_.stop();
  }
  queue_draw();
}

bool SetBarFill::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  const double barWidth = shown_ * width;
  if (barWidth <= 0) return true;
  cr->save();
  ui::roundedRectangle(cr, 0, 0, barWidth, height, ui::CornerRadii::all(kRadius));
  // The clip keeps the path for the fill below and then cuts the caption as well.
  cr->clip_preserve();
  ui::setSource(cr, colour_);
  cr->fill();
  // The caption is centred on the whole width and cut off at the bar's right edge.
  Glib::RefPtr<Pango::Layout> layout = create_pango_layout("");
  layout->set_markup("<span weight=\"600\">Complete Set</span>");
  int textWidth = 0;
  int textHeight = 0;
  layout->get_pixel_size(textWidth, textHeight);
  ui::setSource(cr, ink_);
  cr->move_to((width - textWidth) / 2, (height - textHeight) / 2);
  layout->show_in_cairo_context(cr);
  cr->restore();
  return true;
}

CompleteSetBar::CompleteSetBar(const Gtk::Widget& context, const std::string& exerciseId, double remaining, int height,
                               ui::FrameSource& frames)
    : ui::FinishedButton([&] {
        // The base class needs its finish before this widget exists, so the colours come from
        // `context`.
        const ui::ColorScheme& scheme = ui::Theme::of(context).colorScheme;
        ui::ButtonFinish finish;
        finish.background = ui::StateValue<ui::Argb>::all(scheme.secondaryContainer);
        finish.overlay = ui::StateValue<ui::Argb>{
            {{{ui::WidgetState::disabled}, 0}, {{ui::WidgetState::pressed}, ui::withOpacity(scheme.onSecondaryContainer, 0.12)},
             {{ui::WidgetState::hovered}, ui::withOpacity(scheme.onSecondaryContainer, 0.06)}},
            0};
        finish.shape = ui::ShapeBorder{.radius = kRadius};
        return finish;
      }()) {
  const ui::ColorScheme& scheme = ui::Theme::of(context).colorScheme;
  ui::setKey(*this, "fitness-complete-set-" + exerciseId);
  ui::setKey(completed_, "fitness-set-completed-label-" + exerciseId);
  ui::setOwnLook(completed_, "color: " + ui::cssColor(scheme.onSecondaryContainer) + "; font-weight: 600;");
  completed_.set_halign(Gtk::ALIGN_CENTER);
  completed_.set_valign(Gtk::ALIGN_CENTER);
  if (auto accessible = completed_.get_accessible()) accessible->set_role(Atk::ROLE_REDUNDANT_OBJECT);
  fill_ = Gtk::make_managed<SetBarFill>(remaining, scheme.primary, scheme.onPrimary, height, frames);
  ui::setKey(*fill_, "fitness-set-bar-" + exerciseId);
  // The fill lies on top of the button's content; presses have to go through it.
  ui::letPointersThrough(*fill_);
  layers_.add(completed_);
  layers_.add_overlay(*fill_);
  layers_.set_size_request(-1, height);
  add(layers_);
  set_relief(Gtk::RELIEF_NONE);
  ui::setOwnLook(*this, "padding: 0; min-height: 0;");
}

SetCountText::SetCountText(const std::string& text, ui::FrameSource& frames)
    : now_(text), ticker_(*this, [this](ui::FrameTime elapsed) { tick(elapsed); }, frames) {
  for (Gtk::Label* label : {&before_, &now_}) {
    label->get_style_context()->add_class("diro-body-small");
    label->set_halign(Gtk::ALIGN_CENTER);
    label->set_valign(Gtk::ALIGN_CENTER);
    label->set_justify(Gtk::JUSTIFY_CENTER);
  }
  add(now_);
  add_overlay(before_);
  ui::letPointersThrough(before_);
  // Keeps a show_all() on a parent from bringing up the old count outside a fade.
  before_.set_no_show_all(true);
  if (auto accessible = now_.get_accessible()) accessible->set_role(Atk::ROLE_STATUSBAR);
}

void SetCountText::show(const std::string& text) {
  if (text == now_.get_text()) return;
  // Must run before `now_` is overwritten. During a fade, the text still coming in becomes the old
  // one.
  before_.set_text(now_.get_text());
  now_.set_text(text);
  if (ui::animationsDisabled()) {
    ticker_.stop();
    before_.hide();
    now_.set_opacity(1);
    return;
  }
  before_.set_opacity(1);
  before_.show();
  now_.set_opacity(0);
  ticker_.start();
}

void SetCountText::tick(ui::FrameTime elapsed) {
  const double t = progressOf(elapsed, kCountFade);
  now_.set_opacity(t);
  before_.set_opacity(1 - t);
  if (t >= 1) {
    ticker_.stop();
    before_.hide();
  }
}

}  // namespace diro::wellbeing
