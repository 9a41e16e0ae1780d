/*
 * Turns button presses, slider moves and changes of visibility into calls to one of three back
 * ends: the native surface, the file playback or the stream playback. The page and both playbacks
 * share state_, and a change announced on it redraws the page through refresh(). Code that resumes
 * after a wait is guarded twice: a lifetime ticket tells whether the page still exists, and
 * openGeneration_ tells whether an open is still the newest. Hiding the page, leaving the
 * foreground or changing the account raises that number, so a native open in flight drops its
 * outcome. In native video mode a delivered command does not mark the page as playing; the
 * runner's event in receive() does.
 */
#include <diro/media/pages/native_media_player_screen.h>

#include "native_media_file_playback.h"
#include "native_media_state.h"
#include "native_media_stream_playback.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/devices/diro_native_media_policy.h>
#include <diro/files/file_system.h>
#include <diro/files/pages/file_kind.h>
#include <diro/files/pages/media_picker_screen.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include "native_media_events.h"

#include <gtkmm/scale.h>

#include <algorithm>

namespace diro::media {

using namespace media_sentences;
using platform::Task;

namespace {

// Takes the task by value, so the coroutine keeps it alive until it finishes. It suits calls whose
// failure has no place to show, such as the "close" sent while the page is being destroyed.
Task<void> ignoringFailure(Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

// A command whose outcome nobody waits for.
Task<void> unawaited(Task<bool> command) { (void)co_await std::move(command); }

}  // namespace

// clock_ is read from options_ and not from the parameter, which has been moved from by then; this
// relies on options_ being declared before clock_. In the body, build() must run before the draw
// handler is connected, because that handler is attached to viewport_.
DiroNativeMediaPlayerScreen::DiroNativeMediaPlayerScreen(devices::DiroMethodChannelNativeAppsBridge& bridge,
                                                         DiroNativeMediaPlayerOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : platform::systemClock()),
      surface_(bridge) {
  accounts::DiroAuthController* auth = options_.auth;
  // The account is remembered once, here. The check given to state_ below compares it with the
  // controller's present uid, so a page opened while signed out stays valid only as long as nobody
  // signs in.
  if (auth) accountUid_ = auth->uid();
  state_ = std::make_shared<NativeMediaPlayerState>(lifetime_.ticket(), [this] {
    return !options_.auth || options_.auth->uid() == accountUid_;
  });
  file_ = std::make_shared<NativeMediaFilePlayback>(state_, options_.createAudioPlayer);
  stream_ = std::make_shared<NativeMediaStreamPlayback>(state_, options_.openStream, options_.startPlayback,
                                                        options_.startRadioStream);
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "media-player");
  build();
  stateSubscription_ = state_->listen([this] { refresh(); });
  if (auth) authSubscription_ = auth->listen([this] { accountChanged(); });
  lifecycleSubscription_ = lifecycle_.listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  eventsSubscription_ =
      surface_.bridge().states().subscribe([this](const devices::DiroNativeAppsState& event) { receive(event); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { followScope(); });
  mapped_ = signal_map().connect([this] { updateVisibility(); });
  unmapped_ = signal_unmap().connect([this] { updateVisibility(); });
  // A size change asks for a rebuild only when it crosses between the phone and tablet form; other
  // resizes need no new layout from the page.
  sized_ = signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (chrome_ && chrome_->tablet() != dashboard::diroIsTablet(*this)) layoutSoon_.ask();
  });
  // Returning false lets GTK go on drawing the viewport; true would end the signal's handling
  // here.
  drawn_ = viewport_->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>&) {
    askForResize();
    return false;
  });
  // Opening waits for the first frame because "mediaOpen" carries the viewport's rectangle, which
  // is all zeros before layout. Stream mode wins when both a stream and a path were given.
  firstFrame_ = ui::addPostFrameCallback(*this, [this] {
    if (streamMode()) {
      lifetime_.spawn(stream_->startStream(), "Starting a recording");
    } else if (options_.path) {
      lifetime_.spawn(openPath(*options_.path), "Opening media");
    }
  });
  refresh();
}

// The order matters. Callbacks are cut off first, so none runs on a half-destroyed page. Then the
// lifetime ends, so coroutines that resume later find their ticket expired and leave the members
// alone. The final stops and the "close" are started with platform::spawn, not through lifetime_,
// because they have to run on after the page.
DiroNativeMediaPlayerScreen::~DiroNativeMediaPlayerScreen() {
  firstFrame_.cancel();
  afterFrame_.cancel();
  mapped_.disconnect();
  unmapped_.disconnect();
  sized_.disconnect();
  layoutSoon_.cancel();
  drawn_.disconnect();
  authSubscription_ = platform::Subscription();
  lifecycleSubscription_ = platform::Subscription();
  stateSubscription_ = platform::Subscription();
  // The page is gone from here on: what still runs finds it detached.
  lifetime_.end();
  ++openGeneration_;
  // The players end on their own; nothing waits for them.
  if (streamMode()) platform::spawn(stream_->stopStream(false), "Stopping a recording");
  platform::spawn(file_->stopFile(false), "Stopping audio");
  hostVisibilitySubscription_ = platform::Subscription();
  scopeSubscription_ = platform::Subscription();
  if (page_services::DiroRingPressBinding* binding = liveBinding()) binding->setNativeSurfaceActive(this, false);
  eventsSubscription_ = platform::Subscription();
  if (!streamMode()) platform::spawn(ignoringFailure(surface_.invoke("close")), "Closing the media surface");
}

const std::string& DiroNativeMediaPlayerScreen::status() const { return state_->status; }
bool DiroNativeMediaPlayerScreen::playing() const { return state_->playing; }
bool DiroNativeMediaPlayerScreen::busy() const { return state_->busy; }
double DiroNativeMediaPlayerScreen::position() const { return state_->position; }
double DiroNativeMediaPlayerScreen::duration() const { return state_->duration; }
bool DiroNativeMediaPlayerScreen::visibleNow() const { return state_->visible; }

// Depends only on options set at construction, so a page does not enter or leave stream mode. The
// choice between file audio and native video, by contrast, follows path_ and can change with each
// open.
bool DiroNativeMediaPlayerScreen::streamMode() const {
  return static_cast<bool>(options_.openStream) || static_cast<bool>(options_.startPlayback);
}

// kind() is asked only about a path the policy accepts. No path, or one the policy refuses, gives
// false, which outside stream mode means native video mode.
bool DiroNativeMediaPlayerScreen::pathIsAudio(const std::optional<std::string>& path) const {
  return path && devices::DiroNativeMediaPolicy::accepts(*path) &&
         devices::DiroNativeMediaPolicy::kind(*path) == devices::DiroMediaKind::audio;
}

bool DiroNativeMediaPlayerScreen::fileAudioMode() const { return !streamMode() && pathIsAudio(path_); }

DiroNativeMediaPlayerScreen::Rectangle DiroNativeMediaPlayerScreen::viewportRectangle() const {
  Gtk::Widget* top = viewport_ ? viewport_->get_toplevel() : nullptr;
  if (!top || !top->get_is_toplevel() || !viewport_->get_realized()) return {};
  int x = 0;
  int y = 0;
  if (!viewport_->translate_coordinates(*top, 0, 0, x, y)) return {};
  // A non-null hostVisibility_ is what marks a tab host. There a viewport 360 wide is reported as
  // 304, and one 40 wide as 0, since the width is never allowed below zero.
  const double width = viewport_->get_allocated_width();
  // In a tab host the surface keeps clear of the host's strip along the right edge.
  const double shown = hostVisibility_ ? std::max(0.0, width - 56) : width;
  return {static_cast<double>(x), static_cast<double>(y), shown, static_cast<double>(viewport_->get_allocated_height())};
}

// --- The runner's surface -------------------------------------------------------------------

Task<bool> DiroNativeMediaPlayerScreen::invoke(std::string method, engine::EncodableMap extra) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const Rectangle rect = viewportRectangle();
  // Every draw of the viewport can lead to a "resize", so one whose rectangle the runner already
  // has counts as delivered without being sent.
  if (method == "resize" && lastViewport_ == rect) co_return true;
  engine::EncodableMap arguments;
  arguments.set("x", rect.x);
  arguments.set("y", rect.y);
  arguments.set("width", rect.width);
  arguments.set("height", rect.height);
  for (const auto& [key, value] : extra) arguments.set(key, value);
  bool delivered = true;
  try {
    Task<void> sending = surface_.invoke(method, std::move(arguments));
    co_await std::move(sending);
  } catch (...) {
    delivered = false;
  }
  // Only "mediaOpen" and "resize" count as placing the surface. If another command carried a new
  // rectangle, the next "resize" is still sent. A failed call is not remembered either, so the
  // same place is tried again.
  if (ticket.holds() && delivered && (method == "mediaOpen" || method == "resize")) lastViewport_ = rect;
  co_return delivered;
}

// Neither sets nor checks the busy state and has no time limit, so several seeks may be under way
// at once. The ticket is checked before state_ is touched, because the page may have gone during
// the wait.
Task<void> DiroNativeMediaPlayerScreen::invokeUnawaited(std::string method, engine::EncodableMap extra) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  Task<bool> sending = invoke(std::move(method), std::move(extra));
  const bool delivered = co_await std::move(sending);
  if (delivered || !ticket.holds()) co_return;
  state_->playing = false;
  state_->status = kUnavailable;
  state_->changed();
}

// Calls the surface directly and not through invoke(), so no rectangle is sent and no page member
// is needed once the call is made. That lets it finish after the page has gone.
void DiroNativeMediaPlayerScreen::sendQuietly(std::string method, engine::EncodableMap extra) {
  platform::spawn(ignoringFailure(surface_.invoke(std::move(method), std::move(extra))), "A media surface call");
}

// The busy flag makes this one command at a time: a second press returns at once. On success the
// busy text stays and playing is left alone, because the runner's next event supplies both. A
// refusal or a timeout sends no such event that this method could count on, so it writes the
// outcome itself.
Task<void> DiroNativeMediaPlayerScreen::runCommand(std::string method, std::string busyText) {
  if (state_->busy || choosing_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  state_->busy = true;
  state_->status = std::move(busyText);
  state_->changed();
  bool tooLong = false;
  bool refused = false;
  try {
    Task<bool> command = invoke(std::move(method));
    refused = !co_await platform::withTimeLimit(std::move(command), clock_, kCommandLimit, kTooLong);
  } catch (const platform::TimeLimitExceeded&) {
    tooLong = true;
  }
  if (!ticket.holds()) co_return;
  if (tooLong || refused) {
    state_->playing = false;
    state_->status = tooLong ? kTooLong : kUnavailable;
  }
  state_->busy = false;
  state_->changed();
}

void DiroNativeMediaPlayerScreen::askForResize() {
  // Several draws before the callback runs share one request. The mode and visibility are checked
  // again inside it, since both may have changed since the draw.
  if (resizeAsked_ || !nativeVideoMode() || !path_) return;
  resizeAsked_ = true;
  afterFrame_ = ui::addPostFrameCallback(*this, [this] {
    resizeAsked_ = false;
    if (state_->shown() && nativeVideoMode()) lifetime_.spawn(unawaited(invoke("resize")), "Placing the media surface");
  });
}

// --- Opening and choosing -------------------------------------------------------------------

Task<void> DiroNativeMediaPlayerScreen::openPath(std::string path) {
  if (!state_->shown() || !state_->accountCurrent()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Each open takes its own number. If file A gets 1 and file B is opened while A still waits, B
  // gets 2, and A finds 1 != 2 when it resumes and stops there.
  const int generation = ++openGeneration_;
  // path_ has to be set before fileAudioMode() is asked below, because the mode is derived from
  // it.
  path_ = path;
  state_->position = 0;
  state_->duration = 0;
  state_->playing = false;
  state_->busy = true;
  state_->status = "Opening " + platform::diroLastSegment(path, "/") + "…";
  state_->changed();
  if (!fileAudioMode()) {
    Task<void> opening = openNative(std::move(path), generation);
    co_await std::move(opening);
    co_return;
  }
  // Before audio starts, the native surface is given up and closed; openNative() does the reverse
  // and stops the audio player first. This keeps a video and an audio file from playing over each
  // other when the kind of file changes.
  if (page_services::DiroRingPressBinding* binding = liveBinding()) binding->setNativeSurfaceActive(this, false);
  Task<void> closing = ignoringFailure(surface_.invoke("close"));
  co_await std::move(closing);
  ticket.check();
  if (!state_->shown() || generation != openGeneration_) co_return;
  Task<void> playing = file_->openFile(std::move(path));
  co_await std::move(playing);
}

// Opening takes two commands, "mediaOpen" and then "mediaToggle", each with its own limit of 8
// seconds. Both go through invoke() and not runCommand(), which would return at once because
// openPath() has already set busy.
Task<void> DiroNativeMediaPlayerScreen::openNative(std::string path, int generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // An audio player of an earlier file ends first.
  Task<void> stopping = file_->stopFile(false);
  co_await std::move(stopping);
  ticket.check();
  if (!state_->shown() || !state_->accountCurrent() || generation != openGeneration_) co_return;
  // If an earlier audio player could not be ended, the video is not opened at all, and the page
  // becomes usable again with a sentence that says so.
  if (file_->hasStuckPlayers()) {
    state_->busy = false;
    state_->status = kStuck;
    state_->changed();
    co_return;
  }
  bool tooLong = false;
  bool refused = false;
  try {
    engine::EncodableMap file;
    file.set("path", path);
    Task<bool> opening = invoke("mediaOpen", std::move(file));
    const bool opened = co_await platform::withTimeLimit(std::move(opening), clock_, kCommandLimit, kTooLong);
    ticket.check();
    refused = !opened;
    // Between the two commands the page may have been hidden or another file opened; playback is
    // then not started.
    if (opened && state_->shown() && generation == openGeneration_) {
      state_->status = "Starting playback…";
      state_->changed();
      Task<bool> starting = invoke("mediaToggle");
      refused = !co_await platform::withTimeLimit(std::move(starting), clock_, kCommandLimit, kTooLong);
    }
  } catch (const platform::TimeLimitExceeded&) {
    tooLong = true;
  }
  ticket.check();
  // A later open owns the page now: what this one met is not shown over it.
  if (generation != openGeneration_) co_return;
  // The sentence and the end of the busy state show in the same step.
  if (tooLong) {
    state_->status = kTooLong;
  } else if (refused) {
    state_->playing = false;
    state_->status = kUnavailable;
  }
  state_->busy = false;
  state_->changed();
}

Task<std::optional<std::string>> DiroNativeMediaPlayerScreen::pickMedia() {
  const std::string home = files::diroLocalHomeDirectory();
  auto picker = std::make_unique<files::DiroMediaPickerScreen>(home, files::diroDefaultMediaPath(), home,
                                                               files::loadDiroDirectory);
  ui::RouteResult chosen = ui::Navigator::of(*this).push(
      std::make_shared<ui::PageRoute>(std::move(picker), ui::RouteSettings{"media-picker"}));
  co_return co_await chosen.as<std::string>();
}

// choosing_ stays set from before the surface is hidden until the chosen file has been opened.
// During that time runCommand() refuses commands and syncRingPressVisibility() keeps the surface
// hidden, so it cannot cover the picker.
Task<void> DiroNativeMediaPlayerScreen::chooseMedia() {
  if (choosing_ || state_->busy) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  choosing_ = true;
  refresh();
  engine::EncodableMap hidden;
  hidden.set("visible", false);
  Task<void> hiding = ignoringFailure(surface_.invoke("nativeSurfaceSetVisible", std::move(hidden)));
  co_await std::move(hiding);
  ticket.check();
  Task<std::optional<std::string>> picking = pickMedia();
  std::optional<std::string> chosen = co_await std::move(picking);
  ticket.check();
  if (chosen) {
    // The picker lay on top of this page, so visibility is worked out afresh here; openPath()
    // returns without doing anything while the page does not count as shown.
    updateVisibility();
    Task<void> opening = openPath(*chosen);
    co_await std::move(opening);
    ticket.check();
  }
  // The flag must be cleared before the sync, which would otherwise send "visible" as false once
  // more. Without a chosen file the previous path_ stays.
  choosing_ = false;
  syncRingPressVisibility();
  refresh();
}

// --- Controls -------------------------------------------------------------------------------

void DiroNativeMediaPlayerScreen::playPause() {
  if (streamMode()) {
    lifetime_.spawn(stream_->toggleStream(), "Play or pause a recording");
  } else if (fileAudioMode()) {
    // Reading *path_ is valid because file audio mode requires a path.
    lifetime_.spawn(file_->toggleFile([this] { return openPath(*path_); }), "Play or pause audio");
  } else {
    lifetime_.spawn(runCommand("mediaToggle", state_->playing ? "Pausing playback…" : "Starting playback…"),
                    "Play or pause media");
  }
}

void DiroNativeMediaPlayerScreen::stop() {
  if (streamMode()) {
    platform::spawn(stream_->stopStream(), "Stopping a recording");
  } else if (fileAudioMode()) {
    platform::spawn(file_->stopFile(), "Stopping audio");
  } else {
    lifetime_.spawn(runCommand("mediaStop", "Stopping playback…"), "Stopping media");
  }
}

// The audio player is given a target, the runner a distance: at second 50, seekFile() gets 65,
// while "mediaSeek" gets 15 without "absolute".
void DiroNativeMediaPlayerScreen::forward() {
  if (fileAudioMode()) {
    lifetime_.spawn(file_->seekFile(state_->position + 15), "Moving audio on");
    return;
  }
  engine::EncodableMap seconds;
  seconds.set("seconds", 15);
  lifetime_.spawn(invokeUnawaited("mediaSeek", std::move(seconds)), "Moving media on");
}

// The runner is sent a seek for each move, but an audio file is moved once, on release. Dragging
// from 10 to 42 therefore ends in a single seekFile(42). With no known duration there is no range
// to seek in, so the move is ignored.
void DiroNativeMediaPlayerScreen::sliderMoved(double value) {
  if (state_->duration <= 0 || state_->busy) return;
  draggingSlider_ = true;
  state_->position = value;
  if (!fileAudioMode()) {
    engine::EncodableMap seek;
    seek.set("seconds", value);
    seek.set("absolute", true);
    lifetime_.spawn(invokeUnawaited("mediaSeek", std::move(seek)), "Moving media");
  }
  state_->changed();
}

void DiroNativeMediaPlayerScreen::sliderReleased() {
  if (!draggingSlider_) return;
  draggingSlider_ = false;
  if (fileAudioMode() && state_->duration > 0 && !state_->busy) {
    lifetime_.spawn(file_->seekFile(state_->position), "Moving audio");
  }
}

// --- Visibility, lifecycle, account and events ----------------------------------------------

void DiroNativeMediaPlayerScreen::followScope() {
  page_services::DiroRingPressScope* scope = page_services::DiroRingPressScope::maybeOf(*this);
  if (scope != scope_) {
    scope_ = scope;
    scopeSubscription_ = scope ? scope->listen([this] { updateVisibility(); }) : platform::Subscription();
  }
  updateVisibility();
  // The presentation and the appearance above may differ in the new place.
  refresh();
}

page_services::DiroRingPressBinding* DiroNativeMediaPlayerScreen::liveBinding() const {
  // The tab host (and its binding) may go before a page that is taken apart after it.
  return binding_ && bindingTicket_ && bindingTicket_->holds() ? binding_ : nullptr;
}

// Playback is stopped only on the step from visible to hidden, so repeated calls from the map,
// scope and anchoring handlers do no harm. Becoming visible again does not restart anything.
void DiroNativeMediaPlayerScreen::updateVisibility() {
  ui::Route* route = ui::Route::maybeOf(*this);
  const bool routeCurrent = !route || route->isCurrent();
  // A page not yet realized cannot be mapped, so it counts as visible; once realized, it must also
  // be mapped.
  const bool visible = routeCurrent && (!scope_ || scope_->visible()) && (!get_realized() || get_mapped());
  const bool wasVisible = state_->visible;
  state_->visible = visible;
  page_services::DiroRingPressBinding* binding = scope_ ? scope_->binding() : nullptr;
  // When the binding changes, the old one is told that this page's surface is inactive before it
  // is let go, and the new one's ticket is kept so that liveBinding() can tell when it dies.
  if (binding != liveBinding()) {
    if (page_services::DiroRingPressBinding* before = liveBinding()) before->setNativeSurfaceActive(this, false);
    binding_ = binding;
    bindingTicket_.reset();
    if (binding_) bindingTicket_ = binding_->ticket();
  }
  if (binding_) binding_->setNativeSurfaceActive(this, visible && nativeVideoMode());
  if (!visible && wasVisible) {
    ++openGeneration_;
    if (streamMode()) {
      platform::spawn(stream_->stopStream(), "Stopping a recording");
    } else if (fileAudioMode()) {
      platform::spawn(file_->stopFile(), "Stopping audio");
    } else {
      sendQuietly("mediaStop");
      // An open that was still waiting has lost its generation: the page comes back usable.
      state_->busy = false;
      state_->playing = false;
    }
  }
  platform::ValueNotifier<bool>* host = scope_ ? scope_->covered() : nullptr;
  if (host != hostVisibility_) {
    hostVisibility_ = host;
    hostVisibilitySubscription_ = host ? host->listen([this] { syncRingPressVisibility(); }) : platform::Subscription();
  }
  syncRingPressVisibility();
  if (visible != wasVisible) state_->changed();
}

void DiroNativeMediaPlayerScreen::syncRingPressVisibility() {
  if (!nativeVideoMode()) return;
  engine::EncodableMap visible;
  // All three conditions must hold. If the page is visible and nothing is being chosen, but the
  // host's notifier reads true, the runner is sent false.
  visible.set("visible", state_->visible && !choosing_ && !(hostVisibility_ && hostVisibility_->value()));
  sendQuietly("nativeSurfaceSetVisible", std::move(visible));
}

void DiroNativeMediaPlayerScreen::lifecycleChanged(ui::AppLifecycleState lifecycle) {
  // Every state other than resumed counts as background. Moving between two such states changes
  // nothing, so playback is stopped once. Returning to the foreground redraws the page but does
  // not resume playback.
  const bool foreground = lifecycle == ui::AppLifecycleState::resumed;
  if (foreground == state_->foreground) return;
  state_->foreground = foreground;
  if (foreground) {
    state_->changed();
    return;
  }
  ++openGeneration_;
  if (streamMode()) {
    platform::spawn(stream_->stopStream(), "Stopping a recording");
  } else if (fileAudioMode()) {
    platform::spawn(file_->stopFile(), "Stopping audio");
  } else {
    sendQuietly("mediaStop");
    state_->busy = false;
    state_->playing = false;
  }
  state_->changed();
}

// A notification that leaves the uid unchanged is ignored. Otherwise all three back ends are told
// to stop, whatever the present mode.
void DiroNativeMediaPlayerScreen::accountChanged() {
  if (state_->accountCurrent()) return;
  ++openGeneration_;
  platform::spawn(file_->stopFile(), "Stopping audio");
  platform::spawn(stream_->stopStream(), "Stopping a recording");
  sendQuietly("mediaStop");
  state_->status = kAccountChanged;
  state_->changed();
}

void DiroNativeMediaPlayerScreen::receive(const devices::DiroNativeAppsState& event) {
  if (!state_->shown() || !state_->accountCurrent() || !nativeVideoMode() || event.kind != "media") return;
  if (event.value == "position") {
    // A position that cannot be parsed is dropped, and the last known position and duration stay.
    const std::optional<NativeMediaPosition> at = nativeMediaPosition(event.detail.value_or(""));
    if (!at) return;
    state_->duration = at->length;
    state_->position = at->position;
    state_->changed();
    return;
  }
  // The sentence is the event's detail, else its value, else the present status. A value "error"
  // with detail "Cannot decode" shows the detail and ends playing; a value "buffering" without
  // detail shows "buffering" and leaves playing as it was.
  const std::string status = event.detail.value_or(event.value.value_or(state_->status));
  bool playing = state_->playing;
  const std::string value = event.value.value_or("");
  if (value == "playing") playing = true;
  if (value == "paused" || value == "stopped" || value == "ended" || value == "error") playing = false;
  if (status == state_->status && playing == state_->playing) return;
  state_->status = status;
  state_->playing = playing;
  state_->changed();
}

}  // namespace diro::media
