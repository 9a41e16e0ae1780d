#pragma once

// Accounts are usernames; each signs in as a synthetic address on the product's account mail
// domain (a build setting to which no mail is ever sent).

#include <optional>
#include <string>
#include <string_view>

namespace diro::accounts {

class DiroUsername {
 public:
  // Trimmed, lower-case, without one leading "@"; FormatError "Username must be 3–30
  // characters and use only letters, numbers, periods, underscores, or hyphens." otherwise.
  static std::string normalize(std::string_view text);
  // normalize(username) + "@" + the account mail domain.
  static std::string firebaseEmail(std::string_view username);
  // The username of a synthetic address, or nothing for any other address.
  static std::optional<std::string> fromFirebaseEmail(std::string_view email);
  static const std::string& accountMailDomain();
};

}  // namespace diro::accounts
