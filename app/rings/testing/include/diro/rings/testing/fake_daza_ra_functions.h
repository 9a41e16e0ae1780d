#pragma once

// The giving backend on the loopback fake backend: dazaRaCapabilities,
// createDazaRaGiftInvoice, getDazaRaGiftStatus, awardDazaRaFulfillment and
// listDazaRaCustodianGifts answer from the fields below (change them at any time); a reply
// scripted with backend.scriptNext(function, ...) goes first, and backend.calls(function)
// shows what was asked.
//
//   FakeDazaRaFunctions giving(account.backend);
//   giving.statuses["gift-1"] = {{"status", "fulfilled"}};

#include <diro/testing/fake_firebase_backend.h>

#include <map>
#include <string>

namespace diro::rings::testing {

class FakeDazaRaFunctions {
 public:
  static constexpr const char* kCustodianEmail = "custodian@daza-ra.example";
  static constexpr const char* kPaymentHost = "www.bitrefill.com";

  explicit FakeDazaRaFunctions(diro::testing::FakeFirebaseBackend& backend);

  diro::testing::Json capabilities = {{"enabled", true}, {"custodianEmail", kCustodianEmail}, {"isCustodian", false}};
  // The status reply of each gift id; {"status": "awaiting_payment"} for others.
  std::map<std::string, diro::testing::Json> statuses;
  diro::testing::Json award = {{"status", "awarded"}, {"receiptId", "receipt-1"}, {"ringsEarned", 1000000}};
  diro::testing::Json custodianGifts = diro::testing::Json::array();
  // Invoices answer {"invoiceId": "invoice-<n>", "paymentLink": "https://<kPaymentHost>/pay/<n>"}.
  int invoicesMade = 0;
};

}  // namespace diro::rings::testing
