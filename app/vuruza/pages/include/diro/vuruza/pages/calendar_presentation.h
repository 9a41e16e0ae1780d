#pragma once

// The calendar pieces that the Calendar page and the messenger's friend-calendar screens share:
//   - DiroCalendarOrigin::color: where an appointment came from, as a colour of the linen
//     palettes (the accent for a received one, the primary for the user's own);
//   - DiroCalendarOriginLabel: that colour's icon and "Yours" or "Received · from <name>";
//   - DiroDashCalendarFrame: the tablet frame, the page on the dashboard backdrop in a frosted
//     surface at most 1120 wide;
//   - CalendarSlotSize: a month row's slot button, 48 x 52, or grown with the text scale
//     (calendarSlotSize).
//
//   auto* label = Gtk::make_managed<DiroCalendarOriginLabel>(appointment.isReceived(), appointment.fromName);
//   auto* frame = Gtk::make_managed<DiroDashCalendarFrame>(*page);

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/color.h>

#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <optional>
#include <string>

namespace diro::vuruza {

// A slot button of a month row: 48 x 52 by default.
struct CalendarSlotSize {
  int width = 48;
  int height = 52;
  bool operator==(const CalendarSlotSize&) const = default;
};
// The slot button that follows the text scale: 48 scaled (48..96) wide and 32 scaled plus 24
// (52..120) high, so a larger number and its check mark still fit.
CalendarSlotSize calendarSlotSize(double textScale);

class DiroCalendarOrigin {
 public:
  // From the night linen palette when the theme in scope is dark, else the day one.
  static ui::Argb color(const Gtk::Widget& context, bool received);
};

class DiroCalendarOriginLabel : public Gtk::Box {
 public:
  DiroCalendarOriginLabel(bool received, std::optional<std::string> fromName);

  // "Yours"; "Received", with " · from " and the trimmed name when that is not blank.
  static std::string textFor(bool received, const std::optional<std::string>& fromName);

 protected:
  void on_map() override;

 private:
  void applyLook();
  bool received_;
  Gtk::Label* text_;
};

class DiroDashCalendarFrame : public dashboard::DiroDashBackdrop {
 public:
  // Frames `child` (made managed by the caller, or owned by a kept form).
  explicit DiroDashCalendarFrame(Gtk::Widget& child);

  // The tablet builder of a DiroDashResponsiveChrome.
  static Gtk::Widget* build(Gtk::Container& slot);
};

}  // namespace diro::vuruza
