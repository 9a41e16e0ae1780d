/*
 * Draws the observed cart as one block per item and, while a cart change is unverified, a block
 * whose button runs the caller's check. The owner pushes new state in through update(), and
 * refresh() derives the widgets from the members, so a change of state ends with a call to it. A
 * click goes through reconcile() to the coroutine runCheck(), which is tied to lifetime_ and
 * reports back through error_ and checking_. generation_ ties the outcome of a check to the
 * pending state it was started for.
 */
#include <diro/browser/pages/ostrel_review_sheets.h>

#include "offer_lines.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

namespace diro::browser {
namespace {

constexpr const char* kCheckFailed =
    "The cart state could not be verified. Check Walmart before continuing; no cart change was repeated.";

}  // namespace

OstrelCartSheet::OstrelCartSheet(OstrelCartSnapshotRef snapshot, bool pending, CheckAction checkAction)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      snapshot_(std::move(snapshot)),
      pending_(pending),
      checkAction_(std::move(checkAction)) {
  ui::setKey(*this, "ostrel-cart-sheet");
  set_border_width(20);
  pack_start(reviewLine("Walmart cart observation", "diro-title-large"), Gtk::PACK_SHRINK);
  pack_start(reviewLine("Prices and availability may change. Review the final total on Walmart before buying. "
                        "Viewing or checking this cart does not place an order."),
             Gtk::PACK_SHRINK);

  pendingBlock_.pack_start(reviewLine("A cart change is still unverified. Check its current state before changing "
                                      "the cart or continuing checkout."),
                           Gtk::PACK_SHRINK);
  ui::setKey(check_, "cart-check");
  check_.get_style_context()->add_class("diro-filled");
  check_.signal_clicked().connect(sound::DiroOsSoundControls::press(check_, [this] { reconcile(); }));
  pendingBlock_.pack_start(check_, Gtk::PACK_SHRINK);
  ui::setKey(errorLine_, "cart-error");
  errorLine_.set_line_wrap(true);
  errorLine_.set_xalign(0);
  errorLine_.get_style_context()->add_class("diro-field-error");
  errorLine_.set_no_show_all(true);
  pendingBlock_.pack_start(errorLine_, Gtk::PACK_SHRINK);
  // Keeps a show_all() on the sheet or its parents from revealing the block; refresh() decides its
  // visibility.
  pendingBlock_.set_no_show_all(true);
  pack_start(pendingBlock_, Gtk::PACK_SHRINK);
  pack_start(items_, Gtk::PACK_SHRINK);

  auto* back = Gtk::make_managed<Gtk::Button>("Return to Walmart");
  ui::setKey(*back, "cart-return");
  back->get_style_context()->add_class("diro-text");
  back->signal_clicked().connect(sound::DiroOsSoundControls::press(*back, [this] {
    if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) navigator->maybePop();
  }));
  pack_start(*back, Gtk::PACK_SHRINK);
  refresh();
}

// Ended while the members still exist, so that a suspended check cannot go on to use a destroyed
// sheet.
OstrelCartSheet::~OstrelCartSheet() { lifetime_.end(); }

void OstrelCartSheet::update(OstrelCartSnapshotRef snapshot, bool pending, CheckAction checkAction) {
  // A check started at generation 0 that fails after pending went false and back to true finds
  // generation 2, so its stale error is not shown.
  if (pending != pending_) {
    ++generation_;
    error_.reset();
  }
  snapshot_ = std::move(snapshot);
  pending_ = pending;
  checkAction_ = std::move(checkAction);
  refresh();
}

void OstrelCartSheet::refresh() {
  pendingBlock_.set_visible(pending_);
  if (pending_) {
    // An outer show_all() stops at the block and never reaches its children, so they are shown
    // here. The error line is left out because its visibility follows error_.
    for (Gtk::Widget* child : pendingBlock_.get_children()) {
      if (child != &errorLine_) child->show();
    }
  }
  check_.set_label(checking_ ? "Checking current cart…" : "Check current cart");
  check_.set_sensitive(!checking_);
  errorLine_.set_text(error_.value_or(""));
  errorLine_.set_visible(error_.has_value());
  // itemsBuilt_ covers the first call: without a snapshot both references are null and equal, yet
  // the expired text must still be built.
  if (!itemsBuilt_ || shownItems_ != snapshot_) fillItems();
}

void OstrelCartSheet::fillItems() {
  itemsBuilt_ = true;
  shownItems_ = snapshot_;
  for (Gtk::Widget* child : items_.get_children()) {
    items_.remove(*child);
    delete child;
  }
  if (!snapshot_) {
    auto& expired = reviewLine("This cart observation expired or the page changed. Read the cart again.");
    ui::setKey(expired, "cart-expired");
    items_.pack_start(expired, Gtk::PACK_SHRINK);
  } else if (snapshot_->items().empty()) {
    auto& empty = reviewLine("The observed cart is empty.");
    ui::setKey(empty, "cart-empty");
    items_.pack_start(empty, Gtk::PACK_SHRINK);
  } else {
    for (const OstrelCartItem& item : snapshot_->items()) {
      auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      ui::setKey(*block, "cart-item-" + item.offer->productId());
      block->pack_start(reviewLine(item.offer->name(), "diro-title-medium"), Gtk::PACK_SHRINK);
      block->pack_start(reviewLine("Quantity: " + std::to_string(item.quantity)), Gtk::PACK_SHRINK);
      appendOfferLines(*block, *item.offer);
      items_.pack_start(*block, Gtk::PACK_SHRINK);
    }
  }
  items_.show_all();
}

void OstrelCartSheet::reconcile() {
  // checking_ is set before the coroutine is spawned, so a second click during a check returns
  // here.
  if (checking_ || !pending_ || !checkAction_) return;
  checking_ = true;
  error_.reset();
  refresh();
  lifetime_.spawn(runCheck(generation_), "checking the cart");
}

platform::Task<void> OstrelCartSheet::runCheck(int generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // A copy, since update() may replace checkAction_ while the check is suspended.
  CheckAction check = checkAction_;
  bool failed = false;
  try {
    platform::Task<void> checking = check();
    co_await std::move(checking);
  } catch (const platform::GuardLost&) {
    // Passed on rather than counted as a failed check, so it never becomes error text.
    throw;
  } catch (...) {
    failed = true;
  }
  // Must come before the first use of a member after the wait, during which the sheet may have
  // been destroyed.
  ticket.check();
  if (failed && pending_ && generation == generation_) error_ = kCheckFailed;
  // Cleared even when the generation moved on; otherwise the button would stay disabled, as
  // nothing else resets the flag.
  checking_ = false;
  refresh();
}

}  // namespace diro::browser
