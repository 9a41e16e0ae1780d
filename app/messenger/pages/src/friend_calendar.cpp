/*
 * Shows another person's calendar, as a month of days with six slots each on a wide screen or as a
 * single day, and sends appointment requests or messages to its owner. What is on view follows
 * from date_, wide_ and dayOpen_; navigation changes these and then starts a load, which clears
 * the old data, asks for access, reads the month or the day and has the widgets rebuilt from the
 * members. Loads take tickets from loads_, so a newer load or a sign-out silences an older one,
 * while requests and the date picker hold tickets for the life of the page.
 */
#include <diro/messenger/pages/friend_calendar.h>

#include "calendar_request_dialog.h"
#include "collaboration_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/errors.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/date_time_pickers.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>
#include <diro/vuruza/pages/calendar_presentation.h>

#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::messenger {
namespace {

using std::chrono::year_month_day;

constexpr const char* kNoAccess =
    "Add this person to your Vadov List to send an appointment request. Their calendar is private or unavailable.";
constexpr const char* kRequestFailed = "Your request could not be sent. Check the message, your Vadov List and connection.";
constexpr const char* kSignedOut = "Sign in again to see this calendar.";
constexpr const char* kMessageSent = "Message sent to your friend’s Calendar.";
constexpr const char* kRequestSent = "Sent to your friend’s Calendar for approval.";
// Slots are counted from 0 in map keys, widget keys and requests, and from 1 in what the user
// reads: slot 0 is "Appointment 1", slot 5 is "Appointment 6".
constexpr int kSlots = 6;
// The dark fill of a taken slot in the month overview.
constexpr ui::Argb kTakenSlot = 0xFF263653;

const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// The date is taken in the given zone, so around midnight it can differ from the UTC date of the
// same instant.
year_month_day todayIn(platform::Clock& clock, const platform::DiroLocalTimeZone& zone) {
  const platform::LocalDate local =
      zone.dateOf(std::chrono::time_point_cast<std::chrono::microseconds>(clock.now()));
  return year_month_day{std::chrono::year{local.year}, std::chrono::month{static_cast<unsigned>(local.month)},
                        std::chrono::day{static_cast<unsigned>(local.day)}};
}

// The calendar's own last day of the month settles leap years: 29 for February 2024, 28 for
// February 2023.
int daysIn(year_month_day date) {
  return static_cast<int>(static_cast<unsigned>((date.year() / date.month() / std::chrono::last).day()));
}

// The month is padded to two digits, so March 2025 gives "2025-03"; the buffer holds those two
// digits and the terminator.
std::string monthKey(year_month_day date) {
  char month[3];
  std::snprintf(month, sizeof month, "%02u", static_cast<unsigned>(date.month()));
  return std::to_string(static_cast<int>(date.year())) + "-" + month;
}

// Months count from 1 and the name table from 0, hence the step down: month 3 reads entry 2,
// "March".
std::string monthTitle(year_month_day date) {
  return std::string(kMonthNames[static_cast<unsigned>(date.month()) - 1]) + " " +
         std::to_string(static_cast<int>(date.year()));
}

// The slot's entry in a "slots" map, when the slot is taken.
const platform::Json* slotEntry(const std::optional<platform::Json>& slots, int slot) {
  // Nothing loaded and a slot without an entry both give null, so a caller that must tell them
  // apart has to look at the optional itself. The pointer leads into the given map and lasts only
  // as long as that map is left alone.
  if (!slots || !slots->is_object()) return nullptr;
  auto found = slots->find(std::to_string(slot));
  return found != slots->end() ? &*found : nullptr;
}

// Finds one day's slot map inside the loaded month. A day that is absent or has no proper "slots"
// map gives null, which monthSlot shows as six untaken slots. The pointer leads into the given
// optional and must not be kept past the next load, which resets it.
const platform::Json* daySlots(const std::optional<platform::Json>& days, year_month_day date) {
  if (!days || !days->is_object()) return nullptr;
  auto day = days->find(DiroSocialCollaboration::dateKey(date));
  if (day == days->end() || !day->is_object()) return nullptr;
  auto slots = day->find("slots");
  return slots != day->end() && slots->is_object() ? &*slots : nullptr;
}

platform::Json accessArguments(const std::string& owner) {
  return platform::Json{{"operation", "requestAccess"}, {"ownerUid", owner}};
}

// The same date serves both reads: for 9 March 2025 the month read sends only "2025-03", the day
// read sends the key of that one day.
platform::Json readArguments(const std::string& owner, year_month_day date, bool month) {
  if (month) return platform::Json{{"operation", "month"}, {"ownerUid", owner}, {"month", monthKey(date)}};
  return platform::Json{{"operation", "read"}, {"ownerUid", owner}, {"day", DiroSocialCollaboration::dateKey(date)}};
}

// Builds what is sent once the dialog has returned the typed fields. Fields the dialog left out go
// as empty text, and a new request id is drawn on every call, so two sends of the same text are
// two separate requests.
platform::Json requestArguments(const std::string& owner, year_month_day date, std::optional<int> slot,
                                const platform::Json& typed) {
  platform::Json request = platform::Json::object();
  request["operation"] = "request";
  request["ownerUid"] = owner;
  request["day"] = DiroSocialCollaboration::dateKey(date);
  // A message without an appointment carries an explicit null slot. Slot 0 is a real slot, so the
  // test is on the optional and not on the number.
  request["slot"] = slot ? platform::Json(*slot) : platform::Json(nullptr);
  request["title"] = typed.value("title", "");
  request["time"] = typed.value("time", "");
  request["message"] = typed.value("message", "");
  request["requestId"] = DiroSocialCollaboration::newRequestId();
  return request;
}

// The reply's member, which must be a map.
platform::Json requireMap(const platform::Json& reply, const char* key) {
  // The exception ends in the handler of load, so a malformed reply is treated just like a read
  // that failed.
  auto found = reply.find(key);
  if (found == reply.end() || !found->is_object()) throw FormatError(DiroSocialCollaboration::kIncompleteResponse);
  return *found;
}

Gtk::Button& iconButton(const char* icon, const std::string& tooltip, const std::string& key) {
  return dashboard::diroIconButton(icon, tooltip, key);
}

}  // namespace

DiroFriendCalendar::DiroFriendCalendar(std::shared_ptr<DiroSocialCollaboration> collaboration, std::string ownerUid,
                                       platform::Clock& clock, platform::DiroLocalTimeZone zone)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      collaboration_(std::move(collaboration)),
      ownerUid_(std::move(ownerUid)),
      date_(todayIn(clock, zone)),
      dayRows_(0, [](int index) { return "friend-calendar-row-" + std::to_string(index + 1); }) {
  // Checked before the first use below; the load and the listener both go through this pointer.
  if (!collaboration_) throw ArgumentError("The friend calendar needs a collaboration.");
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "friend-calendar-page");
  // The bar and body need the surrounding window for their measures, so they wait until the page
  // is anchored. built_ keeps a repeated call from adding a second app bar, while the width is
  // looked at on every call.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) {
      built_ = true;
      refresh_ = &iconButton("view-refresh-symbolic", "Refresh friend calendar", "friend-calendar-refresh");
      // Reloads what is on view: the month only in the wide layout with no day open, otherwise the
      // day in date_.
      refresh_->signal_clicked().connect([this] { startLoad(wide_ && !dayOpen_); });
      auto* title = Gtk::make_managed<Gtk::Label>("Friend's Calendar");
      title->set_xalign(0);
      dashboard::DiroAppBar::Options bar;
      bar.usableWidth = dashboard::DiroAppBar::usableWidthOf(*this);
      bar.title = title;
      bar.actions = {refresh_};
      pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);
      pack_start(bodySlot_, Gtk::PACK_EXPAND_WIDGET);
      show_all_children();
    }
    checkWidth();
  });
  // The width is not known yet, so this starts with the day. Rebuilding is harmless before the
  // body exists, because rebuildNow stops when there is no day view.
  startLoad(false);
  modelListener_ = collaboration_->listen([this] { onModelChanged(); });
}

// Ending both owners makes the tickets taken from them stop holding, so a task that resumes later
// returns before it touches a member of the page.
DiroFriendCalendar::~DiroFriendCalendar() {
  loads_.end();
  lifetime_.end();
}

void DiroFriendCalendar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The width is looked at again after the layout, never inside it.
  if (built_) widthCheck_.ask();
}

// Rebuilds the body only when the page crosses between narrow and wide, or at the first look.
// Other size changes end at the early return, which also stops the layout caused by placeBody from
// leading to another rebuild.
void DiroFriendCalendar::checkWidth() {
  const bool wide = dashboard::diroIsTablet(*this);
  if (widthKnown_ && wide == wide_) return;
  // Must be read before widthKnown_ is set. At a first look that finds a narrow page it is false,
  // and the day load begun by the constructor is left to finish; a later change from wide to
  // narrow gives true and loads again.
  const bool changed = widthKnown_;
  widthKnown_ = true;
  wide_ = wide;
  placeBody();
  // The first look at the width replaces the day load of today by a month load on a wide
  // screen; later changes reload what the new layout shows.
  if (changed || wide_) startLoad(wide_ && !dayOpen_);
}

// Makes the body anew for the current wide_. The narrow layout holds just the day view; the wide
// one holds the month list and the day view side by side in one box, of which rebuildNow shows one
// at a time.
void DiroFriendCalendar::placeBody() {
  ui::removeAndDestroyChildren(bodySlot_);
  // These point at widgets destroyed by the line above. Cleared, they let rebuildNow recognise
  // which views exist; in the narrow layout the two overview pointers stay null.
  overview_ = nullptr;
  overviewHeader_ = nullptr;
  dayColumn_ = nullptr;
  dayView_ = nullptr;

  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  if (wide_) {
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    // The plain pointer is taken before the header moves into the list's options; from then on the
    // list owns it and rebuildOverviewHeader only refills it.
    overviewHeader_ = header.get();
    overview_ = Gtk::make_managed<ui::ListView>(dayRows_, [this](int index) { return buildDayRow(index); },
                                                ui::ListViewOptions{.header = std::move(header),
                                                                    .rowSpacing = 6,
                                                                    .padding = {8, 8, 8, 16},
                                                                    .storageKey = "friend-calendar-month"});
    ui::setKey(*overview_, "friend-calendar-month");
    overview_->set_vexpand(true);
    overview_->show_all();
    // The contents are shown first and the list is then shut off from later show_all calls.
    // Without this the show_all on bodySlot_ below would bring back a view that rebuildNow had
    // hidden.
    overview_->set_no_show_all(true);
    holder->pack_start(*overview_, Gtk::PACK_EXPAND_WIDGET);
  }
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  dayColumn_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  dayColumn_->set_border_width(8);
  scroll->add(*dayColumn_);
  scroll->set_vexpand(true);
  scroll->show_all();
  // Same arrangement as for the month list, so that the visibility of the day view is set by
  // rebuildNow alone.
  scroll->set_no_show_all(true);
  ui::setKey(*scroll, "friend-calendar-day");
  dayView_ = scroll;
  holder->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

  Gtk::Widget* frame = nullptr;
  if (wide_) {
    // This frame takes a reference to a child, so the box is handed over to GTK's management; the
    // narrow frame below takes the unique_ptr itself.
    Gtk::Box* child = Gtk::manage(holder.release());
    frame = Gtk::make_managed<vuruza::DiroDashCalendarFrame>(*child);
  } else {
    dashboard::DiroDashModuleFrame::Options options;
    options.maxWidth = 1240;
    options.valign = Gtk::ALIGN_FILL;
    frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(holder), options);
  }
  frame->set_vexpand(true);
  bodySlot_.pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  bodySlot_.show_all();
  // Done at once, since both views are still marked visible at this point and one of them has to
  // be hidden.
  rebuildNow();
}

// Brings the widgets into line with the members. It can run before the window or the body exists,
// hence the null checks, and it changes no loading state itself.
void DiroFriendCalendar::rebuildNow() {
  if (refresh_) refresh_->set_sensitive(!loading_ && !sending_);
  if (!dayView_) return;
  // dayOpen_ counts only in the wide layout; a narrow page shows the day whatever its value, and
  // the value is kept for when the page grows wide again.
  const bool overview = wide_ && !dayOpen_;
  if (overview_) overview_->set_visible(overview);
  dayView_->set_visible(!overview);
  if (overview) {
    rebuildOverviewHeader();
    const int count = daysIn(date_);
    // Rows present both before and after are reported as changed, and the new count accounts for
    // the rest. Going from a month of 31 days to one of 28 refreshes rows 0 to 27 and drops three;
    // going back refreshes the same 28 and adds three. The first time the old count is 0 and
    // nothing is reported.
    const int before = dayRows_.count();
    dayRows_.setCount(count);
    if (std::min(before, count) > 0) dayRows_.rowsChanged(0, std::min(before, count));
  } else {
    rebuildDayView();
  }
}

// Called only for the month view, which exists only in the wide layout, so overviewHeader_ is set
// here. The header is emptied and refilled as its title, error, progress and private note all
// depend on the last load.
void DiroFriendCalendar::rebuildOverviewHeader() {
  ui::removeAndDestroyChildren(*overviewHeader_);
  auto* nav = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button& previous = iconButton("go-previous-symbolic", "Previous month", "friend-calendar-previous");
  previous.signal_clicked().connect([this] { changeMonth(-1); });
  Gtk::Button& next = iconButton("go-next-symbolic", "Next month", "friend-calendar-next");
  next.signal_clicked().connect([this] { changeMonth(1); });
  auto* title = Gtk::make_managed<Gtk::Label>(monthTitle(date_));
  ui::setKey(*title, "friend-calendar-month-title");
  ui::TextStyle headline = ui::Theme::of(*this).textTheme.headlineSmall;
  headline.fontFamily = "Libre Caslon Display";
  headline.fallbackFamily = "serif";
  ui::applyTextStyle(*title, headline);
  nav->pack_start(previous, Gtk::PACK_SHRINK);
  nav->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  nav->pack_start(next, Gtk::PACK_SHRINK);
  overviewHeader_->pack_start(*nav, Gtk::PACK_SHRINK);
  if (error_) overviewHeader_->pack_start(collaborationError(*error_, "friend-calendar-error"), Gtk::PACK_SHRINK);
  // No days and no error means the read is still under way. A refused access sets the error early,
  // and its sentence then takes the place of the progress sign.
  if (!days_ && !error_) overviewHeader_->pack_start(collaborationProgress("friend-calendar-progress"), Gtk::PACK_SHRINK);
  if (private_) {
    overviewHeader_->pack_start(
        collaborationText("Appointment details are private. Select a day to send a message or request.",
                          "diro-body-medium", "friend-calendar-private"),
        Gtk::PACK_SHRINK);
  }
  overviewHeader_->show_all();
}

// Row index 0 is the first of the month shown in date_. The date is worked out now and copied into
// the click handler, so the button opens the day it was built for.
std::unique_ptr<Gtk::Widget> DiroFriendCalendar::buildDayRow(int index) {
  const year_month_day date{date_.year(), date_.month(), std::chrono::day{static_cast<unsigned>(index + 1)}};
  // ISO numbering runs from Monday 1 to Sunday 7, hence the step down below: 1 January 2025 is a
  // Wednesday, number 3, and reads entry 2, "Wed".
  const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{date}}.iso_encoding();
  // The day's button takes one part of the width, its six slots three.
  auto row = std::make_unique<Gtk::Grid>();
  row->set_column_homogeneous(true);
  row->set_column_spacing(8);
  Gtk::Button& day = collaborationTextButton(std::string(kWeekdays[weekday - 1]) + " " + std::to_string(index + 1),
                                             "friend-calendar-day-" + std::to_string(index + 1));
  day.set_valign(Gtk::ALIGN_START);
  day.signal_clicked().connect([this, date] { openDay(date); });
  row->attach(day, 0, 0, 1, 1);
  auto* marks = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 4, .runSpacing = 4});
  for (int slot = 0; slot < kSlots; ++slot) marks->add(monthSlot(date, slot));
  row->attach(*marks, 1, 0, 3, 1);
  row->show_all();
  return row;
}

// Builds one small button of the month view. A slot is taken when the day's map has its key,
// whatever the entry contains; clicking it opens the whole day, where requests are made.
Gtk::Widget& DiroFriendCalendar::monthSlot(year_month_day date, int slot) {
  const platform::Json* slots = daySlots(days_, date);
  const platform::Json* entry = slots ? &*slots : nullptr;
  const bool taken = entry && entry->contains(std::to_string(slot));
  const unsigned dayNumber = static_cast<unsigned>(date.day());
  auto* button = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
  ui::setKey(*button, "friend-calendar-month-slot-" + std::to_string(dayNumber) + "-" + std::to_string(slot));
  button->get_style_context()->add_class("diro-outlined");
  // Without a text size scope around the page the scale is 1, and the button size follows the
  // scale so that larger text still has room.
  const page_services::DiroTextSizeController* text = page_services::DiroTextSizeScope::maybeOf(*this);
  const double scale = text ? text->value() : 1.0;
  const vuruza::CalendarSlotSize size = vuruza::calendarSlotSize(scale);
  button->set_size_request(size.width, size.height);
  ui::ButtonFinish finish;
  finish.shape = ui::ShapeBorder{12, std::nullopt, std::nullopt};
  const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{scheme.outline, 1});
  // An untaken slot leaves the background unset and differs only by its missing fill and check
  // mark.
  if (taken) finish.background = ui::StateValue<ui::Argb>::all(kTakenSlot);
  button->setFinish(finish);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 3);
  content->set_halign(Gtk::ALIGN_CENTER);
  if (taken) {
    auto* check = Gtk::make_managed<Gtk::Image>();
    check->set_from_icon_name("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
    check->set_pixel_size(14);
    content->pack_start(*check, Gtk::PACK_SHRINK);
  }
  auto* number = Gtk::make_managed<Gtk::Label>(std::to_string(slot + 1));
  content->pack_start(*number, Gtk::PACK_SHRINK);
  // The dark fill of a taken slot takes a light ink.
  if (taken) {
    // Runs after both the check mark and the number are in the box, so both get the light ink.
    for (Gtk::Widget* part : content->get_children()) {
      ui::setOwnLook(*part, "color: " + ui::cssColor(dashboard::diroAccentInk(kTakenSlot)) + ";");
    }
  }
  button->add(*content);
  std::string accessible;
  if (taken) {
    // Looking up a key in a const map needs the key to be there, which taken has already
    // established.
    const platform::Json& slotMap = (*entry)[std::to_string(slot)];
    accessible = memberShown(slotMap, "title") + ", " + memberShown(slotMap, "time");
  } else if (private_) {
    // After a refused read days_ is an empty map, so no slot looks taken. This wording keeps such
    // a slot from being announced as empty when its state is simply not known.
    accessible = "Appointment " + std::to_string(slot + 1) + ", details private";
  } else {
    accessible = "Empty appointment " + std::to_string(slot + 1);
  }
  if (auto atk = button->get_accessible()) atk->set_name(accessible);
  button->set_tooltip_text(accessible);
  button->signal_clicked().connect([this, date] { openDay(date); });
  return *button;
}

// Refills the day column from date_, slots_, private_ and error_. It is used in both layouts; only
// the wide one has a month to go back to, so only there is the "All days" button added.
void DiroFriendCalendar::rebuildDayView() {
  ui::removeAndDestroyChildren(*dayColumn_);
  if (wide_) {
    Gtk::Button& all = collaborationTextButton("All days", "friend-calendar-all-days", "x-office-calendar-symbolic");
    all.signal_clicked().connect([this] {
      // Cleared before the load, because the rebuild chooses the view by this flag.
      dayOpen_ = false;
      startLoad(true);
    });
    dayColumn_->pack_start(all, Gtk::PACK_SHRINK);
  }
  Gtk::Button& pick = collaborationTextButton(DiroSocialCollaboration::dateKey(date_), "friend-calendar-pick-day",
                                              "x-office-calendar-symbolic");
  pick.signal_clicked().connect([this] { lifetime_.spawn(pickDate(), "Picking a day of the friend calendar"); });
  dayColumn_->pack_start(pick, Gtk::PACK_SHRINK);
  if (error_) dayColumn_->pack_start(collaborationError(*error_, "friend-calendar-error"), Gtk::PACK_SHRINK);
  if (!slots_ && !error_) dayColumn_->pack_start(collaborationProgress("friend-calendar-progress"), Gtk::PACK_SHRINK);
  if (slots_) {
    if (private_) {
      dayColumn_->pack_start(collaborationText("Your friend’s calendar is private. You can send a request; your friend "
                                               "confirms availability.",
                                               "diro-body-medium", "friend-calendar-private"),
                             Gtk::PACK_SHRINK);
    }
    // Taken once for the six request buttons and the message button: nothing can be sent while
    // another request is open or when access was refused.
    const bool canSend = !sending_ && allowed_;
    for (int slot = 0; slot < kSlots; ++slot) {
      const platform::Json* entry = slotEntry(slots_, slot);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      row->get_style_context()->add_class("diro-list-tile");
      ui::setKey(*row, "friend-calendar-slot-" + std::to_string(slot));
      auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      const std::string number = std::to_string(slot + 1);
      // An entry's own title comes first. Without one, a private calendar gives "Appointment 3"
      // for slot 2 and a readable one "Appointment 3 available", so availability is claimed only
      // when the day could be read.
      std::string title = entry && hasMember(*entry, "title") ? memberShown(*entry, "title")
                          : private_                          ? "Appointment " + number
                                                              : "Appointment " + number + " available";
      lines->pack_start(collaborationText(title, "diro-list-tile-title", "friend-calendar-slot-title-" + std::to_string(slot)),
                        Gtk::PACK_SHRINK);
      lines->pack_start(collaborationText(entry ? memberShown(*entry, "time") : std::string(), "diro-list-tile-subtitle"),
                        Gtk::PACK_SHRINK);
      row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
      // Only a slot with no entry offers a request. In a private calendar the map is empty, so the
      // button appears on all six.
      if (!entry) {
        Gtk::Button& ask = collaborationTextButton("Request", "friend-calendar-request-" + std::to_string(slot));
        ask.set_valign(Gtk::ALIGN_CENTER);
        ask.set_sensitive(canSend);
        ask.signal_clicked().connect([this, slot] { lifetime_.spawn(request(slot), "Requesting an appointment"); });
        row->pack_start(ask, Gtk::PACK_SHRINK);
      }
      dayColumn_->pack_start(*row, Gtk::PACK_SHRINK);
    }
    Gtk::Button& leave = collaborationTextButton("Leave a message", "friend-calendar-leave-message");
    leave.set_sensitive(canSend);
    leave.signal_clicked().connect([this] { lifetime_.spawn(request(std::nullopt), "Leaving a calendar message"); });
    dayColumn_->pack_start(leave, Gtk::PACK_SHRINK);
  }
  dayColumn_->show_all();
}

// Only the loss of the account matters here, since this page fetches its own data. Starting a new
// generation keeps a load still under way from putting the calendar back, and loading_ is cleared
// here because that load will now return without doing so.
void DiroFriendCalendar::onModelChanged() {
  if (collaboration_->isCurrent()) return;
  loads_.nextGeneration();
  slots_.reset();
  days_.reset();
  allowed_ = false;
  loading_ = false;
  error_ = kSignedOut;
  rebuild();
}

void DiroFriendCalendar::startLoad(bool month) { lifetime_.spawn(load(month), "Loading the friend calendar"); }

// Loads in two calls, access first and then the month or the day in date_. The old data is dropped
// at the start, so the page shows progress and never the slots of one date under the title of
// another.
platform::Task<void> DiroFriendCalendar::load(bool month) {
  // The generation moves on before the ticket is taken, so this load's ticket holds and those of
  // earlier loads do not. If the user steps quickly from March to May, the late reply for April is
  // thrown away.
  loads_.nextGeneration();
  const platform::LifetimeTicket ticket = loads_.ticket();
  loading_ = true;
  days_.reset();
  slots_.reset();
  allowed_ = false;
  private_ = false;
  error_.reset();
  rebuild();
  bool failed = false;
  try {
    platform::Task<platform::Json> access = collaboration_->calendar(accessArguments(ownerUid_));
    platform::Json answer = co_await std::move(access);
    // Repeated after each wait: the page may be gone or a newer load may own the members by now.
    if (!ticket.holds()) co_return;
    auto allowed = answer.find("allowed");
    // A missing answer, or one that is not a boolean, counts as a refusal.
    allowed_ = allowed != answer.end() && allowed->is_boolean() && allowed->get<bool>();
    // A refused access says why at once; what can be read of the calendar still shows.
    if (!allowed_) error_ = kNoAccess;
    platform::Task<platform::Json> reading = collaboration_->calendar(readArguments(ownerUid_, date_, month));
    platform::Json reply = co_await std::move(reading);
    if (!ticket.holds()) co_return;
    if (month) {
      days_ = requireMap(reply, "days");
    } else {
      slots_ = requireMap(reply, "slots");
    }
  } catch (...) {
    // Only noted, so that the ticket is checked before any member is written for the failure.
    failed = true;
  }
  if (!ticket.holds()) co_return;
  if (failed) {
    // allowed_ is set between the two calls and so tells them apart: if the access call failed it
    // is still false and the page reports no access, if only the read failed it is true. The empty
    // map set below differs from no map at all, as it ends the progress sign and lets the slots be
    // drawn.
    if (allowed_ && collaboration_->isCurrent()) {
      // Allowed, but the details cannot be read: every slot offers a request.
      (month ? days_ : slots_) = platform::Json::object();
      private_ = true;
    } else {
      error_ = kNoAccess;
    }
  }
  loading_ = false;
  rebuild();
}

// Opens the dialog and sends what was typed; no slot means a plain message. sending_ stays set
// while the dialog is open, which keeps a second request from starting and turns off the refresh
// button.
platform::Task<void> DiroFriendCalendar::request(std::optional<int> slot) {
  if (sending_ || !allowed_ || !collaboration_->isCurrent()) co_return;
  // Taken from lifetime_ and not from loads_, because a load started in the meantime must not keep
  // this task from clearing sending_ at its end.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  sending_ = true;
  rebuild();
  try {
    ui::RouteResult dialog = CalendarRequestDialog::show(*this, collaboration_, slot);
    std::optional<platform::Json> typed = co_await dialog.as<platform::Json>();
    // Nothing typed means the dialog was closed without sending. The account is looked at again
    // because it can change while the dialog is open.
    if (typed && ticket.holds() && collaboration_->isCurrent()) {
      platform::Task<platform::Json> sending =
          collaboration_->calendar(requestArguments(ownerUid_, date_, slot, *typed));
      co_await std::move(sending);
      // The page does not reload: the friend answers in their own calendar.
      if (ticket.holds()) ui::showSnackBar(*this, {.message = slot ? kRequestSent : kMessageSent, .key = "friend-calendar-sent"});
    }
  } catch (...) {
    // The loaded slots are kept, so the user can try again below the error; the next load clears
    // the sentence.
    if (ticket.holds()) error_ = kRequestFailed;
  }
  if (!ticket.holds()) co_return;
  // Reached after a send, a cancelled dialog and a failure alike, so the buttons come back in each
  // case.
  sending_ = false;
  rebuild();
}

platform::Task<void> DiroFriendCalendar::pickDate() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // A month moved to before the first pickable day still opens the picker, on its first day.
  const year_month_day initial = std::clamp(date_, kFirstPickable, kLastPickable);
  ui::RouteResult picker = ui::showDatePicker(
      *this, {.initialDate = initial, .firstDate = kFirstPickable, .lastDate = kLastPickable, .key = "friend-calendar-picker"});
  std::optional<year_month_day> picked = co_await picker.as<year_month_day>();
  if (!ticket.holds() || !picked) co_return;
  // dayOpen_ needs no change: the button that leads here is in the day view, which a wide page
  // shows only when a day is open.
  date_ = *picked;
  startLoad(false);
}

// Stepping a year and month carries over the year, so one back from January 2025 is December 2024.
// The day is set to 1 because keeping it could name a date that does not exist, such as 31
// February when stepping back from 31 March.
void DiroFriendCalendar::changeMonth(int delta) {
  const std::chrono::year_month shifted = date_.year() / date_.month() + std::chrono::months{delta};
  date_ = shifted / std::chrono::day{1};
  startLoad(true);
}

// Both members are set before the load, which reads date_ and redraws by dayOpen_. On a wide page
// this switches from the month to the day view.
void DiroFriendCalendar::openDay(year_month_day date) {
  date_ = date;
  dayOpen_ = true;
  startLoad(false);
}

}  // namespace diro::messenger
