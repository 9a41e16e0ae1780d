/*
 * Shows date and time pickers as alert dialogs. The public functions check the options and throw
 * before anything opens, then build the content and hand it to a shared dialog helper. The content
 * owns the input widgets and a common body with the two buttons. On OK the body asks the content
 * for its current choice and closes the route with it; Cancel closes the route without a value.
 */
#include <diro/ui/date_time_pickers.h>

#include <diro/platform/errors.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace diro::ui {
namespace {

using std::chrono::year_month_day;

// The body of a picker: what is picked, then Cancel and OK. OK closes the dialog with
// `pick()`; `canPick()` keeps it insensitive while the choice cannot be taken.
class PickerBody : public Gtk::Box {
 public:
  // `pick` is stored and runs only when OK is clicked, so it may refer to an owner that is still
  // being constructed. The choice widget is packed, not copied, and has to be constructed already.
  PickerBody(Gtk::Widget& choice, const std::string& key, const std::string& cancelLabel,
             const std::string& confirmLabel, std::function<std::any()> pick)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), cancel_(cancelLabel), ok_(confirmLabel) {
    setKey(cancel_, key + "-cancel");
    setKey(ok_, key + "-ok");
    ok_.get_style_context()->add_class("diro-filled");
    cancel_.signal_clicked().connect([this] {
      // Looked up at the click, because the body has no route yet while it is being built. Without
      // one the click does nothing.
      if (Route* route = Route::maybeOf(*this)) route->close();
    });
    ok_.signal_clicked().connect([this, pick = std::move(pick)] {
      if (Route* route = Route::maybeOf(*this)) route->close(pick());
    });
    row_.set_layout(Gtk::BUTTONBOX_END);
    row_.set_spacing(8);
    row_.pack_start(cancel_, Gtk::PACK_SHRINK);
    row_.pack_start(ok_, Gtk::PACK_SHRINK);
    pack_start(choice, Gtk::PACK_EXPAND_WIDGET);
    pack_start(row_, Gtk::PACK_SHRINK);
  }

  void setPickable(bool pickable) { ok_.set_sensitive(pickable); }

 private:
  Gtk::ButtonBox row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button cancel_;
  Gtk::Button ok_;
};

// Closes with a year_month_day inside the std::any, so the reader of the result has to cast to
// exactly that type. The range includes both end dates.
class DatePickerContent : public Gtk::Box {
 public:
  explicit DatePickerContent(const DatePickerOptions& options)
      : first_(options.firstDate),
        last_(options.lastDate),
        body_(calendar_, options.key, options.cancelLabel, options.confirmLabel,
              [this] { return std::any(selected()); }) {
    setKey(calendar_, options.key + "-calendar");
    // GTK counts months from 0 and chrono from 1, so March goes in as 2; selected() adds the 1
    // back.
    calendar_.select_month(static_cast<unsigned>(options.initialDate.month()) - 1,
                           static_cast<int>(options.initialDate.year()));
    calendar_.select_day(static_cast<unsigned>(options.initialDate.day()));
    calendar_.signal_day_selected().connect([this] { refresh(); });
    calendar_.signal_month_changed().connect([this] { refresh(); });
    // The keys go to the calendar from the start; the arrows pick the day beside, above or
    // below, within the range.
    calendar_.signal_map().connect([this] { calendar_.grab_focus(); });
    // Connected to run before the calendar's own key handling, which the true returned for an
    // arrow key then stops.
    calendar_.signal_key_press_event().connect(
        [this](GdkEventKey* event) {
          // With Ctrl, Alt or Shift held, the key is left to the calendar.
          if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) return false;
          int step = 0;
          switch (event->keyval) {
            case GDK_KEY_Left:
            case GDK_KEY_KP_Left:
              step = -1;
              break;
            case GDK_KEY_Right:
            case GDK_KEY_KP_Right:
              step = 1;
              break;
            case GDK_KEY_Up:
            case GDK_KEY_KP_Up:
              // A calendar row is one week, so the day above is seven days earlier.
              step = -7;
              break;
            case GDK_KEY_Down:
            case GDK_KEY_KP_Down:
              step = 7;
              break;
            default:
              return false;
          }
          moveBy(step);
          return true;
        },
        false);
    pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
    // The signals report only later changes, so OK gets its first state here.
    refresh();
  }

 private:
  // With no day selected GTK reports day 0, which makes a date whose ok() is false. Callers have
  // to test that before using it.
  year_month_day selected() {
    guint year = 0;
    guint month = 0;
    guint day = 0;
    calendar_.get_date(year, month, day);
    return year_month_day{std::chrono::year(static_cast<int>(year)),
                          std::chrono::month(month + 1), std::chrono::day(day)};
  }

  // Counting in days carries over month and year ends: 31 January plus 7 is 7 February. A step
  // past the range stops at its nearest end.
  void moveBy(int days) {
    year_month_day from = selected();
    // With no valid day to step from, the move starts at the first allowed date.
    if (!from.ok()) from = first_;
    year_month_day to{std::chrono::sys_days(from) + std::chrono::days(days)};
    // std::clamp needs the first date not to lie after the last, which showDatePicker checks.
    to = std::clamp(to, first_, last_);
    // Day 1 exists in every month, so changing the month cannot pass through a date such as 31
    // February. The wanted day is selected last, when its month is in place.
    calendar_.select_day(1);
    calendar_.select_month(static_cast<unsigned>(to.month()) - 1, static_cast<int>(to.year()));
    calendar_.select_day(static_cast<unsigned>(to.day()));
  }

  void refresh() {
    const year_month_day day = selected();
    // A month change leaves no day selected (day 0) until one is chosen.
    body_.setPickable(day.ok() && day >= first_ && day <= last_);
  }

  year_month_day first_;
  year_month_day last_;
  // Declared before body_, whose constructor packs it.
  Gtk::Calendar calendar_;
  PickerBody body_;
};

// Closes with a TimeOfDay inside the std::any. OK is never made insensitive here, since the spin
// buttons keep their values in range.
class TimePickerContent : public Gtk::Box {
 public:
  explicit TimePickerContent(const TimePickerOptions& options)
      : row_(Gtk::ORIENTATION_HORIZONTAL, 8),
        body_(row_, options.key, options.cancelLabel, options.confirmLabel,
              [this] { return std::any(selected()); }) {
    setKey(hour_, options.key + "-hour");
    setKey(minute_, options.key + "-minute");
    setUp(hour_, 23, options.initialTime.hour);
    setUp(minute_, 59, options.initialTime.minute);
    colon_.set_text(":");
    row_.set_halign(Gtk::ALIGN_CENTER);
    row_.pack_start(hour_, Gtk::PACK_SHRINK);
    row_.pack_start(colon_, Gtk::PACK_SHRINK);
    row_.pack_start(minute_, Gtk::PACK_SHRINK);
    hour_.signal_map().connect([this] { hour_.grab_focus(); });
    pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  }

 private:
  // `top` is the highest value allowed, and stepping past it wraps: 23 goes to 0 for hours, 59 to
  // 0 for minutes.
  static void setUp(Gtk::SpinButton& spin, int top, int value) {
    spin.set_range(0, top);
    spin.set_increments(1, 10);
    spin.set_digits(0);
    spin.set_numeric(true);
    spin.set_wrap(true);
    spin.set_width_chars(2);
    // Typed text that is no number in the range is dropped and the previous value stays.
    spin.set_update_policy(Gtk::UPDATE_IF_VALID);
    spin.set_value(value);
    // Two digits, as a clock shows them.
    spin.signal_output().connect([&spin] {
      char text[8];
      std::snprintf(text, sizeof text, "%02d", spin.get_value_as_int());
      spin.set_text(text);
      return true;
    });
  }

  // Taking the typed text changes the spin buttons, so this method cannot be const.
  TimeOfDay selected() {
    // Digits typed but not yet taken count.
    hour_.update();
    minute_.update();
    return TimeOfDay{hour_.get_value_as_int(), minute_.get_value_as_int()};
  }

  // Comes before body_, which packs it while being constructed; the spin buttons are added to it
  // afterwards.
  Gtk::Box row_;
  Gtk::SpinButton hour_;
  Gtk::Label colon_;
  Gtk::SpinButton minute_;
  PickerBody body_;
};

// The key given here names the dialog itself; the widgets inside use the same key with a suffix
// such as "-ok".
RouteResult showPicker(const Gtk::Widget& context, std::string title, std::string key,
                       std::unique_ptr<Gtk::Widget> content) {
  AlertDialog alert;
  alert.title = std::move(title);
  alert.content = std::move(content);
  DialogOptions options;
  options.key = std::move(key);
  return showAlertDialog(context, std::move(alert), std::move(options));
}

}  // namespace

RouteResult showDatePicker(const Gtk::Widget& context, DatePickerOptions options) {
  // Validity comes first, since the order of two dates means little when one of them does not
  // exist. An initial date equal to either end passes.
  if (!options.initialDate.ok() || !options.firstDate.ok() || !options.lastDate.ok()) {
    throw ArgumentError("A date picker needs valid dates.");
  }
  if (options.firstDate > options.lastDate) {
    throw ArgumentError("The first date of a date picker lies after its last date.");
  }
  if (options.initialDate < options.firstDate || options.initialDate > options.lastDate) {
    throw ArgumentError("The initial date lies outside the dates that can be picked.");
  }
  auto content = std::make_unique<DatePickerContent>(options);
  return showPicker(context, options.title, options.key, std::move(content));
}

RouteResult showTimePicker(const Gtk::Widget& context, TimePickerOptions options) {
  const TimeOfDay& time = options.initialTime;
  // Checked here because set_range() would otherwise quietly move an hour of 24 to 23.
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59) {
    throw ArgumentError("The initial time lies outside 00:00 to 23:59.");
  }
  auto content = std::make_unique<TimePickerContent>(options);
  return showPicker(context, options.title, options.key, std::move(content));
}

}  // namespace diro::ui
