#pragma once

// DiroPhoneService: the phone feature's three backend functions ("Rovivev Ivoza" to the user)
// behind the signed-in session: a short-lived calling token with the phone's own number, a
// search of offered numbers by U.S. area code, and the claim of one. Every backend failure
// reaches the caller as one FormatError sentence; nothing is retried here.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/task.h>
#include <diro/sound/phone_records.h>

#include <memory>
#include <string>

namespace diro::sound {

class DiroPhoneService {
 public:
  explicit DiroPhoneService(std::shared_ptr<accounts::DiroAuthController> session);

  // FormatError "Your DIRO number is not ready for calls." when the token or number is blank.
  platform::Task<DiroPhoneToken> getClientToken();
  // The area code is checked before any request ("Enter a three-digit U.S. area code
  // (optional leading 1).").
  platform::Task<DiroPhoneSearch> searchNumbers(std::string areaCode);
  platform::Task<DiroPhoneProfile> claimNumber(std::string phoneNumber, std::string searchId);

  // The sentence for a backend function's error; `action` completes "Rovivev Ivoza could not …".
  static std::string safeCallableMessage(const accounts::FirebaseCallableRestException& error,
                                         const std::string& action);

 private:
  platform::Task<platform::Json> call(std::string function, platform::Json request, std::string action);

  std::shared_ptr<accounts::DiroAuthController> session_;
};

}  // namespace diro::sound
