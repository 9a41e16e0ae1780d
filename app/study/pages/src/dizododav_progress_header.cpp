/*
 * Shows the user's study progress as a column: rank and hours side by side, a bar beneath them,
 * then the next rank to reach. The constructor lays out the widgets and then listens to the shared
 * progress object. Each notice from it runs refresh(), which reads the values afresh; the header
 * keeps no copy of them.
 */
#include <diro/study/pages/dizododav_progress_header.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>

#include <cstdio>

namespace diro::study::pages {

DizododavProgressHeader::DizododavProgressHeader(std::shared_ptr<DizododavProgress> progress)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), progress_(std::move(progress)) {
  ui::setKey(*this, "dizododav-progress");
  set_margin_start(16);
  set_margin_end(16);
  set_margin_top(4);
  set_margin_bottom(8);
  ui::setKey(rank_, "dizododav-progress-rank");
  ui::setKey(hours_, "dizododav-progress-hours");
  ui::setKey(bar_, "dizododav-progress-bar");
  ui::setKey(next_, "dizododav-progress-next");
  rank_.set_xalign(0);
  rank_.set_ellipsize(Pango::ELLIPSIZE_END);
  rank_.get_style_context()->add_class("diro-label-large");
  hours_.get_style_context()->add_class("diro-label-medium");
  row_.pack_start(rank_, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_end(hours_, Gtk::PACK_SHRINK);
  pack_start(row_, Gtk::PACK_SHRINK);
  bar_.set_margin_top(4);
  ui::setOwnLook(bar_, "min-height: 3px;");
  pack_start(bar_, Gtk::PACK_SHRINK);
  next_.set_xalign(0);
  next_.set_margin_top(3);
  next_.get_style_context()->add_class("diro-label-small");
  pack_start(next_, Gtk::PACK_SHRINK);
  show_all_children();
  // Without a progress object the header stays laid out but empty, since refresh() returns early
  // as well.
  if (progress_) listening_ = progress_->listen([this] { refresh(); });
  refresh();
}

// 5,400,000 ms gives 5400000 / 3600000 = 1.5, shown as "1.5 h"; the text is rounded to one
// decimal.
std::string DizododavProgressHeader::hoursText(std::int64_t milliseconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f h", static_cast<double>(milliseconds) / 3600000.0);
  return text;
}

void DizododavProgressHeader::refresh() {
  if (!progress_) return;
  rank_.set_text(progress_->rank());
  hours_.set_text(hoursText(progress_->milliseconds()));
  bar_.set_fraction(progress_->fraction());
  const std::optional<int> next = progress_->nextHours();
  // With no further hours to reach, the line is hidden, so its old text cannot be seen.
  next_.set_visible(next.has_value());
  if (next) {
    next_.set_text(DizododavProgress::rankForHours(*next) + " · " + std::to_string(*next) + " hours");
  }
}

}  // namespace diro::study::pages
