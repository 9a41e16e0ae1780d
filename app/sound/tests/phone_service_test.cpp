// The phone number service against the fake backend with a signed-in test account.
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>
#include <diro/sound/phone_service.h>

#include "sound_test_support.h"

#include <gtest/gtest.h>

namespace diro::sound {
namespace {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using platform::Json;
using platform::runUntilComplete;
using testing::failureOf;

// Declaration order matters: phone_ is built from account_.controller, so account_ has to come
// first. calls_ and lastRequest_ are filled in by the backend handler, so they show what was
// really sent.
class PhoneServiceTest : public ::testing::Test {
 protected:
  // Answers `function` with `reply` and counts its calls, keeping the last request's data.
  void answer(const std::string& function, Json reply) {
    // The reply is captured by value because it is handed out after answer() has returned. Calling
    // answer() again for the same function puts a new reply in place, while calls_ keeps counting.
    account_.backend.function(function, [this, reply](const FakeCallableRequest& request) {
      ++calls_;
      lastRequest_ = request.data;
      return FakeFirebaseBackend::result(reply);
    });
  }

  accounts::testing::SignedInTestAccount account_;
  DiroPhoneService phone_{account_.controller};
  int calls_ = 0;
  Json lastRequest_;
};

TEST_F(PhoneServiceTest, AreaCodesAreNormalisedOrRefusedBeforeAnyRequest) {
  answer("searchTambloNumbers",
         {{"searchId", " s-1 "},
          {"numbers", Json::array({{{"phoneNumber", "+12125550100"}, {"displayNumber", "(212) 555-0100"},
                                    {"locality", "New York"}, {"region", "NY"}, {"monthlyCost", 1.5}},
                                   {{"displayNumber", "no number"}},
                                   "not a map",
                                   {{"phoneNumber", 12125550101}}})}});
  // "1-212" loses its dash and leading 1, so the backend is asked for "212". The padded search id
  // " s-1 " comes back trimmed.
  const DiroPhoneSearch search = runUntilComplete(phone_.searchNumbers("1-212"));
  EXPECT_EQ(lastRequest_, (Json{{"areaCode", "212"}, {"limit", 20}}));
  EXPECT_EQ(search.searchId, "s-1");
  ASSERT_EQ(search.numbers.size(), 2u) << "the offer without a number and the non-map are dropped";
  EXPECT_EQ(search.numbers[0].location(), "New York, NY");
  EXPECT_EQ(search.numbers[1].phoneNumber, "12125550101") << "values are read as text";
  EXPECT_EQ(search.numbers[1].location(), "");

  for (const char* refused : {"112", "12", "2125", "abc"}) {
    EXPECT_EQ(failureOf(phone_.searchNumbers(refused)), "Enter a three-digit U.S. area code (optional leading 1).")
        << refused;
  }
  // Still the single request of the first search: the four refused codes never reached the
  // backend.
  EXPECT_EQ(calls_, 1);

  // A numbers value that is not a list gives an empty result rather than a failure, and the search
  // id is kept.
  answer("searchTambloNumbers", {{"searchId", "s-2"}, {"numbers", "none"}});
  const DiroPhoneSearch empty = runUntilComplete(phone_.searchNumbers("646"));
  EXPECT_EQ(empty.searchId, "s-2");
  EXPECT_TRUE(empty.numbers.empty());
}

TEST_F(PhoneServiceTest, TokensAndClaimsAreReadLeniently) {
  answer("getTambloClientToken", {{"token", " t-1 "}, {"phoneNumber", "+12125550100"}, {"expiresAt", 5}});
  EXPECT_EQ(runUntilComplete(phone_.getClientToken()), (DiroPhoneToken{"t-1", "+12125550100"}));
  // A token of spaces is empty once trimmed and counts as missing, although a phone number came
  // with it.
  answer("getTambloClientToken", {{"token", "  "}, {"phoneNumber", "+12125550100"}});
  EXPECT_EQ(failureOf(phone_.getClientToken()), "Your DIRO number is not ready for calls.");
  answer("getTambloClientToken", Json::array({"t"}));
  EXPECT_EQ(failureOf(phone_.getClientToken()), "The phone service returned an invalid reply.");

  // A reply without a status is read as "processing", so a claim is not taken for active until the
  // backend says so.
  answer("claimTambloNumber", {{"phoneNumber", "+12125550100"}});
  const DiroPhoneProfile pending = runUntilComplete(phone_.claimNumber("+12125550100", "s-1"));
  EXPECT_EQ(lastRequest_, (Json{{"searchId", "s-1"}, {"phoneNumber", "+12125550100"}}));
  EXPECT_EQ(pending.status, "processing");
  EXPECT_FALSE(pending.isActive());
  // This reply names no number, so the profile falls back to the requested one, trimmed. The
  // status is trimmed and lower-cased before it is compared.
  answer("claimTambloNumber", {{"status", " ACTIVE "}});
  const DiroPhoneProfile active = runUntilComplete(phone_.claimNumber(" +12125550199", "s-1"));
  EXPECT_EQ(active, (DiroPhoneProfile{"+12125550199", "active"}));
  EXPECT_TRUE(active.isActive());
}

TEST_F(PhoneServiceTest, BackendErrorsBecomeOneSentence) {
  // The backend's own message reaches the user for PERMISSION_DENIED and ALREADY_EXISTS when it is
  // not empty. For UNAUTHENTICATED, UNAVAILABLE and INTERNAL it is replaced, so text such as
  // "stack trace" is not shown.
  const struct {
    const char* status;
    const char* message;
    const char* sentence;
  } cases[] = {
      {"UNAUTHENTICATED", "token expired", "Sign in again to use Rovivev Ivoza securely."},
      {"PERMISSION_DENIED", "", "Rovivev Ivoza access is not active for this account."},
      {"PERMISSION_DENIED", "Your plan has no phone.", "Your plan has no phone."},
      {"NOT_FOUND", "", "Rovivev Ivoza could not reserve that number."},
      {"ALREADY_EXISTS", " That number was just taken. ", "That number was just taken."},
      {"RESOURCE_EXHAUSTED", "", "Rovivev Ivoza could not reserve that number."},
      {"UNAVAILABLE", "backend down", "Rovivev Ivoza is temporarily unavailable. Please try again."},
      {"DEADLINE_EXCEEDED", "", "Rovivev Ivoza is temporarily unavailable. Please try again."},
      {"INTERNAL", "stack trace", "Rovivev Ivoza could not reserve that number securely. Please try again."},
  };
  for (const auto& c : cases) {
    // Capturing c by reference works because the claim runs to completion within the same
    // iteration. The code 400 is the same for each case, so the sentence must follow from status
    // and message.
    account_.backend.function("claimTambloNumber", [&c](const FakeCallableRequest&) {
      return FakeFirebaseBackend::callableError(c.status, c.message, 400);
    });
    EXPECT_EQ(failureOf(phone_.claimNumber("+12125550100", "s-1")), c.sentence) << c.status << " " << c.message;
  }
}

TEST_F(PhoneServiceTest, NoSessionAsksToSignInAgain) {
  // With the controller disposed there is no session left, and the failure reads the same as a
  // backend UNAUTHENTICATED.
  account_.controller->dispose();
  EXPECT_EQ(failureOf(phone_.getClientToken()), "Sign in again to use Rovivev Ivoza securely.");
}

}  // namespace
}  // namespace diro::sound
