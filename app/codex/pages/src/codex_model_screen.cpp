/*
 * Shows one 3D artifact by keeping a native view in step with the place and the visibility of the
 * page's viewport. Changes of layout, route, window or app state lead to sync(), which first has
 * resolve() find the model file, then sends "open" or "resize", and then "visibility". Each
 * opening runs under an owner number from the channel, and answers that come back for an earlier
 * owner are passed over. The viewer reports through stateReported(); a failure puts a message in
 * place of the viewport, and retry() starts again under a new owner. Callbacks and tasks that run
 * later check the lifetime or the window first, as the page may have gone.
 */
#include <diro/codex/pages/codex_model_screen.h>

#include <diro/codex/codex_model_cache.h>
#include <diro/codex/codex_theme.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/own_look.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/route.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace diro::codex {
namespace {

using engine::EncodableMap;

constexpr ui::Argb kAwakeGround = 0xFF0C1715;
constexpr ui::Argb kDreamGround = 0xFF090D1A;
constexpr ui::Argb kInk = 0xFFF2F5FF;
constexpr double kMinViewport = 200;
// A zoom that differs from the last one sent by no more than this, 0.2 percent, is held back.
constexpr double kZoomJitter = 0.002;
// The least and the greatest factor of one zoom message. They are reciprocals (1 / 0.8 = 1.25), so
// the largest step in and the largest step out cancel each other.
constexpr double kMinZoomStep = 0.8;
constexpr double kMaxZoomStep = 1.25;
// Two taps count as a double tap within this time and distance.
constexpr std::uint32_t kDoubleTapMs = 300;
constexpr double kDoubleTapSlop = 24;
// A finger that moved this far is dragging, not tapping.
constexpr double kTapSlop = 8;

// Sends one call whose answer nobody needs (a gesture, the closing messages): a failure is
// ignored, and the call goes on after the page is gone.
platform::Task<void> sendIgnoringAnswer(std::string method, std::int64_t owner, EncodableMap arguments) {
  auto call = DiroCodexModelChannel::instance().call(std::move(method), owner, std::move(arguments));
  co_await std::move(call);
}

// Hides the view when it was opened, then gives the owner up. A refused "visibility" skips
// the "close". Needs nothing of the page, which may be gone by now.
platform::Task<void> closeView(std::int64_t owner, bool opened) {
  DiroCodexModelChannel& channel = DiroCodexModelChannel::instance();
  // A view that was never opened has nothing to hide and goes straight to "close".
  if (opened) {
    EncodableMap hidden{{"visible", false}};
    auto hiding = channel.call("visibility", owner, std::move(hidden));
    const DiroCodexModelReply reply = co_await std::move(hiding);
    if (reply.kind != DiroCodexModelReply::Kind::success) co_return;
  }
  auto closing = channel.call("close", owner);
  co_await std::move(closing);
}

std::string labelLook(ui::Argb colour, double size) {
  char look[160];
  // %g writes 16 as "16", without trailing zeros, and the size argument keeps a long text within
  // the buffer.
  std::snprintf(look, sizeof look, "color: %s; font-size: %gpx;", ui::cssColor(colour).c_str(), size);
  return look;
}

}  // namespace

// Shared by the screens that are given no cache of their own; made at the first call and kept
// until the program ends.
DiroCodexModelCache& diroCodexSharedModelCache() {
  static DiroCodexModelCache cache;
  return cache;
}

// The length is tested first, so an overlong address is turned down without being examined
// further.
bool DiroCodexModelScreen::validModelUrl(const std::string& url) {
  return url.size() <= DiroCodexModelCache::kMaxUrlLength && DiroCodexModelCache::isTrustedModelUrl(url);
}

// valid_ is worked out from url_, not from the parameter, which has been moved from by then; url_
// therefore has to stay declared before valid_. A cache or clock passed in is held by the caller
// and has to outlive the screen.
DiroCodexModelScreen::DiroCodexModelScreen(std::string url, std::string title,
                                           DiroCodexModelScreenDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      url_(std::move(url)),
      title_(std::move(title)),
      valid_(validModelUrl(url_)),
      cache_(dependencies.cache ? *dependencies.cache : diroCodexSharedModelCache()),
      clock_(dependencies.clock ? *dependencies.clock : platform::systemClock()) {
  ui::setKey(*this, "artifact-model-screen");
  // The owner exists before the first sync(), and its listener is in place before an "open" can
  // cause a report.
  takeOwner(channel_.newOwner());
  // A state not yet known counts as resumed; otherwise the model would stay hidden until the first
  // change of state.
  resumed_ = !lifecycle_.state() || *lifecycle_.state() == ui::AppLifecycleState::resumed;
  // Goes to runSync() directly and not through schedule(), so hiding the view does not have to
  // wait for a frame.
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    resumed_ = state == ui::AppLifecycleState::resumed;
    runSync();
  });
  reduceMotion_ = ui::animationsDisabled();
  motionSetting_ = ui::listenToAnimationsDisabled([this](bool) { surroundingsChanged(); });
  anchoring_ = ui::onAnchored(
      *this,
      [this](Gtk::Window& window) {
        // The page may be anchored again after it left a window. The widgets are then kept, while
        // the subscriptions below are made anew for the place it is in now.
        if (!themed_) build();
        // The colours follow the appearance while the screen is open.
        page_services::DiroAppearanceController* appearance = page_services::DiroAppearanceScope::maybeOf(*this);
        appearanceChanges_ = appearance ? appearance->listen([this] { paint(); }) : platform::Subscription();
        paint();
        // Dropped first, so the handler of a former window does not go on beside the new one.
        windowResized_.disconnect();
        windowWidth_ = window.get_allocated_width();
        windowHeight_ = window.get_allocated_height();
        windowResized_ = window.signal_size_allocate().connect([this, &window](Gtk::Allocation&) {
          // GTK also sends this signal when the size is unchanged; passing those on would send the
          // viewer a needless "resize" for each.
          if (window.get_allocated_width() == windowWidth_ && window.get_allocated_height() == windowHeight_) return;
          windowWidth_ = window.get_allocated_width();
          windowHeight_ = window.get_allocated_height();
          metricsChanged();
        });
        ui::MediaQuery* media = ui::MediaQuery::maybeOf(*this);
        mediaChanges_ = media ? media->listen([this] { metricsChanged(); }) : platform::Subscription();
        surroundingsChanged();
      },
      [this] {
        // The handler holds the window by reference, so it has to go as soon as the page leaves
        // that window.
        windowResized_.disconnect();
        mediaChanges_ = platform::Subscription();
        surroundingsChanged();
      });
  mapped_ = signal_map().connect([this] { surroundingsChanged(); });
  unmapped_ = signal_unmap().connect([this] { surroundingsChanged(); });
  show();
}

// The lifetime ends first, so tasks and callbacks still waiting find their ticket void. The timers
// and signals that point at the page follow, and the owner is forgotten before the closing
// messages go out, so no report reaches a page half gone.
DiroCodexModelScreen::~DiroCodexModelScreen() {
  lifetime_.end();
  frameStep_.cancel();
  surroundingsStep_.cancel();
  readiness_.cancel();
  spinTimer_.cancel();
  mapped_.disconnect();
  unmapped_.disconnect();
  windowResized_.disconnect();
  viewportMoved_.disconnect();
  channel_.forgetOwner(owner_);
  closeNative();
}

// ---------------------------------------------------------------------------------------------
// What the page shows.

void DiroCodexModelScreen::build() {
  // Runs once, at the first anchoring, because the theme is taken from the widgets above the page.
  themed_ = Gtk::make_managed<ui::SubtreeTheme>();
  themed_->setTheme(std::make_shared<const ui::ThemeData>(diroCodexTheme(ui::Theme::of(*this), true)));
  background_ = Gtk::make_managed<ui::ColoredBox>(kDreamGround);
  column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  titleLabel_ = Gtk::make_managed<Gtk::Label>(title_);
  ui::setKey(*titleLabel_, "artifact-model-title");
  titleLabel_->set_xalign(0);
  titleLabel_->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLabel_->set_single_line_mode(true);
  titleLabel_->set_tooltip_text(title_);
  ui::applyTextStyle(*titleLabel_, {.size = 22, .height = 1.2, .letterSpacing = -0.32});
  reset_ = &dashboard::diroIconButton("zoom-fit-best-symbolic", "Reset model view", "artifact-model-reset");
  reset_->signal_clicked().connect(sound::DiroOsSoundControls::press(*reset_, [this] { send("reset"); }));
  rotate_ = &dashboard::diroIconButton("object-rotate-right-symbolic", "Rotate for 10 seconds", "artifact-model-rotate");
  rotate_->signal_clicked().connect(sound::DiroOsSoundControls::press(*rotate_, [this] { rotateBriefly(); }));
  // The bar gives its title its foreground as the title's own look; the label's size and
  // tracking stay on the label inside.
  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  title->pack_start(*titleLabel_, Gtk::PACK_EXPAND_WIDGET);
  bar_ = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
      .title = title,
      .actions = {reset_, rotate_},
      .toolbarHeight = 48,
      .backgroundColor = kDreamGround,
      .foregroundColor = kInk});
  column_->pack_start(*bar_, Gtk::PACK_SHRINK);

  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The viewport: the whole area takes the gestures, even where nothing is drawn; the native
  // view covers it once shown.
  viewport_ = Gtk::make_managed<Gtk::EventBox>();
  ui::setKey(*viewport_, "artifact-model-viewport");
  viewport_->set_vexpand(true);
  viewport_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                        Gdk::TOUCH_MASK | Gdk::TOUCHPAD_GESTURE_MASK);
  // Fills the viewport, and its allocation is the rectangle that viewportRect() gives to the
  // native view.
  measured_ = Gtk::make_managed<ui::ColoredBox>(kDreamGround);
  ui::setKey(*measured_, "artifact-model-viewport-box");
  viewportText_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*viewportText_, "artifact-model-viewport-text");
  viewportText_->set_line_wrap(true);
  viewportText_->set_justify(Gtk::JUSTIFY_CENTER);
  viewportText_->set_halign(Gtk::ALIGN_CENTER);
  viewportText_->set_valign(Gtk::ALIGN_CENTER);
  viewportText_->set_margin_start(24);
  viewportText_->set_margin_end(24);
  measured_->add(*viewportText_);
  viewport_->add(*measured_);
  body_->pack_start(*viewport_, Gtk::PACK_EXPAND_WIDGET);
  pointerEvents_ = ui::listenToPointers(*viewport_, [this](const ui::PointerEvent& event) { pointerEvent(event); });
  // A touchpad pinch comes as one event of its own and not as two pointers, so it needs this
  // second way in. The false puts the handler before GTK's default one.
  viewport_->signal_event().connect([this](GdkEvent* event) { return touchpadPinch(event); }, false);
  // Layout can move the area many times before a frame; schedule() gathers these into one sync().
  viewportMoved_ = measured_->signal_size_allocate().connect([this](Gtk::Allocation&) { schedule(); });

  // The message in place of the viewport: the failure (with Retry) or the refused address.
  message_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  message_->set_valign(Gtk::ALIGN_CENTER);
  message_->set_vexpand(true);
  messageText_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*messageText_, "artifact-model-message");
  messageText_->set_line_wrap(true);
  messageText_->set_justify(Gtk::JUSTIFY_CENTER);
  messageText_->set_margin_start(24);
  messageText_->set_margin_end(24);
  message_->pack_start(*messageText_, Gtk::PACK_SHRINK);
  retry_ = Gtk::make_managed<Gtk::Button>("Retry");
  ui::setKey(*retry_, "artifact-model-retry");
  retry_->set_image(*Gtk::make_managed<Gtk::Image>("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON));
  retry_->set_always_show_image(true);
  retry_->get_style_context()->add_class("diro-filled");
  retry_->set_halign(Gtk::ALIGN_CENTER);
  retry_->set_margin_top(16);
  retry_->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry_, [this] { retry(); }));
  message_->pack_start(*retry_, Gtk::PACK_SHRINK);
  body_->pack_start(*message_, Gtk::PACK_EXPAND_WIDGET);

  column_->pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
  background_->add(*column_);
  themed_->add(*background_);
  pack_start(*themed_, Gtk::PACK_EXPAND_WIDGET);
  themed_->show_all();
  // What rebuild() shows or hides keeps its state when a container shows all its children.
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{viewport_, viewportText_, message_, retry_}) {
    part->set_no_show_all(true);
  }
  paint();
  rebuild();
}

void DiroCodexModelScreen::paint() {
  // Colours have no widgets to go on until build() has run.
  if (!themed_) return;
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const ui::Argb ground = dashboard::diroCommunityBackground(*this, awake ? kAwakeGround : kDreamGround);
  const ui::Argb topbar = dashboard::diroCommunityTopbar(*this, awake ? kAwakeGround : kDreamGround);
  const ui::Argb headerInk = dashboard::diroCommunityHeaderInk(*this, kInk);
  const ui::Argb ink = dashboard::diroCommunityInk(*this, kInk);
  background_->setDecoration({.color = ground});
  measured_->setDecoration({.color = ground});
  bar_->setColours(topbar, headerInk);
  ui::setOwnLook(*titleLabel_, "color: " + ui::cssColor(headerInk) + ";");
  ui::setOwnLook(*viewportText_, labelLook(ink, 16));
  ui::setOwnLook(*messageText_, labelLook(ink, 16));
}

// Carries the flags and status_ over to the widgets and sends nothing to the viewer. It has to
// follow a change of status_, failed_, opened_, spinning_ or reduceMotion_ for the change to be
// seen.
void DiroCodexModelScreen::rebuild() {
  if (!themed_) return;
  const ui::Route* route = ui::Route::maybeOf(*this);
  routeCurrent_ = route == nullptr || route->isCurrent();
  const ui::MediaQueryData media = ui::MediaQuery::of(*this);
  // The insets go on the body, which holds the measured area, so the native view keeps clear of
  // them too.
  body_->set_margin_start(static_cast<int>(media.padding.left));
  body_->set_margin_end(static_cast<int>(media.padding.right));
  body_->set_margin_bottom(static_cast<int>(media.padding.bottom));

  // Three cases: a good address shows the viewport; after a failure it shows the message with
  // Retry; a refused address shows kUnsupported without Retry, as trying again could not help.
  const bool showViewport = valid_ && !failed_;
  viewport_->set_visible(showViewport);
  message_->set_visible(!showViewport);
  viewportText_->set_text(status_);
  // The text lies over the viewport until "ready" empties status_.
  viewportText_->set_visible(!status_.empty());
  messageText_->set_text(valid_ ? status_ : kUnsupported);
  retry_->set_visible(valid_ && failed_);

  reset_->set_sensitive(opened_);
  rotate_->set_sensitive(opened_ && !reduceMotion_);
  const char* rotation = spinning_ ? "Rotation stops automatically" : "Rotate for 10 seconds";
  rotate_->set_tooltip_text(rotation);
  // The button shows just an icon, so a screen reader depends on this name; it changes together
  // with the tooltip.
  if (auto accessible = rotate_->get_accessible()) accessible->set_name(rotation);
  rotate_->set_image_from_icon_name(spinning_ ? "media-playback-pause-symbolic" : "object-rotate-right-symbolic",
                                    Gtk::ICON_SIZE_BUTTON);
}

// A page can be alive and yet in no window, for instance while it is moved; it then has no place
// to give the viewer.
bool DiroCodexModelScreen::mounted() const { return !lifetime_.ended() && ui::anchoringWindow(*this) != nullptr; }

// Gives the area in the coordinates of the window, not of the page. There is no answer while the
// area is unmapped, since its last allocation would then say nothing about what is on screen.
std::optional<DiroCodexViewportRect> DiroCodexModelScreen::viewportRect() {
  if (!measured_ || !measured_->get_mapped()) return std::nullopt;
  Gtk::Window* window = ui::anchoringWindow(*this);
  int x = 0, y = 0;
  if (!window || !measured_->translate_coordinates(*window, 0, 0, x, y)) return std::nullopt;
  return DiroCodexViewportRect{static_cast<double>(x), static_cast<double>(y),
                               static_cast<double>(measured_->get_allocated_width()),
                               static_cast<double>(measured_->get_allocated_height())};
}

// ---------------------------------------------------------------------------------------------
// Keeping the native view in step.

void DiroCodexModelScreen::surroundingsChanged() {
  // Maps, unmaps and moves arrive while GTK lays out or moves the tree: look right after.
  surroundingsStep_.cancel();
  // The earlier request is cancelled, so a run of signals ends in a single look at the final
  // state.
  surroundingsStep_ = ui::scheduleMicrotask([this, ticket = lifetime_.ticket()] {
    if (!ticket.holds()) return;
    readSurroundings();
    // Hiding needs no layout: it goes out at once, before a page shown in its place opens
    // (the runner refuses an open while another owner's view is visible).
    if (opened_ && !shouldShow()) {
      runSync();
    } else {
      schedule();
    }
  });
}

void DiroCodexModelScreen::readSurroundings() {
  tickerEnabled_ = get_mapped();
  const ui::Route* route = ui::Route::maybeOf(*this);
  routeCurrent_ = route == nullptr || route->isCurrent();
  reduceMotion_ = ui::animationsDisabled();
  // Comes before rebuild(), so the button already shows the rotation as stopped.
  if (reduceMotion_ && spinning_) stopRotation();
  rebuild();
}

// An empty lastRect_ differs from every rectangle, so the next sync() sends a "resize" even when
// the numbers are the same as before.
void DiroCodexModelScreen::metricsChanged() {
  lastRect_.reset();
  schedule();
}

// Puts sync() off until after the next frame, when the layout has settled. Requests in the
// meantime fall together: ten allocations before a frame give one sync().
void DiroCodexModelScreen::schedule() {
  if (scheduled_ || !mounted()) return;
  scheduled_ = true;
  frameStep_ = ui::addPostFrameCallback(*this, [this, ticket = lifetime_.ticket()] {
    if (!ticket.holds()) return;
    // Cleared before the sync, so a change that comes up during it can ask for another frame.
    scheduled_ = false;
    if (mounted()) runSync();
  });
  // Without a change on the page GTK might draw no frame, and the callback would not run.
  queue_draw();
}

void DiroCodexModelScreen::runSync() { lifetime_.spawn(sync(), "Showing the 3D artifact"); }

// Brings the native view to the present rectangle and visibility. Every wait can see the page go,
// fail or take another owner, so the state is tested again after each. One run at a time talks to
// the viewer; a run that comes in between sets resyncWanted_ and leaves.
platform::Task<void> DiroCodexModelScreen::sync() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (failed_ || !mounted() || !valid_) co_return;
  std::int64_t owner = owner_;
  // Nothing to show and nothing to hide: a page that was never visible does not even fetch its
  // model.
  if (!shouldShow() && !opened_) co_return;
  auto resolving = resolve();
  co_await std::move(resolving);
  if (!ticket.holds()) co_return;
  // modelPath_ is still empty when another run is fetching it, as resolve() then returns at once;
  // that other run carries on from here when the file is there.
  if (owner != owner_ || failed_ || !mounted() || !modelPath_ || (!shouldShow() && !opened_)) co_return;
  if (syncing_) {
    resyncWanted_ = true;
    co_return;
  }
  std::optional<DiroCodexViewportRect> rect = viewportRect();
  // A page that is not shown keeps no layout of its own; hiding its view needs none.
  if (!rect && opened_ && !shouldShow()) rect = lastRect_;
  // An area of 360 by 180 sends nothing at all, as both sides need 200; the allocation that makes
  // it larger schedules the next attempt.
  if (!rect || rect->width < kMinViewport || rect->height < kMinViewport) co_return;

  // The runner keeps one view: when another owner opened it since, this page's owner counts
  // for nothing there, so a page that is to be seen again opens anew under a new owner.
  if (opened_ && shouldShow() && channel_.viewOwner() != owner_) {
    cancelReadiness();
    // Example: this page opened as owner 3 and another page then as 4. viewOwner() is 4, so this
    // page takes a fresh number, and the cleared flags below make the next step an "open" instead
    // of a "resize".
    takeOwner(channel_.newOwner());
    owner = owner_;
    opened_ = closed_ = ready_ = false;
    lastRect_.reset();
    lastVisibility_.reset();
  }

  // There is no wait between the test of syncing_ above and this line, so two runs cannot both get
  // here.
  syncing_ = true;
  // Used in place of an early return, so that syncing_ is cleared and a wanted resync is honoured
  // below; a return from the middle would block all later runs.
  bool going = true;
  if (!opened_ || rect != lastRect_) {
    const bool opening = !opened_;
    EncodableMap arguments;
    // The file goes along with "open" only; a "resize" has the rectangle alone.
    if (opening) arguments.set("path", *modelPath_);
    arguments.set("x", rect->x);
    arguments.set("y", rect->y);
    arguments.set("width", rect->width);
    arguments.set("height", rect->height);
    auto call = channel_.call(opening ? "open" : "resize", owner, std::move(arguments));
    const DiroCodexModelReply reply = co_await std::move(call);
    // A page disposed meanwhile has sent "close" already.
    if (!ticket.holds()) co_return;
    // A retry() took a new owner during the wait, so this answer says nothing about the present
    // attempt.
    if (owner != owner_) {
      going = false;
    } else if (failed_ || !mounted()) {
      // The viewer may just have opened a view that no one will see, so it is given up again.
      closeNative();
      going = false;
    } else if (!accepted(reply, owner)) {
      going = false;
    } else {
      opened_ = true;
      lastRect_ = rect;
      // The "ready" report can come in before the answer to "open"; there is nothing left to wait
      // for then.
      if (opening && !ready_) startReadiness(owner);
      rebuild();
    }
  }
  if (going) {
    // Read after the wait above, because the page may have been covered or uncovered while "open"
    // was under way.
    const bool visible = shouldShow();
    // After a new owner lastVisibility_ is empty, which differs from false as well as from true,
    // so the first state is sent either way.
    if (lastVisibility_ != visible) {
      EncodableMap arguments{{"visible", visible}};
      auto call = channel_.call("visibility", owner, std::move(arguments));
      const DiroCodexModelReply reply = co_await std::move(call);
      if (!ticket.holds()) co_return;
      // Kept only when the viewer took it under the present owner; otherwise the next sync() would
      // believe it had been sent.
      if (accepted(reply, owner) && owner == owner_ && !failed_) lastVisibility_ = visible;
    }
  }
  syncing_ = false;
  // Catches up with the changes that came in while this run held syncing_.
  if (resyncWanted_) {
    resyncWanted_ = false;
    if (mounted() && !failed_) schedule();
  }
}

// Tells whether the call went through, and fails the page if not. A refusal meant for an earlier
// owner gives false but leaves the page as it is.
bool DiroCodexModelScreen::accepted(const DiroCodexModelReply& reply, std::int64_t owner) {
  switch (reply.kind) {
    case DiroCodexModelReply::Kind::success:
      return true;
    case DiroCodexModelReply::Kind::noHandler:
      if (owner == owner_ && mounted()) fail(kNoViewer);
      return false;
    case DiroCodexModelReply::Kind::error:
      if (owner == owner_ && mounted()) {
        diroCodexModelLogCode(reply.code, false);
        fail(kOpenFailed);
      }
      return false;
  }
  return false;
}

platform::Task<void> DiroCodexModelScreen::resolve() {
  // Does nothing while a fetch is running or once the file is known, so each sync() may call it.
  if (resolving_ || modelPath_ || !valid_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  resolving_ = true;
  std::optional<std::string> path;
  try {
    auto resolving = cache_.resolve(url_);
    path = co_await std::move(resolving);
  } catch (const std::exception&) {
    // Every reason reads the same to the user.
  }
  if (!ticket.holds()) co_return;
  // Cleared before the test of the window: a page out of its window drops this result, but can
  // fetch again when it comes back.
  resolving_ = false;
  if (!mounted()) co_return;
  if (path) {
    modelPath_ = std::move(path);
    // The label takes up this text at the next rebuild().
    status_ = kOpening;
  } else {
    // Set here without fail(), as no view has been opened under this owner that would need
    // closing.
    failed_ = true;
    status_ = kPrepareFailed;
    rebuild();
  }
}

// The first failure stands; later ones leave its message alone.
void DiroCodexModelScreen::fail(const std::string& message) {
  if (failed_ || !mounted()) return;
  cancelReadiness();
  spinTimer_.cancel();
  spinning_ = false;
  failed_ = true;
  // Cleared before closeNative(), which therefore sends "close" without hiding the view first;
  // from here on send() holds gestures back as well.
  opened_ = false;
  status_ = message;
  rebuild();
  closeNative();
}

void DiroCodexModelScreen::closeNative() {
  cancelReadiness();
  // A refused address never talks to the runner, not even to close.
  if (closed_ || !valid_) return;
  // One "close" per owner, however many ways lead here. The flag is cleared where a new owner is
  // taken.
  closed_ = true;
  // Spawned apart from lifetime_, because the destructor calls this after the lifetime has ended;
  // closeView() gets its values as copies and needs nothing of the page.
  platform::spawn(closeView(owner_, opened_), "Closing the native 3D view");
}

void DiroCodexModelScreen::startReadiness(std::int64_t owner) {
  readiness_ = clock_.startTimer(kReadinessWait, [this, owner] {
    // The wait belongs to one owner: if a retry() has replaced it, the time that ran out says
    // nothing about the new attempt.
    if (!mounted() || failed_ || ready_ || owner != owner_) return;
    diroCodexModelLogCode("error:readiness-timeout", true);
    fail(kViewFailed);
  });
}

void DiroCodexModelScreen::send(const std::string& method, EncodableMap arguments) {
  // Before "open" has been accepted there is no view to move, so the gesture is dropped and not
  // kept for later.
  if (!opened_ || lifetime_.ended()) return;
  platform::spawn(sendIgnoringAnswer(method, owner_, std::move(arguments)), "Moving the 3D artifact");
}

// Moves the listener to the new number, 0 meaning that there was none before. It does not close
// the old owner's view.
void DiroCodexModelScreen::takeOwner(std::int64_t owner) {
  if (owner_) channel_.forgetOwner(owner_);
  owner_ = owner;
  channel_.listenToOwner(owner_, [this](const std::string& state) { stateReported(state); });
}

// States other than "ready" and those beginning with "error:" are ignored, as are reports after a
// failure.
void DiroCodexModelScreen::stateReported(const std::string& state) {
  if (!mounted() || failed_) return;
  if (state == "ready") {
    ready_ = true;
    cancelReadiness();
    status_.clear();
    rebuild();
  } else if (state.starts_with("error:")) {
    diroCodexModelLogCode(state, true);
    fail(kViewFailed);
  }
}

// ---------------------------------------------------------------------------------------------
// Gestures and the controls.

void DiroCodexModelScreen::pointerEvent(const ui::PointerEvent& event) {
  switch (event.kind) {
    case ui::PointerKind::down: {
      pointers_[event.pointer] = {event.x, event.y};
      if (pointers_.size() == 1) {
        moved_ = false;
        const bool again = lastTapTime_ && event.time - *lastTapTime_ <= kDoubleTapMs &&
                           std::hypot(event.x - lastTapAt_.x, event.y - lastTapAt_.y) <= kDoubleTapSlop;
        if (again) {
          lastTapTime_.reset();
          send("reset");
        }
      } else {
        // A second finger rules out a tap for all of them: moved_ stays set until a finger comes
        // down alone again.
        moved_ = true;
        lastTapTime_.reset();
      }
      // Two fingers now down start a pinch from their present distance.
      scaleStart();
      break;
    }
    case ui::PointerKind::move: {
      auto found = pointers_.find(event.pointer);
      // The press of this pointer was not seen here, so there is no earlier place to measure from.
      if (found == pointers_.end()) break;
      const Pointer before = found->second;
      found->second = {event.x, event.y};
      if (std::hypot(event.x - before.x, event.y - before.y) > 0 && !moved_) {
        moved_ = true;
      }
      // Stands after the place is stored, so a finger already moving when the view opens drags
      // from where it is and does not make the model jump.
      if (!opened_ || lifetime_.ended()) break;
      if (pointers_.size() == 1) {
        const double dx = event.x - before.x, dy = event.y - before.y;
        // Sends the way since the last event, not since the press: from (100, 50) to (104, 47)
        // gives dx 4 and dy -3.
        if (dx != 0 || dy != 0) send("drag", EncodableMap{{"dx", dx}, {"dy", dy}});
      } else if (pinchStart_ > 0) {
        auto first = pointers_.begin();
        auto second = std::next(first);
        // The distance against that at the start of the pinch: 100 apart at first and 120 now
        // gives 1.2. With three fingers down, the first two in pointers_ count.
        scaleUpdate(std::hypot(first->second.x - second->second.x, first->second.y - second->second.y) / pinchStart_);
      }
      break;
    }
    case ui::PointerKind::up:
    case ui::PointerKind::cancel: {
      auto found = pointers_.find(event.pointer);
      if (found == pointers_.end()) break;
      // A finger may lift away from where it last moved.
      if (event.kind == ui::PointerKind::up && pointers_.size() == 1 && opened_ && !lifetime_.ended()) {
        const double dx = event.x - found->second.x, dy = event.y - found->second.y;
        if (dx != 0 || dy != 0) send("drag", EncodableMap{{"dx", dx}, {"dy", dy}});
      }
      const bool tap = event.kind == ui::PointerKind::up && pointers_.size() == 1 && !moved_;
      if (tap && std::hypot(event.x - found->second.x, event.y - found->second.y) <= kTapSlop) {
        // Kept for the next press, which compares its time and place with these to find a double
        // tap.
        lastTapTime_ = event.time;
        lastTapAt_ = {event.x, event.y};
      }
      pointers_.erase(found);
      // With one of two fingers lifted this ends the pinch, and the finger that stays goes on as a
      // drag.
      scaleStart();
      break;
    }
    default:
      break;
  }
}

bool DiroCodexModelScreen::touchpadPinch(GdkEvent* event) {
  if (event->type != GDK_TOUCHPAD_PINCH) return false;
  const GdkEventTouchpadPinch& pinch = event->touchpad_pinch;
  if (pinch.phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN) {
    // GDK counts the scale from the start of the gesture, so the comparison starts again at 1.
    lastScale_ = 1;
  } else if (pinch.phase == GDK_TOUCHPAD_GESTURE_PHASE_UPDATE) {
    scaleUpdate(pinch.scale);
  }
  return true;
}

void DiroCodexModelScreen::scaleStart() {
  lastScale_ = 1;
  if (pointers_.size() >= 2) {
    auto first = pointers_.begin();
    auto second = std::next(first);
    pinchStart_ = std::hypot(first->second.x - second->second.x, first->second.y - second->second.y);
  } else {
    // A start of 0 turns pinching off; the test in pointerEvent() also keeps the division from
    // meeting a zero when two fingers share one point.
    pinchStart_ = 0;
  }
}

void DiroCodexModelScreen::scaleUpdate(double scale) {
  if (!opened_ || lifetime_.ended()) return;
  // The scale runs from the start of the pinch while the viewer gets steps: 1.1 and then 1.21 are
  // sent as 1.1 and 1.1.
  const double ratio = scale / lastScale_;
  if (!std::isfinite(ratio)) return;
  // lastScale_ stays as it was, so small changes add up: after 1, a scale of 1.001 is held back
  // and 1.003 is sent as 1.003.
  if (std::abs(ratio - 1) <= kZoomJitter) return;
  send("zoom", EncodableMap{{"scale", std::clamp(ratio, kMinZoomStep, kMaxZoomStep)}});
  // Takes the full scale even when the step was clamped: a jump from 1 to 2 sends 1.25, and the
  // rest is not made up later.
  lastScale_ = scale;
}

void DiroCodexModelScreen::rotateBriefly() {
  if (reduceMotion_ || lifetime_.ended() || !opened_) return;
  // A press during a rotation drops the running timer, so the full time starts again.
  spinTimer_.cancel();
  spinning_ = true;
  rebuild();
  send("spin", EncodableMap{{"enabled", true}});
  spinTimer_ = clock_.startTimer(kRotation, [this] {
    if (!mounted()) return;
    spinning_ = false;
    rebuild();
    send("spin", EncodableMap{{"enabled", false}});
  });
}

// Leaves the redrawing of the button to the caller, which runs rebuild() afterwards.
void DiroCodexModelScreen::stopRotation() {
  spinTimer_.cancel();
  spinning_ = false;
  send("spin", EncodableMap{{"enabled", false}});
}

void DiroCodexModelScreen::retry() {
  if (lifetime_.ended()) return;
  cancelReadiness();
  spinTimer_.cancel();
  // The new number sets this attempt apart: a call of the old one may still be waiting in sync(),
  // and its answer is then passed over.
  takeOwner(channel_.newOwner());
  ready_ = opened_ = spinning_ = failed_ = closed_ = false;
  lastRect_.reset();
  lastVisibility_.reset();
  // Emptied so that the model is resolved again, since the failure may have lain in the fetch or
  // in the file.
  modelPath_.reset();
  status_ = kPreparing;
  rebuild();
  schedule();
}

}  // namespace diro::codex
