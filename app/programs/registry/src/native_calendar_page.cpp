/*
 * Packs a calendar it owns into a vertical box and takes it out again before either is destroyed.
 */
#include <diro/programs/registry/native_host_pages.h>

#include <diro/vuruza/pages/diro_simple_calendar.h>

namespace diro::programs {

DiroNativeCalendarPage::DiroNativeCalendarPage(std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      calendar_(std::make_unique<vuruza::DiroSimpleCalendar>(
          vuruza::DiroSimpleCalendar::Options{.onBack = std::move(onBack), .collaboration = nullptr})) {
  pack_start(*calendar_, Gtk::PACK_EXPAND_WIDGET);
  calendar_->show();
}

// Runs before calendar_ is destroyed, so the box never holds a dead child.
DiroNativeCalendarPage::~DiroNativeCalendarPage() {
  if (calendar_) remove(*calendar_);
}

}  // namespace diro::programs
