/*
 * Shows one observed item with a pack counter and lets the user send a single cart request for it.
 * The owner supplies the snapshot and the action through update(), and refresh() redraws from the
 * members. A click passes prepare(), which locks the controls, and then runPreparation(), a
 * coroutine tied to lifetime_ that awaits the action and records a failure. The lock belongs to
 * the snapshot object: attempted_ outlasts the request and is cleared only when a different object
 * arrives.
 */
#include <diro/browser/pages/ostrel_review_sheets.h>

#include "offer_lines.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>

namespace diro::browser {
namespace {

constexpr const char* kExpired = "This observation expired or the page changed. Read the item again.";
constexpr const char* kFailed =
    "We could not verify the cart change. Check the current cart on Walmart before another change.";
constexpr const char* kAfterAttempt =
    "The cart request needs a verified cart observation. Check its current state on Walmart; this request does "
    "not place an order.";
constexpr const char* kBeforeAttempt =
    "This item has not been added by this review. Walmart may change the selection or price after this read. "
    "Check the item, quantity, and final total on Walmart before buying.";

Gtk::Button& iconButton(const char* icon, const char* tooltip, const char* key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(tooltip);
  button->get_style_context()->add_class("diro-icon");
  // The button has only an icon, so the tooltip also serves as its name for assistive technology.
  if (auto accessible = button->get_accessible()) accessible->set_name(tooltip);
  ui::setKey(*button, key);
  return *button;
}

}  // namespace

OstrelProductSheet::OstrelProductSheet(OstrelProductSnapshotRef snapshot, AddAction addAction)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), snapshot_(std::move(snapshot)), addAction_(std::move(addAction)) {
  ui::setKey(*this, "ostrel-product-sheet");
  set_border_width(20);
  pack_start(reviewLine("Walmart item observation", "diro-title-large"), Gtk::PACK_SHRINK);
  expired_.set_text(kExpired);
  expired_.set_line_wrap(true);
  expired_.set_xalign(0);
  expired_.get_style_context()->add_class("diro-body-medium");
  expired_.set_no_show_all(true);
  ui::setKey(expired_, "product-expired");
  pack_start(expired_, Gtk::PACK_SHRINK);
  // refresh() alone shows or hides the details, whatever show_all() is called further up.
  details_.set_no_show_all(true);
  pack_start(details_, Gtk::PACK_SHRINK);
  pack_start(reviewLine("Quantity is the number of the observed packs."), Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  fewer_ = &iconButton("list-remove-symbolic", "Fewer packs", "product-quantity-decrease");
  more_ = &iconButton("list-add-symbolic", "More packs", "product-quantity-increase");
  fewer_->signal_clicked().connect(sound::DiroOsSoundControls::press(*fewer_, [this] {
    // The handler keeps the range itself and does not rely on the button being insensitive: at 1
    // pack a click changes nothing, and likewise at 99 for the other button.
    if (!controlsLive() || packs_ <= kMinPacks) return;
    --packs_;
    refresh();
  }));
  more_->signal_clicked().connect(sound::DiroOsSoundControls::press(*more_, [this] {
    if (!controlsLive() || packs_ >= kMaxPacks) return;
    ++packs_;
    refresh();
  }));
  ui::setKey(count_, "product-quantity");
  count_.get_style_context()->add_class("diro-title-medium");
  row->pack_start(*fewer_, Gtk::PACK_SHRINK);
  row->pack_start(count_, Gtk::PACK_SHRINK);
  row->pack_start(*more_, Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);

  ui::setKey(prepare_, "product-prepare-cart");
  prepare_.get_style_context()->add_class("diro-filled");
  prepare_.signal_clicked().connect(sound::DiroOsSoundControls::press(prepare_, [this] { prepare(); }));
  pack_start(prepare_, Gtk::PACK_SHRINK);

  ui::setKey(errorLine_, "product-error");
  errorLine_.set_line_wrap(true);
  errorLine_.set_xalign(0);
  errorLine_.get_style_context()->add_class("diro-field-error");
  errorLine_.set_no_show_all(true);
  pack_start(errorLine_, Gtk::PACK_SHRINK);

  auto* back = Gtk::make_managed<Gtk::Button>("Return to Walmart");
  ui::setKey(*back, "product-return");
  back->get_style_context()->add_class("diro-text");
  back->signal_clicked().connect(sound::DiroOsSoundControls::press(*back, [this] {
    if (ui::Route* route = ui::Route::maybeOf(*this); route && route->isActive()) route->close();
  }));
  pack_start(*back, Gtk::PACK_SHRINK);
  refresh();
}

// Ends a running preparation's claim on the sheet before the members go.
OstrelProductSheet::~OstrelProductSheet() { lifetime_.end(); }

void OstrelProductSheet::update(OstrelProductSnapshotRef snapshot, AddAction addAction) {
  // Objects are compared, not contents: a new read of the same item starts again at one pack,
  // while a rebuild with the same object keeps the user's count. preparing_ is left alone, because
  // a running coroutine still has to clear it.
  if (snapshot != snapshot_) {
    packs_ = kMinPacks;
    attempted_ = false;
    error_.reset();
  }
  snapshot_ = std::move(snapshot);
  addAction_ = std::move(addAction);
  refresh();
}

// attempted_ stays true after success and failure alike, so a failed request cannot be repeated on
// the same observation.
bool OstrelProductSheet::controlsLive() const { return snapshot_ && addAction_ && !preparing_ && !attempted_; }

void OstrelProductSheet::refresh() {
  expired_.set_visible(!snapshot_);
  // Rebuilt on each refresh, as the closing paragraph depends on attempted_ as well as on the
  // snapshot.
  for (Gtk::Widget* child : details_.get_children()) {
    details_.remove(*child);
    delete child;
  }
  details_.set_visible(bool(snapshot_));
  if (snapshot_) {
    auto& name = reviewLine(snapshot_->name(), "diro-title-medium");
    ui::setKey(name, "product-name");
    details_.pack_start(name, Gtk::PACK_SHRINK);
    appendOfferLines(details_, *snapshot_);
    details_.pack_start(reviewLine(attempted_ ? kAfterAttempt : kBeforeAttempt), Gtk::PACK_SHRINK);
    // Shows the children rather than the box: show_all() on details_ itself would do nothing
    // because of its no-show-all flag.
    details_.show_all_children();
  }
  count_.set_text(std::to_string(packs_) + " pack(s)");
  const bool live = controlsLive();
  fewer_->set_sensitive(live && packs_ > kMinPacks);
  more_->set_sensitive(live && packs_ < kMaxPacks);
  prepare_.set_label(preparing_ ? "Checking cart…" : "Prepare cart quantity");
  prepare_.set_sensitive(live);
  errorLine_.set_text(error_.value_or(""));
  errorLine_.set_visible(error_.has_value());
}

void OstrelProductSheet::prepare() {
  if (preparing_ || attempted_ || !snapshot_ || !addAction_) return;
  // Both flags are set before the coroutine starts, so a second click is refused. With 3 packs
  // chosen, the label turns to "Checking cart…" and the count stays at 3 with both buttons
  // disabled.
  preparing_ = true;
  attempted_ = true;
  error_.reset();
  refresh();
  // Snapshot and count are passed by value, so the request keeps what was shown at the click even
  // if update() changes the members.
  lifetime_.spawn(runPreparation(snapshot_, packs_), "preparing the cart quantity");
}

platform::Task<void> OstrelProductSheet::runPreparation(OstrelProductSnapshotRef snapshot, int packs) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The copy matters in practice: the review withdraws the action from the sheet once a change has
  // started, which replaces addAction_ while this call may still be waiting.
  AddAction add = addAction_;
  bool failed = false;
  try {
    platform::Task<void> adding = add(snapshot, packs);
    co_await std::move(adding);
  } catch (const platform::GuardLost&) {
    // Not a failed cart change, so it passes on without setting an error.
    throw;
  } catch (...) {
    failed = true;
  }
  // Stands before any member is touched again, as the sheet may be gone after the wait.
  ticket.check();
  // A failure is shown only beside the observation it belongs to; if another snapshot arrived
  // meanwhile, its fresh state is kept.
  if (failed && snapshot_ == snapshot) error_ = kFailed;
  // Reset whichever snapshot is shown, or the controls of a newer one would stay locked.
  preparing_ = false;
  refresh();
}

}  // namespace diro::browser
