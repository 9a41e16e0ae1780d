/*
 * Shows a wallet page whose figures are all fixed placeholder text, since no account data is read
 * here. The constructor builds the frame and list, then describe() hands the list its rows as
 * keyed builders. The only state that changes is status_, set by the refresh button, which then
 * describes the rows again.
 */
#include <diro/programs/pages/native_wallet_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/ui/keys.h>
#include <diro/ui/wrap.h>

namespace diro::programs {
namespace {

constexpr const char* kWalletIcon = "auth-smartcard-symbolic";

// One tile per label, in the order given, each reading "Not loaded". The labels are used only
// during the call, so a braced list written at the call site is enough.
std::unique_ptr<Gtk::Widget> tiles(const ProgramLook& look, std::initializer_list<const char*> labels) {
  auto row = std::make_unique<ui::Wrap>(ui::WrapOptions{.spacing = 10, .runSpacing = 10});
  // release() gives up the unique_ptr and Gtk::manage hands the tile to the wrap, which then
  // destroys it along with itself.
  for (const char* label : labels) row->add(*Gtk::manage(profileStat(look, label, "Not loaded").release()));
  row->show_all();
  return row;
}

}  // namespace

DiroNativeWalletPage::DiroNativeWalletPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // Back and home are both passed straight to the frame, as the page has no steps of its own to go
  // back through. describe() needs frame_ and list_, so it follows.
  frame_ = programFrameOverList(*this, "wallet-list", list_,
                                {.programId = "wallet",
                                 .title = "Universal Wallet",
                                 .subtitle = "Credits, resources and activity",
                                 .icon = kWalletIcon,
                                 .onBack = std::move(onBack),
                                 .onHome = std::move(onHome)});
  describe();
}

DiroNativeWalletPage::~DiroNativeWalletPage() = default;

void DiroNativeWalletPage::describe() {
  // The builders below keep this pointer and not a copy, so they read the frame's look as it is
  // when they run. It must therefore stay valid for as long as the list may build a row, which
  // ties the rows to the life of frame_.
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "wallet-adapter-boundary", "Wallet is in read-safe mode",
                                    "Balances, payments, storage, transfer and service usage need authenticated "
                                    "account and payment adapters. No charge can occur on this page."));
  addStatusRow(rows, *look, status_, "wallet-status");
  // This builder also captures the page, because its button changes status_; the rows after it
  // need only the look.
  rows.push_back({.key = "wallet-balance", .build = [this, look] {
                    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
                    // The figure is a constant and not a formatted amount, so no zero balance can
                    // be mistaken for a real one.
                    std::unique_ptr<Gtk::Label> figure =
                        programLabel(*look, "UNAVAILABLE", {.size = 28, .weight = 800, .colour = look->ink});
                    ui::setKey(*figure, "wallet-balance-figure");
                    column->pack_start(*Gtk::manage(figure.release()), Gtk::PACK_SHRINK);
                    column->pack_start(*Gtk::manage(emptyProgressBar().release()), Gtk::PACK_SHRINK);
                    // Says what it checked and sends nothing: no press sound either.
                    column->pack_start(*Gtk::manage(secondaryButton(*look, {.key = "wallet-refresh",
                                                                             .label = "Refresh Wallet",
                                                                             .icon = kProgramRefreshIcon,
                                                                             .action = [this] {
                                                                               // The status is set first because describe() reads
                                                                               // it. Neither the key nor the content of the balance
                                                                               // row depends on status_, so the row that holds the
                                                                               // pressed button is kept while the status row
                                                                               // changes.
                                                                               status_ = kRefreshed;
                                                                               describe();
                                                                             },
                                                                             .pressSound = false})
                                                        .release()),
                                       Gtk::PACK_SHRINK);
                    column->show_all();
                    return section(*look,
                                   {.title = "Universal balance", .detail = "Verified account data has not been loaded"},
                                   std::move(column));
                  }});
  rows.push_back({.key = "wallet-period", .build = [look] {
                    // Three labels give three tiles, which the wrap sets 10 apart and moves to a
                    // further line when the width runs out.
                    return section(*look, {.title = "This period"}, tiles(*look, {"Technology", "Resources", "Total used"}));
                  }});
  rows.push_back({.key = "wallet-allocation", .build = [look] {
                    // The meters are given a label and no value, so showing real usage would mean
                    // passing figures in here and putting them in the row's content, or the list
                    // would not see them change.
                    auto meters = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
                    meters->pack_start(*Gtk::manage(walletMeter(*look, "Occupied storage").release()), Gtk::PACK_SHRINK);
                    meters->pack_start(*Gtk::manage(walletMeter(*look, "Outbound transfer").release()), Gtk::PACK_SHRINK);
                    meters->show_all();
                    return section(*look, {.title = "Resource allocation"}, std::move(meters));
                  }});
  rows.push_back({.key = "wallet-credit-activity", .build = [look] {
                    return textSection(*look, {.title = "Credit activity"},
                                       "No verified ledger records are loaded. Each future deduction must identify "
                                       "its exact service.");
                  }});
  // The whole set is handed over each time, in the order shown on the page; the list matches it to
  // its present rows by key.
  list_->setRows(std::move(rows));
}

}  // namespace diro::programs
