#include "auth_failure_message.h"

#include <diro/accounts/failure_messages.h>
#include <diro/accounts/firebase_auth_exception.h>
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>

namespace diro::accounts {
namespace {

constexpr const char* kConnectionSentence = "The secure Firebase connection could not complete.";

std::optional<std::string> accountsSentence(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const FirebaseAuthRestException& error) {
    const std::string& code = error.code();
    if (code == "INVALID_LOGIN_CREDENTIALS" || code == "EMAIL_NOT_FOUND" ||
        code == "INVALID_PASSWORD") {
      return "The username or password is not correct.";
    }
    if (code == "EMAIL_EXISTS") return "That username already has a DIRO account.";
    if (code == "WEAK_PASSWORD") return "Use a password of at least 6 characters.";
    if (code == "TOO_MANY_ATTEMPTS_TRY_LATER") return "Too many attempts. Please wait and try again.";
    return "Firebase authentication could not complete.";
  } catch (const FirebaseCallableRestException& error) {
    return std::string(error.what());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

void addAccountsFailureMessages(platform::FailureMessages& messages) {
  messages.add("accounts", accountsSentence);
}

namespace detail {

std::string actionFailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const FormatError& error) {
    // The sign-in forms' own checks of what was typed.
    return error.what();
  } catch (const platform::HttpError&) {
    return kConnectionSentence;
  } catch (...) {
  }
  addAccountsFailureMessages();
  return platform::FailureMessages::shared().sentenceFor(failure, kConnectionSentence);
}

bool isConnectionFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const platform::HttpError&) {
    return true;
  } catch (const FirebaseAuthRestException& error) {
    return error.httpStatus() >= 500 || error.httpStatus() == 429;
  } catch (...) {
    return false;
  }
}

std::string errorTypeName(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const FirebaseAuthRestException&) {
    return "FirebaseAuthRestException";
  } catch (const FirebaseCallableRestException&) {
    return "FirebaseCallableRestException";
  } catch (const platform::HttpError&) {
    return "HttpError";
  } catch (const platform::OperationCancelled&) {
    return "OperationCancelled";
  } catch (const FormatError&) {
    return "FormatError";
  } catch (const ArgumentError&) {
    return "ArgumentError";
  } catch (const StateError&) {
    return "StateError";
  } catch (const std::exception&) {
    return "exception";
  } catch (...) {
    return "unknown";
  }
}

}  // namespace detail
}  // namespace diro::accounts
