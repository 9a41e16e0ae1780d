#pragma once

// The records of the gift-card provider's grant. Printing any of them shows only its name:
// tokens and verifiers never reach a log.

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace diro::rings {

struct BitrefillTokens {
  std::string uid;  // the account the grant belongs to
  std::string accessToken;
  std::string refreshToken;
  platform::UtcTime expiresAt;
  std::int64_t grantGeneration = 0;  // stored, never compared
  std::optional<std::string> clientId;

  // {"uid", "accessToken", "refreshToken", "expiresAt" (ISO-8601 UTC), "grantGeneration",
  // "clientId" (string or null)}, in that order.
  platform::OrderedJson toJson() const;
  // FormatError when a member is missing or of the wrong type.
  static BitrefillTokens fromJson(const platform::OrderedJson& object);

  bool operator==(const BitrefillTokens&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BitrefillTokens&);

// One connection attempt: valid once, for ten minutes, while its grant generation is current.
struct BitrefillOAuthAttempt {
  std::string uid;
  std::string state;
  std::string codeVerifier;
  std::string clientId;
  std::string redirect;
  std::string authorizationUrl;  // what the user opens
  std::int64_t grantGeneration = 0;
  std::chrono::system_clock::time_point createdAt;
  bool consumed = false;
};

std::ostream& operator<<(std::ostream& out, const BitrefillOAuthAttempt&);

struct BitrefillToolReply {
  std::optional<platform::OrderedJson> structuredContent;  // an object or nothing
  std::string text;                                        // possibly empty
};

}  // namespace diro::rings
