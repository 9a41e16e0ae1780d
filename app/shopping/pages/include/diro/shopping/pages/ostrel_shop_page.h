#pragma once

// DiroOstrelShopPage: the assistant's shopping screen, "Ostrel Shop". Three working tabs: a
// guided product brief that the assistant turns into search ideas ("Find It For Me"), the
// assistant's reading of the day's twenty lifestyle keywords ("Ostrel Daily Twenty"), and the
// user's Walmart plan with links to the merchant's own web site. The screen never buys
// anything: plan items go to the on-device plan and its cloud copy (through the sync engine
// when someone is signed in, else a plan that lives only in the screen), recommendations come
// from the assistant backend, and every merchant step leaves as an OstrelShopHandoff that the
// handoff callback opens.
//
//   auto page = std::make_unique<DiroOstrelShopPage>(uid, openHandoff, store, sync, recommend,
//                                                    OstrelShopTab::products);

#include <diro/platform/task.h>
#include <diro/shopping/shop_handoff.h>
#include <diro/shopping/shop_records.h>
#include <diro/shopping/shop_recommendation_client.h>
#include <diro/shopping/shop_store.h>
#include <diro/shopping/shop_sync.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::shopping {

// Completes when the home has dealt with the handoff (opened it, or failed to).
using OstrelShopHandoffCallback = std::function<platform::Task<void>(OstrelShopHandoff handoff)>;
// The home's recommendation client's recommend, or empty without an assistant connection.
using OstrelShopRecommendCall =
    std::function<platform::Task<OstrelShopRecommendationReply>(OstrelShopRecommendationRequest request)>;

class DiroOstrelShopPage : public Gtk::Box {
 public:
  // `store` and `sync` are both given when someone is signed in and both absent otherwise.
  DiroOstrelShopPage(std::string accountScope, OstrelShopHandoffCallback handoff,
                     std::shared_ptr<DiroOstrelShopStore> store, std::shared_ptr<DiroOstrelShopSync> sync,
                     OstrelShopRecommendCall recommend, OstrelShopTab firstTab);
  ~DiroOstrelShopPage() override;

  // The screen built again for another account scope: the recommendation, its keywords, the
  // six brief fields and the message go; the plan stays.
  void setAccountScope(std::string accountScope);

  // What the page holds now (for its tests).
  OstrelShopTab selectedTab() const;
  const OstrelShopPlan& plan() const;
  const std::vector<std::string>& meaningKeywords() const;
  const std::optional<std::string>& message() const;
  bool requesting() const;
  bool tablet() const;

  class State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace diro::shopping
