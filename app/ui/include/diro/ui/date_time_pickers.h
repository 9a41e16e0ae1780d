#pragma once

// Date and time pickers as in-window dialogs (on the root navigator above `context`, like
// showDialog). Each completes with the picked value, or with nothing when cancelled or
// dismissed. Both work from the keyboard alone: the calendar takes the focus and its arrow
// keys pick the day beside, above or below (never one outside the range); the time's hour and
// minute are spin fields that take typed digits. A day outside the range cannot be confirmed.
//
//   std::optional<std::chrono::year_month_day> day = co_await showDatePicker(*this, {
//       .initialDate = today, .firstDate = today, .lastDate = inFiveYears}).as<std::chrono::year_month_day>();
//   std::optional<TimeOfDay> time = co_await showTimePicker(*this, {.initialTime = {9, 30}})
//       .as<TimeOfDay>();

#include <diro/ui/route_result.h>

#include <gtkmm/widget.h>

#include <chrono>
#include <string>

namespace diro::ui {

struct DatePickerOptions {
  std::chrono::year_month_day initialDate;
  // The first and last day that can be picked (inclusive).
  std::chrono::year_month_day firstDate;
  std::chrono::year_month_day lastDate;
  std::string title = "Select date";
  // The dialog's key; its parts: "<key>-calendar", "<key>-ok", "<key>-cancel".
  std::string key = "date-picker";
  std::string confirmLabel = "OK";
  std::string cancelLabel = "Cancel";
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  bool operator==(const TimeOfDay&) const = default;
};

struct TimePickerOptions {
  TimeOfDay initialTime;
  std::string title = "Select time";
  // The dialog's key; its parts: "<key>-hour", "<key>-minute", "<key>-ok", "<key>-cancel".
  std::string key = "time-picker";
  std::string confirmLabel = "OK";
  std::string cancelLabel = "Cancel";
};

// Completes with a std::chrono::year_month_day. Throws ArgumentError for dates that are not
// valid, a first date after the last, or an initial date outside them.
RouteResult showDatePicker(const Gtk::Widget& context, DatePickerOptions options);

// Completes with a TimeOfDay. Throws ArgumentError for an initial time outside 00:00-23:59.
RouteResult showTimePicker(const Gtk::Widget& context, TimePickerOptions options);

}  // namespace diro::ui
