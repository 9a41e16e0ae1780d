/*
 * Registers five callable handlers on the fake backend, which read this object's fields at call
 * time, so a test can change a reply between calls. They capture `this`, so the object must stay
 * in place for as long as the backend may call them.
 */
#include <diro/rings/testing/fake_daza_ra_functions.h>

namespace diro::rings::testing {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::Json;

FakeDazaRaFunctions::FakeDazaRaFunctions(FakeFirebaseBackend& backend) {
  backend.function("dazaRaCapabilities", [this](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result(capabilities);
  });
  backend.function("createDazaRaGiftInvoice", [this](const FakeCallableRequest&) {
    // The counter goes up before use, so the first reply names invoice-1 and pays at /pay/1.
    const std::string n = std::to_string(++invoicesMade);
    return FakeFirebaseBackend::result(
        {{"invoiceId", "invoice-" + n}, {"paymentLink", "https://" + std::string(kPaymentHost) + "/pay/" + n}});
  });
  backend.function("getDazaRaGiftStatus", [this](const FakeCallableRequest& call) {
    // A payload that is not an object counts as an empty gift id.
    const std::string id = call.data.is_object() ? call.data.value("giftId", "") : "";
    auto found = statuses.find(id);
    return FakeFirebaseBackend::result(found != statuses.end() ? found->second : Json{{"status", "awaiting_payment"}});
  });
  backend.function("awardDazaRaFulfillment", [this](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result(award);
  });
  backend.function("listDazaRaCustodianGifts", [this](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"gifts", custodianGifts}});
  });
}

}  // namespace diro::rings::testing
