#include <diro/accounts/failure_messages.h>

#include <diro/accounts/firebase_auth_exception.h>
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/http.h>

#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

TEST(AccountsFailureMessagesTest, BackendClientFailuresReadTheSameOnEveryPage) {
  platform::FailureMessages messages;
  addAccountsFailureMessages(messages);
  addAccountsFailureMessages(messages);  // again: still one entry, same answers
  struct Case {
    std::exception_ptr failure;
    const char* sentence;
  };
  const Case cases[] = {
      {std::make_exception_ptr(FirebaseAuthRestException("EMAIL_EXISTS", "raw", 400)),
       "That username already has a DIRO account."},
      {std::make_exception_ptr(FirebaseAuthRestException("INVALID_PASSWORD", "raw", 400)),
       "The username or password is not correct."},
      {std::make_exception_ptr(FirebaseAuthRestException("USER_DISABLED", "raw", 400)),
       "Firebase authentication could not complete."},
      {std::make_exception_ptr(
           FirebaseCallableRestException("failed-precondition", "Inventory is not ready.", 400)),
       "Inventory is not ready."},
      // The platform's own failures keep the platform's sentences.
      {std::make_exception_ptr(platform::HttpError(platform::HttpFailure::timedOut, "raw")),
       "The service took too long to answer. Please try again."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messages.sentenceFor(c.failure, "The page's own sentence."), c.sentence);
  }
}

}  // namespace
}  // namespace diro::accounts
