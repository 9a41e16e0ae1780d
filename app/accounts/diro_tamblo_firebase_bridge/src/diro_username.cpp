/*
 * Maps usernames to account mail addresses and back, with one pattern deciding in both directions
 * what counts as a username. Typed names are normalized or refused with FormatError, while a
 * foreign address just gives no username.
 */
#include <diro/accounts/diro_username.h>

#include "text.h"

#include <diro/platform/errors.h>

#include <regex>

namespace diro::accounts {
namespace {

bool matchesUsernamePattern(const std::string& text) {
  // One character, 1 to 28 more, and one last give 3 to 30 in total; both ends must be a letter or
  // digit.
  static const std::regex pattern("^[a-z0-9][a-z0-9._-]{1,28}[a-z0-9]$");
  return std::regex_match(text, pattern);
}

}  // namespace

const std::string& DiroUsername::accountMailDomain() {
  static const std::string domain = DIRO_ACCOUNT_MAIL_DOMAIN;
  return domain;
}

std::string DiroUsername::normalize(std::string_view text) {
  std::string name = detail::lowerAscii(detail::trimmed(text));
  // Only one leading @ is dropped: "@Ab.c" becomes "ab.c", while "@@ab" fails the pattern.
  if (!name.empty() && name.front() == '@') name.erase(0, 1);
  if (!matchesUsernamePattern(name)) {
    throw FormatError(
        "Username must be 3\u201330 characters and use only letters, numbers, periods, "
        "underscores, or hyphens.");
  }
  return name;
}

std::string DiroUsername::firebaseEmail(std::string_view username) {
  return normalize(username) + "@" + accountMailDomain();
}

std::optional<std::string> DiroUsername::fromFirebaseEmail(std::string_view email) {
  const std::string address = detail::lowerAscii(detail::trimmed(email));
  const std::string suffix = "@" + accountMailDomain();
  // The size test comes first so that the subtraction cannot wrap, and it also refuses an address
  // with nothing before the @.
  if (address.size() <= suffix.size() ||
      address.compare(address.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  std::string local = address.substr(0, address.size() - suffix.size());
  if (!matchesUsernamePattern(local)) return std::nullopt;
  return local;
}

}  // namespace diro::accounts
