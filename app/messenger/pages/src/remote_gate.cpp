/*
 * Stands in front of the messenger page until the first load of remote data succeeds, showing a
 * connecting or a retry screen meanwhile. A timer repeats the load, and each success is applied to
 * the session. load() records its progress in loading_, failed_ and loaded_, and show() picks the
 * screen from the last two. Once loaded_ is set the page stays, even when a later refresh fails.
 */
#include <diro/messenger/pages/remote_gate.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>

namespace diro::messenger {

namespace {

constexpr const char* kConnecting = "Connecting to Kaelo Online…";
constexpr const char* kRetry = "Connection unavailable. Retry";

}  // namespace

VeshRemoteGate::VeshRemoteGate(VeshSession& session, DiroSocialOperation<DiroSocialInitialData> load,
                               VeshPageBuilder builder, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), session_(session), load_(std::move(load)), builder_(std::move(builder)) {
  ui::setKey(*this, "vesh-remote-gate");
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { show(); });
  startLoad();
  timer_.start(clock, kRefreshPeriod, [this](std::int64_t) { tick(); });
}

VeshRemoteGate::~VeshRemoteGate() { timer_.cancel(); }

// A gate outside any route counts as current, so its refreshes go on.
bool VeshRemoteGate::routeIsCurrent() const {
  ui::Route* route = ui::Route::maybeOf(*this);
  return !route || route->isCurrent();
}

void VeshRemoteGate::tick() {
  // A tick is skipped while another route is on top; the next one after the return loads again.
  if (routeIsCurrent()) startLoad();
}

void VeshRemoteGate::startLoad() { lifetime_.spawn(load(), "Connecting to Kaelo Online"); }

platform::Task<void> VeshRemoteGate::load() {
  // Timer ticks and retry presses can overlap a running load; the extra call ends here.
  if (loading_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  loading_ = true;
  failed_ = false;
  showSoon_.ask();
  bool applied = false;
  try {
    // The operation is held by this frame, so it outlives a gate that goes while it waits.
    const DiroSocialOperation<DiroSocialInitialData> load = load_;
    platform::Task<DiroSocialInitialData> loading = load();
    DiroSocialInitialData data = co_await loading;
    if (!ticket.holds()) co_return;
    session_.applyRemote(data);
    // Set after applyRemote() returns, so an exception thrown there counts as a failed load too.
    applied = true;
  } catch (const std::exception&) {
    if (!ticket.holds()) co_return;
  }
  loading_ = false;
  if (applied) {
    // The first success has no page to notify, since show() builds it afterwards from the filled
    // session. Later ones tell the page, if it exists and is a VeshSessionView; otherwise the cast
    // gives null.
    const bool first = !loaded_;
    loaded_ = true;
    if (!first) {
      if (auto* view = dynamic_cast<VeshSessionView*>(page_.get())) view->sessionChanged();
    }
  } else {
    failed_ = true;
  }
  showSoon_.ask();
}

void VeshRemoteGate::show() {
  showSoon_.cancel();
  if (loaded_) {
    if (!page_) {
      // The waiting screen is destroyed before the builder runs, and page_ being set keeps the
      // builder from running twice.
      waiting_.reset();
      page_ = builder_();
      pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
      page_->show_all();
    }
    return;
  }
  Gtk::Window* window = ui::anchoringWindow(*this);
  if (!window) return;
  const bool retry = failed_;
  // The screen already shown is right, so it is kept instead of being rebuilt with its emblem
  // starting over.
  if (waiting_ && waitingShowsRetry_ == retry) return;
  if (waiting_) remove(*waiting_);
  waitingShowsRetry_ = retry;
  auto scaffold = std::make_unique<VeshRoyalScaffold>(retry ? "vesh-connection-failed" : "vesh-connecting");
  // Packed before applyTheme(), so the scaffold already has its place in the tree when it is
  // themed.
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  scaffold->applyTheme(*this);
  const VeshColors c = VeshColors::of(*this);
  auto centre = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  centre->set_valign(Gtk::ALIGN_CENTER);
  centre->set_halign(Gtk::ALIGN_CENTER);
  centre->set_vexpand(true);
  if (retry) {
    Gtk::Button& button = veshButton(*this, {.label = kRetry, .key = "vesh-connection-retry",
                                             .style = VeshButtonStyle::text, .height = 48});
    button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, [this] { startLoad(); }));
    centre->pack_start(button, Gtk::PACK_SHRINK);
  } else {
    auto* emblem = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
        .size = 48, .turnPeriod = std::chrono::milliseconds(5000), .color = c.accent,
        .label = "Connecting to Kaelo Online"});
    emblem->set_halign(Gtk::ALIGN_CENTER);
    ui::setKey(*emblem, "vesh-connecting-emblem");
    centre->pack_start(*emblem, Gtk::PACK_SHRINK);
    Gtk::Label& line = veshText(kConnecting, c.ink, 14);
    line.set_xalign(0.5);
    line.set_margin_top(12);
    centre->pack_start(line, Gtk::PACK_SHRINK);
  }
  scaffold->setParts(&veshAppBar(*this, "Kaelo Online", "CONNECTING"), std::move(centre));
  scaffold->show_all();
  // Taking over the new scaffold also destroys the previous one, which was removed from the box
  // above.
  waiting_ = std::move(scaffold);
}

}  // namespace diro::messenger
