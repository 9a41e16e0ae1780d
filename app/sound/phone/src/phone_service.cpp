/*
 * Turns each phone request into a JSON call made through the signed-in session and turns the reply
 * into a plain record. The public methods share one path: build the request, await call(), require
 * an object with requireMap(), then read the fields. call() is where session and backend errors
 * become sentences for the user, with safeCallableMessage() choosing by status. The session
 * pointer is the only state, so the methods need no particular order, except that a claim sends
 * back the searchId a search returned.
 */
#include <diro/sound/phone_service.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <cctype>

namespace diro::sound {
namespace {

using platform::Json;
using platform::Task;

constexpr const char* kInvalidReply = "The phone service returned an invalid reply.";
constexpr const char* kSignInAgain = "Sign in again to use Rovivev Ivoza securely.";

std::string lower(std::string text) {
  // tolower is undefined for negative values, so a char above 127 has to pass through unsigned
  // char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

const Json& requireMap(const Json& reply) {
  if (!reply.is_object()) throw FormatError(kInvalidReply);
  return reply;
}

// The backend client stands its own sentence in for an error without a message; the user
// gets the phone feature's sentence instead of that.
bool isClientFallback(const std::string& message) {
  // The size test keeps prefix and ending from sharing the space between them: "Firebase callable
  // failed." has 25 characters, below the 26 needed, and counts as a real message, while "Firebase
  // callable claimTambloNumber failed." is a fallback.
  const std::string prefix = "Firebase callable ";
  const std::string failed = " failed.";
  return message == "Firebase callable returned an error." ||
         (message.rfind(prefix, 0) == 0 && message.size() >= prefix.size() + failed.size() &&
          message.compare(message.size() - failed.size(), failed.size(), failed) == 0);
}

}  // namespace

DiroPhoneService::DiroPhoneService(std::shared_ptr<accounts::DiroAuthController> session)
    : session_(std::move(session)) {}

std::string DiroPhoneService::safeCallableMessage(const accounts::FirebaseCallableRestException& error,
                                                  const std::string& action) {
  const std::string status = lower(error.status());
  const std::string given = trim(error.message());
  const std::string message = isClientFallback(given) ? std::string() : given;
  if (status == "unauthenticated") return kSignInAgain;
  if (status == "permission-denied") {
    return message.empty() ? "Rovivev Ivoza access is not active for this account." : message;
  }
  // For these statuses the backend's own message wins. Without one, action "search for a number"
  // gives "Rovivev Ivoza could not search for a number."
  if (status == "invalid-argument" || status == "failed-precondition" || status == "not-found" ||
      status == "already-exists" || status == "resource-exhausted") {
    return message.empty() ? "Rovivev Ivoza could not " + action + "." : message;
  }
  if (status == "deadline-exceeded" || status == "unavailable") {
    return "Rovivev Ivoza is temporarily unavailable. Please try again.";
  }
  // Any other status lands here, and its message is dropped even when it has text.
  return "Rovivev Ivoza could not " + action + " securely. Please try again.";
}

Task<Json> DiroPhoneService::call(std::string function, Json request, std::string action) {
  std::optional<std::string> sentence;
  try {
    co_return co_await session_->callAuthenticated(std::move(function), std::move(request));
  } catch (const accounts::FirebaseCallableRestException& error) {
    sentence = safeCallableMessage(error, action);
  } catch (const StateError&) {
    // No usable session.
    sentence = kSignInAgain;
  }
  // Success has already returned and other exception types pass through unchanged, so one of the
  // two handlers has set the sentence by now.
  throw FormatError(*sentence);
}

Task<DiroPhoneToken> DiroPhoneService::getClientToken() {
  const Json reply = co_await call("getTambloClientToken", Json::object(), "prepare Rovivev Ivoza");
  requireMap(reply);
  DiroPhoneToken token{diroPhoneText(reply, "token"), diroPhoneText(reply, "phoneNumber")};
  if (token.token.empty() || token.phoneNumber.empty()) throw FormatError("Your DIRO number is not ready for calls.");
  co_return token;
}

Task<DiroPhoneSearch> DiroPhoneService::searchNumbers(std::string areaCode) {
  const std::string normalized = platform::normalizeUsAreaCode(areaCode);
  Json request{{"areaCode", normalized}, {"limit", 20}};
  const Json reply = co_await call("searchTambloNumbers", std::move(request), "search for a number");
  requireMap(reply);
  DiroPhoneSearch search{diroPhoneText(reply, "searchId"), {}};
  auto numbers = reply.find("numbers");
  // A missing or non-array list gives a search with no numbers, not an error; unusable entries are
  // skipped one by one.
  if (numbers != reply.end() && numbers->is_array()) {
    for (const Json& element : *numbers) {
      if (!element.is_object()) continue;
      DiroPhoneNumber number = DiroPhoneNumber::fromMap(element);
      if (!number.phoneNumber.empty()) search.numbers.push_back(std::move(number));
    }
  }
  co_return search;
}

Task<DiroPhoneProfile> DiroPhoneService::claimNumber(std::string phoneNumber, std::string searchId) {
  // phoneNumber is not moved into the request because it is needed again as the fallback below.
  Json request{{"searchId", searchId}, {"phoneNumber", phoneNumber}};
  const Json reply = co_await call("claimTambloNumber", std::move(request), "reserve that number");
  requireMap(reply);
  // Null counts as absent. An empty reply object therefore yields the requested number, trimmed,
  // with status "processing".
  const bool hasNumber = reply.contains("phoneNumber") && !reply["phoneNumber"].is_null();
  const bool hasStatus = reply.contains("status") && !reply["status"].is_null();
  co_return DiroPhoneProfile{hasNumber ? diroPhoneText(reply, "phoneNumber") : trim(phoneNumber),
                             lower(hasStatus ? diroPhoneText(reply, "status") : "processing")};
}

}  // namespace diro::sound
