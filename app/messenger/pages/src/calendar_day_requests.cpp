/*
 * Shows one day's calendar messages and appointment requests as cards and sends the user's answers
 * to them. Loading and answering both go through the collaboration's calendar operation; loading_
 * admits one of them at a time and disables the controls meanwhile. Each takes a generation ticket
 * at its start and checks it after a wait. Changing the day or the collaboration, or losing the
 * signed-in account, begins a new generation, so a late reply is dropped without touching the
 * fields. The panel is redrawn as a whole from those fields.
 */
#include <diro/messenger/pages/calendar_day_requests.h>

#include "collaboration_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/messenger/inbox_merge.h>
#include <diro/platform/errors.h>
#include <diro/ui/color.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>
#include <diro/vuruza/pages/calendar_presentation.h>

namespace diro::messenger {
namespace {

constexpr const char* kLoadFailed = "Calendar messages could not be loaded. Refresh to try again.";
constexpr const char* kAnswerFailed = "The appointment changed or could not be confirmed. Refresh and try again.";
constexpr const char* kSignedOut = "Sign in again to see your calendar messages.";

// The cursor goes back to the service exactly as it came; without one the first page is asked for.
platform::Json requestsArguments(std::chrono::year_month_day day, const std::optional<platform::Json>& cursor) {
  platform::Json arguments{{"operation", "requests"}, {"day", DiroSocialCollaboration::dateKey(day)}};
  if (cursor) arguments["cursor"] = *cursor;
  return arguments;
}

platform::Json respondArguments(const platform::Json& request, const std::string& answer) {
  // The request's own "requestId" wins when it is there as text; otherwise the entry's "id" names
  // the request.
  std::string requestId = memberText(request, "requestId").value_or(memberShown(request, "id"));
  return platform::Json{{"operation", "respond"}, {"requestId", std::move(requestId)}, {"response", answer}};
}

// The requests of a reply: absent is none; anything but a list of maps fails it.
std::vector<platform::Json> requestsOf(const platform::Json& reply) {
  std::vector<platform::Json> found;
  auto list = reply.find("requests");
  if (list == reply.end() || list->is_null()) return found;
  // Throwing here, before load() assigns anything, means a malformed reply leaves the requests and
  // the cursor as they were.
  if (!list->is_array()) throw FormatError(DiroSocialCollaboration::kIncompleteResponse);
  for (const platform::Json& request : *list) {
    if (!request.is_object()) throw FormatError(DiroSocialCollaboration::kIncompleteResponse);
    found.push_back(request);
  }
  return found;
}

bool sameDay(std::chrono::year_month_day a, std::chrono::year_month_day b) { return a == b; }

}  // namespace

DiroCalendarDayRequests::DiroCalendarDayRequests(std::shared_ptr<DiroSocialCollaboration> collaboration,
                                                 std::chrono::year_month_day day, OnAccepted onAccepted)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      collaboration_(std::move(collaboration)),
      day_(day),
      onAccepted_(std::move(onAccepted)) {
  // Checked before listen() and load(), which both use the pointer without testing it.
  if (!collaboration_) throw ArgumentError("The calendar requests need a collaboration.");
  set_halign(Gtk::ALIGN_FILL);
  listen();
  rebuildNow();
  generation_.spawn(load(false), "Loading the calendar messages");
}

DiroCalendarDayRequests::~DiroCalendarDayRequests() { generation_.end(); }

void DiroCalendarDayRequests::listen() {
  // Called again whenever collaboration_ is replaced, so that changes are heard from the one now
  // shown.
  modelListener_ = collaboration_->listen([this] { onModelChanged(); });
}

void DiroCalendarDayRequests::update(std::shared_ptr<DiroSocialCollaboration> collaboration,
                                     std::chrono::year_month_day day, OnAccepted onAccepted) {
  if (!collaboration) throw ArgumentError("The calendar requests need a collaboration.");
  // The callback is taken over even when the day and collaboration are the same, in which case the
  // loaded requests stay and nothing is fetched.
  onAccepted_ = std::move(onAccepted);
  if (collaboration == collaboration_ && sameDay(day, day_)) return;
  collaboration_ = std::move(collaboration);
  day_ = day;
  listen();
  // Tickets of a running load or answer stop holding here, so a reply for the previous day cannot
  // fill the new one.
  generation_.nextGeneration();
  requests_.clear();
  cursor_.reset();
  loaded_ = false;
  // The overtaken operation returns without clearing this flag. Left set, it would make the load()
  // below return at once.
  loading_ = false;
  rebuild();
  generation_.spawn(load(false), "Loading the calendar messages");
}

void DiroCalendarDayRequests::onModelChanged() {
  // Only the loss of the signed-in account matters here; other changes of the collaboration leave
  // the panel alone.
  if (collaboration_->isCurrent()) return;
  generation_.nextGeneration();
  // The requests belong to the account that has gone, so they are removed along with the cursor
  // rather than left under the error.
  requests_.clear();
  cursor_.reset();
  loading_ = false;
  error_ = kSignedOut;
  rebuild();
}

void DiroCalendarDayRequests::rebuildNow() {
  ui::removeAndDestroyChildren(*this);
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Label& title = collaborationText("Calendar messages and requests", "diro-title-medium");
  title.set_valign(Gtk::ALIGN_CENTER);
  heading->pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& refresh =
      dashboard::diroIconButton("view-refresh-symbolic", "Refresh calendar messages", "calendar-requests-refresh");
  refresh.set_sensitive(!loading_ && collaboration_->isCurrent());
  refresh.signal_clicked().connect([this] { generation_.spawn(load(false), "Refreshing the calendar messages"); });
  heading->pack_start(refresh, Gtk::PACK_SHRINK);
  pack_start(*heading, Gtk::PACK_SHRINK);
  if (error_) pack_start(collaborationError(*error_, "calendar-requests-error"), Gtk::PACK_SHRINK);
  if (loading_) pack_start(collaborationProgress("calendar-requests-progress"), Gtk::PACK_SHRINK);
  // Needs a load that succeeded: before the first reply, an empty list does not yet mean that the
  // day has no messages.
  if (loaded_ && requests_.empty()) {
    pack_start(collaborationText("No calendar messages for this day.", "diro-body-medium", "calendar-requests-empty"),
               Gtk::PACK_SHRINK);
  }
  for (const platform::Json& request : requests_) pack_start(card(request), Gtk::PACK_SHRINK);
  if (cursor_) {
    Gtk::Button& more = collaborationTextButton("More calendar messages", "calendar-requests-more");
    more.set_sensitive(!loading_);
    more.signal_clicked().connect([this] { generation_.spawn(load(true), "Loading more calendar messages"); });
    pack_start(more, Gtk::PACK_SHRINK);
  }
  pack_start(ui::verticalGap(16), Gtk::PACK_SHRINK);
  show_all_children();
}

Gtk::Widget& DiroCalendarDayRequests::card(const platform::Json& request) {
  const std::string id = memberShown(request, "id");
  // A "slot" is what makes a request an appointment. It decides the heading and the answers
  // offered here, and in respond() whether onAccepted_ may run.
  const bool appointment = hasMember(request, "slot");
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  lines->set_margin_start(14);
  lines->set_margin_end(14);
  lines->set_margin_top(12);
  lines->set_margin_bottom(12);
  lines->pack_start(collaborationText(appointment ? "Appointment requested" : "Calendar message", "diro-title-small"),
                    Gtk::PACK_SHRINK);
  lines->pack_start(*Gtk::make_managed<vuruza::DiroCalendarOriginLabel>(true, memberText(request, "fromName")),
                    Gtk::PACK_SHRINK);
  for (const char* key : {"title", "time"}) {
    if (std::optional<std::string> text = memberText(request, key); text && !text->empty()) {
      lines->pack_start(collaborationText(*text, "diro-body-medium"), Gtk::PACK_SHRINK);
    }
  }
  lines->pack_start(collaborationText(memberText(request, "message").value_or(""), "diro-body-large"), Gtk::PACK_SHRINK);
  const std::optional<std::string> status = memberText(request, "status");
  // Only a pending request can be answered; with another status the card shows that status in
  // place of the buttons.
  if (status == "pending") {
    auto* answers = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto answer = [&](const char* label, const std::string& key, const char* response) {
      auto* button = Gtk::make_managed<Gtk::Button>(label);
      button->get_style_context()->add_class("diro-outlined");
      ui::setKey(*button, key);
      button->set_sensitive(!loading_);
      // The request is captured by value, since a later load replaces the list that the reference
      // points into. The response may stay a pointer because the callers below pass string
      // literals.
      button->signal_clicked().connect([this, request, response] {
        generation_.spawn(respond(request, response), "Answering a calendar request");
      });
      answers->pack_start(*button, Gtk::PACK_SHRINK);
    };
    if (appointment) {
      answer("Accept appointment", "calendar-request-accept-" + id, "accepted");
      answer("Decline appointment", "calendar-request-decline-" + id, "declined");
    } else {
      answer("Acknowledge message", "calendar-request-acknowledge-" + id, "acknowledged");
    }
    lines->pack_start(*answers, Gtk::PACK_SHRINK);
  } else if (hasMember(request, "status")) {
    lines->pack_start(collaborationText(memberShown(request, "status"), "diro-label-large", "calendar-request-status-" + id),
                      Gtk::PACK_SHRINK);
  }
  // The received colour at a tenth over the surface, outlined in it.
  const ui::Argb origin = vuruza::DiroCalendarOrigin::color(*this, true);
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
  // The palette of an enclosing dashboard presentation comes first, the theme's surface otherwise.
  const ui::Argb surface = presentation ? presentation->palette().surface : ui::Theme::of(*this).colorScheme.surface;
  auto* box = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = ui::mix(surface, origin, 0.10), .borderRadius = 12, .borderColor = origin, .borderWidth = 1.5});
  box->add(*lines);
  ui::setKey(*box, "calendar-request-" + id);
  return *box;
}

platform::Task<void> DiroCalendarDayRequests::load(bool more) {
  // A second click while an operation runs does nothing, and neither does a load once the account
  // is no longer current.
  if (loading_ || !collaboration_->isCurrent()) co_return;
  generation_.nextGeneration();
  // Taken after nextGeneration(), so that the ticket belongs to this load and not to the
  // generation just ended.
  const platform::LifetimeTicket ticket = generation_.ticket();
  loading_ = true;
  error_.reset();
  rebuild();
  try {
    platform::Task<platform::Json> reading =
        collaboration_->calendar(requestsArguments(day_, more ? cursor_ : std::nullopt));
    platform::Json reply = co_await std::move(reading);
    if (!ticket.holds()) co_return;
    std::vector<platform::Json> found = requestsOf(reply);
    // One request per id, where it first appeared, with what it said last.
    requests_ = mergeEntriesById(more ? requests_ : std::vector<platform::Json>{}, found, true);
    auto next = reply.find("nextCursor");
    // A missing cursor, or one that is not an object, ends the paging, and the "More" button goes
    // with the next redraw.
    cursor_ = next != reply.end() && next->is_object() ? std::optional(*next) : std::nullopt;
    loaded_ = true;
  } catch (...) {
    if (ticket.holds()) error_ = kLoadFailed;
  }
  // When the ticket no longer holds, loading_ belongs to whoever began the newer generation and
  // must not be cleared here.
  if (!ticket.holds()) co_return;
  loading_ = false;
  rebuild();
}

// The request and the answer are taken by value, because the coroutine still needs them after its
// wait, when the card and button that started it may be gone.
platform::Task<void> DiroCalendarDayRequests::respond(platform::Json request, std::string answer) {
  if (loading_ || !collaboration_->isCurrent()) co_return;
  generation_.nextGeneration();
  const platform::LifetimeTicket ticket = generation_.ticket();
  loading_ = true;
  error_.reset();
  rebuild();
  try {
    platform::Task<platform::Json> answering = collaboration_->calendar(respondArguments(request, answer));
    platform::Json reply = co_await std::move(answering);
    if (!ticket.holds()) co_return;
    // The buttons give way to the status the service answered.
    const platform::Json status = reply.contains("status") ? reply["status"] : platform::Json();
    const std::optional<std::string> id = collaborationEntryId(request);
    for (platform::Json& shown : requests_) {
      // Without an id the entry is matched by its whole content. A reply without a status sets
      // null here.
      if (id ? collaborationEntryId(shown) == id : shown == request) shown["status"] = status;
    }
    // Shows the new status before the callback runs; loading_ is still set, so the other controls
    // stay disabled until the callback has finished.
    rebuild();
    // Declined appointments and acknowledged messages skip this step.
    if (hasMember(request, "slot") && status == "accepted" && onAccepted_) {
      // The device calendar reloads its online month, which holds the appointment now.
      platform::Task<void> accepted = onAccepted_();
      co_await std::move(accepted);
    }
  } catch (...) {
    if (ticket.holds()) error_ = kAnswerFailed;
  }
  // Checked again because the panel may have moved on to another day while the callback was
  // awaited.
  if (!ticket.holds()) co_return;
  loading_ = false;
  rebuild();
}

}  // namespace diro::messenger
