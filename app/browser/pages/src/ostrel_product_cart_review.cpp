/*
 * Runs the review as one coroutine: it opens the product sheet, waits for it to close, and opens
 * the cart sheet only if a quantity change went through and the review is still current. A shared
 * Review carries the state between that coroutine, the sheets' actions and the controller's
 * notifications. Each notification makes Following rebuild its sheet from the controller.
 * Conditions are tested again after waits and callbacks, because the screen, the account or the
 * route may have changed meanwhile.
 */
#include <diro/browser/pages/ostrel_review_sheets.h>

#include <diro/platform/errors.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/route.h>
#include <diro/ui/widget_watch.h>

#include <memory>

namespace diro::browser {
namespace {

// Held by shared_ptr, as the sheets' callbacks and running actions use it alongside the main
// coroutine. The controller is a plain reference and must outlive them.
struct Review {
  Review(OstrelBrowserController& controller, Gtk::Widget& screen, OstrelProductSnapshotRef reviewed)
      : controller(controller), screen(screen), reviewed(std::move(reviewed)) {}

  // The screen is shown, the session open and its account still the signed-in one.
  bool current() const { return screen.mounted() && !controller.isClosed() && controller.boundAccountSignedIn(); }
  bool productRouteOnTop() const {
    std::shared_ptr<ui::Route> route = productRoute.lock();
    return route && route->isActive() && route->isCurrent();
  }

  OstrelBrowserController& controller;
  // The screen may be destroyed while the review waits: it is watched, not kept.
  ui::WidgetWatch screen;
  OstrelProductSnapshotRef reviewed;
  bool productOpen = true;
  bool cartPrepared = false;
  bool preparationStarted = false;
  // Weak, because the sheet's content holds the Review through its callbacks and a strong
  // reference back could keep both alive.
  std::weak_ptr<ui::Route> productRoute;
};

// A sheet's content that follows the controller for as long as it is shown.
class Following : public Gtk::Box {
 public:
  Following(Gtk::Widget& sheet, platform::Listenable& source, std::function<void()> rebuild)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        rebuild_(std::move(rebuild)),
        subscription_(source.listen([this] { rebuild_(); })) {
    pack_start(sheet, Gtk::PACK_EXPAND_WIDGET);
  }

 private:
  std::function<void()> rebuild_;
  // Declared last, so it is destroyed first: rebuild_ and the sheet, a child of the base class,
  // still exist when the subscription ends.
  platform::Subscription subscription_;
};

platform::Task<void> addToCart(std::shared_ptr<Review> review, OstrelProductSnapshotRef snapshot, int packs) {
  // Tested again at the click, since the action was handed out at an earlier rebuild. The
  // exception reaches the sheet, which shows it as a failure.
  if (!review->current() || !review->productOpen || !review->productRouteOnTop() ||
      !review->controller.cartPreparationAvailable()) {
    throw StateError("Account or item review changed");
  }
  // Set before the call, so that notifications during the change already see it. It is never
  // reset: this review sends at most one change.
  review->preparationStarted = true;
  platform::Task<OstrelCartResultRef> changing = review->controller.setCartQuantity(snapshot, packs);
  co_await std::move(changing);
  // A review left during the wait ends quietly; cartPrepared stays false and no cart sheet
  // follows.
  if (!review->current() || !review->productOpen || !review->productRouteOnTop()) co_return;
  // Must precede close(), which lets the waiting coroutine go on and read this flag.
  review->cartPrepared = true;
  if (std::shared_ptr<ui::Route> route = review->productRoute.lock()) route->close();
}

void rebuildProduct(const std::shared_ptr<Review>& review, OstrelProductSheet& sheet) {
  OstrelBrowserController& controller = review->controller;
  const bool current = review->current();
  OstrelProductSnapshotRef shown;
  // Once a change has started, the reviewed snapshot stays on the sheet even if the controller
  // drops or replaces its own. Passing another object would reset the sheet's attempt and error.
  if (current && (review->preparationStarted || controller.productSnapshot() == review->reviewed)) {
    shown = review->reviewed;
  }
  OstrelProductSheet::AddAction add;
  // Without an action the sheet is read-only, so an unverified earlier change also blocks a new
  // one.
  if (!review->preparationStarted && current && controller.cartPreparationAvailable() &&
      !controller.pendingCartOperationId()) {
    add = [review](OstrelProductSnapshotRef snapshot, int packs) {
      return addToCart(review, std::move(snapshot), packs);
    };
  }
  sheet.update(std::move(shown), std::move(add));
}

platform::Task<void> reconcile(std::shared_ptr<Review> review) {
  if (!review->current()) throw StateError("Account or item review changed");
  platform::Task<OstrelCartResultRef> checking = review->controller.reconcileCart();
  co_await std::move(checking);
}

// Unlike the product sheet, this follows whatever cart the controller holds now, so a successful
// check can replace the items shown.
void rebuildCart(const std::shared_ptr<Review>& review, OstrelCartSheet& sheet) {
  OstrelBrowserController& controller = review->controller;
  sheet.update(controller.cartSnapshot(), controller.pendingCartOperationId().has_value(),
               [review] { return reconcile(review); });
}

}  // namespace

platform::Task<void> showOstrelProductCartReview(OstrelBrowserController& controller, Gtk::Widget& screen,
                                                 std::function<void()> cartPrepared,
                                                 OstrelProductSnapshotRef snapshot) {
  auto review = std::make_shared<Review>(controller, screen, std::move(snapshot));

  auto product = Gtk::make_managed<OstrelProductSheet>(nullptr, nullptr);
  // Following rebuilds only on a notification, so the first state is filled in by hand.
  rebuildProduct(review, *product);
  auto productContent = std::make_unique<Following>(*product, controller, [review, product] {
    rebuildProduct(review, *product);
  });
  // Taken before the move, after which productContent is null; the route can be looked up only
  // once the sheet is shown.
  Gtk::Widget& productWidget = *productContent;
  ui::RouteResult productClosed = ui::showModalBottomSheet(
      screen, std::move(productContent), {.key = "ostrel-product-review", .isScrollControlled = true});
  if (ui::Route* route = ui::Route::maybeOf(productWidget)) review->productRoute = route->weak_from_this();
  co_await productClosed;
  review->productOpen = false;
  if (!review->cartPrepared || !review->current()) co_return;

  if (cartPrepared) cartPrepared();
  // The callback may have closed the screen or the controller, and the screen reference is used
  // directly below.
  if (!review->current()) co_return;
  auto cart = Gtk::make_managed<OstrelCartSheet>(nullptr, false, nullptr);
  rebuildCart(review, *cart);
  auto cartContent = std::make_unique<Following>(*cart, controller, [review, cart] { rebuildCart(review, *cart); });
  ui::RouteResult cartClosed = ui::showModalBottomSheet(
      screen, std::move(cartContent), {.key = "ostrel-cart-review", .isScrollControlled = true});
  co_await cartClosed;
}

}  // namespace diro::browser
