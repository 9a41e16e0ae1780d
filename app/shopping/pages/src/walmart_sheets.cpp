/*
 * Shows two modal bottom sheets over the merchant page, one for an item description and one for
 * the cart; each coroutine ends once its sheet has closed. The description is filled in once,
 * while the cart sheet redraws whenever the session's browser controller notifies it. The cart is
 * handed on only while the scope captured at opening equals the probe's current answer; otherwise
 * the sheet receives a null snapshot.
 */
#include "walmart_page_state.h"

#include <diro/browser/pages/ostrel_review_sheets.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>

namespace diro::shopping {

using platform::Task;

namespace {

// The cart sheet, given the controller's cart again on each of its changes while it is shown.
class FollowedCartSheet : public Gtk::Box {
 public:
  FollowedCartSheet(std::shared_ptr<browser::OstrelBrowserController> controller, std::function<bool()> owned)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        controller_(std::move(controller)),
        owned_(std::move(owned)),
        sheet_(nullptr, false, nullptr),
        listening_(controller_->listen([this] { update(); })) {
    pack_start(sheet_, Gtk::PACK_EXPAND_WIDGET);
    update();
    show_all();
  }

 private:
  void update() {
    // The callback captures this shared pointer rather than the sheet object, so a reconcile does
    // not reach back into the widget.
    std::shared_ptr<browser::OstrelBrowserController> controller = controller_;
    sheet_.update(owned_() ? controller_->cartSnapshot() : nullptr, controller_->pendingCartOperationId().has_value(),
                  [controller]() -> Task<void> {
                    Task<browser::OstrelCartResultRef> checking = controller->reconcileCart();
                    co_await std::move(checking);
                  });
  }

  std::shared_ptr<browser::OstrelBrowserController> controller_;
  std::function<bool()> owned_;
  browser::OstrelCartSheet sheet_;
  // Stays the last member: the callback uses sheet_, which must be constructed before listening
  // starts.
  platform::Subscription listening_;
};

}  // namespace

Task<void> DiroWalmartPage::State::showDescription(std::string text) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->set_border_width(20);
  content->pack_start(ui::wrappingLabel("Item description", "diro-title-large"), Gtk::PACK_SHRINK);
  Gtk::Label& body = ui::wrappingLabel(text);
  ui::setKey(body, "walmart-description-text");
  body.set_selectable(true);
  content->pack_start(body, Gtk::PACK_SHRINK);
  auto* done = Gtk::make_managed<Gtk::Button>("Done");
  ui::setKey(*done, "walmart-description-done");
  done->get_style_context()->add_class("diro-filled");
  // The route is looked up at click time because the button belongs to no route yet when this is
  // connected.
  done->signal_clicked().connect([done] {
    if (ui::Route* route = ui::Route::maybeOf(*done)) route->close();
  });
  content->pack_start(*done, Gtk::PACK_SHRINK);
  content->show_all();
  ui::RouteResult closed = ui::showModalBottomSheet(
      page_, std::move(content), {.key = "walmart-description-sheet", .isScrollControlled = true});
  co_await closed;
}

Task<void> DiroWalmartPage::State::showCart() {
  // Needs a session, since session_ is dereferenced without a check.
  auto content = std::make_unique<FollowedCartSheet>(
      session_->api().sharedController(), [probe = scopeProbe_, scope = accountScope_] { return probe() == scope; });
  ui::RouteResult closed = ui::showModalBottomSheet(page_, std::move(content),
                                                    {.key = "walmart-cart-review", .isScrollControlled = true});
  co_await closed;
}

}  // namespace diro::shopping
