#pragma once

// The merchant mode's review of the item the remote browser shows: OstrelProductSheet reads the
// verified product observation and lets the user ask for a number of packs in the cart once per
// observation; OstrelCartSheet reads the verified cart observation and re-checks a cart change
// that is still unverified. showOstrelProductCartReview chains the two over a merchant-mode
// controller. Nothing here places an order, and every sentence says what was and was not
// verified.
//
//   co_await showOstrelProductCartReview(controller, workspace, [this] { cartShown(); },
//                                        co_await controller.reviewProduct());

#include <diro/browser/ostrel_browser_controller.h>
#include <diro/browser/ostrel_product_snapshot.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace diro::browser {

// "12.99" for 1299 minor units: the major units with exactly two decimals.
std::string ostrelMajorUnits(std::int64_t minorUnits);

class OstrelProductSheet : public Gtk::Box {
 public:
  // Asks for `packs` of the observed offer in the cart; its failure is shown.
  using AddAction = std::function<platform::Task<void>(OstrelProductSnapshotRef snapshot, int packs)>;

  static constexpr int kMinPacks = 1;
  static constexpr int kMaxPacks = 99;

  // `snapshot` none: the observation expired. Without `addAction` the sheet only shows.
  OstrelProductSheet(OstrelProductSnapshotRef snapshot, AddAction addAction);
  ~OstrelProductSheet() override;

  // The sheet built again with other parameters: a different snapshot object starts a fresh
  // observation (one pack, no attempt, no error).
  void update(OstrelProductSnapshotRef snapshot, AddAction addAction);

  int packs() const { return packs_; }
  bool preparing() const { return preparing_; }
  bool attempted() const { return attempted_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  bool controlsLive() const;
  void refresh();
  void prepare();
  platform::Task<void> runPreparation(OstrelProductSnapshotRef snapshot, int packs);

  OstrelProductSnapshotRef snapshot_;
  AddAction addAction_;
  int packs_ = kMinPacks;
  bool preparing_ = false;
  bool attempted_ = false;
  std::optional<std::string> error_;

  Gtk::Box details_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Label expired_;
  Gtk::Label count_;
  Gtk::Button* fewer_ = nullptr;
  Gtk::Button* more_ = nullptr;
  Gtk::Button prepare_;
  Gtk::Label errorLine_;
  platform::Lifetime lifetime_;
};

class OstrelCartSheet : public Gtk::Box {
 public:
  // Re-checks the cart; its failure is shown.
  using CheckAction = std::function<platform::Task<void>()>;

  // `snapshot` none: the cart observation expired. `pending`: a cart change is unverified.
  OstrelCartSheet(OstrelCartSnapshotRef snapshot, bool pending, CheckAction checkAction);
  ~OstrelCartSheet() override;

  // A change of the pending flag drops the error of a check that ran before it.
  void update(OstrelCartSnapshotRef snapshot, bool pending, CheckAction checkAction);

  bool checking() const { return checking_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  void refresh();
  void fillItems();
  void reconcile();
  platform::Task<void> runCheck(int generation);

  OstrelCartSnapshotRef snapshot_;
  bool pending_ = false;
  CheckAction checkAction_;
  bool checking_ = false;
  std::optional<std::string> error_;
  int generation_ = 0;

  Gtk::Box pendingBlock_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Button check_;
  Gtk::Label errorLine_;
  Gtk::Box items_{Gtk::ORIENTATION_VERTICAL, 16};
  // The snapshot the item blocks were built from.
  OstrelCartSnapshotRef shownItems_;
  bool itemsBuilt_ = false;
  platform::Lifetime lifetime_;
};

// Shows the product sheet for `snapshot` over `screen` and, after a verified quantity change,
// runs `cartPrepared` and shows the cart sheet. Completes when the last sheet it opened is
// closed. Both sheets follow `controller`; once the screen is gone, the controller closed or
// another account signed in, the product sheet shows its expired text and offers no change.
platform::Task<void> showOstrelProductCartReview(OstrelBrowserController& controller, Gtk::Widget& screen,
                                                 std::function<void()> cartPrepared,
                                                 OstrelProductSnapshotRef snapshot);

}  // namespace diro::browser
