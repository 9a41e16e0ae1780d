/*
 * Converts a grant to and from the JSON object it is stored as, and gives grants and OAuth
 * attempts a fixed text for output streams.
 */
#include <diro/rings/bitrefill_tokens.h>

namespace diro::rings {

platform::OrderedJson BitrefillTokens::toJson() const {
  platform::OrderedJson object = platform::OrderedJson::object();
  object["uid"] = uid;
  object["accessToken"] = accessToken;
  object["refreshToken"] = refreshToken;
  object["expiresAt"] = platform::formatIsoUtc(expiresAt);
  object["grantGeneration"] = grantGeneration;
  object["clientId"] = clientId ? platform::OrderedJson(*clientId) : platform::OrderedJson();
  return object;
}

// Throws on a missing or mistyped member. clientId must be present but may be null, which is what
// toJson writes for a grant without one, so such a grant survives the round trip.
BitrefillTokens BitrefillTokens::fromJson(const platform::OrderedJson& object) {
  platform::requireObject(object, "The stored provider grant");
  BitrefillTokens tokens;
  tokens.uid = platform::requireString(object, "uid");
  tokens.accessToken = platform::requireString(object, "accessToken");
  tokens.refreshToken = platform::requireString(object, "refreshToken");
  tokens.expiresAt = platform::parseIsoDateTime(platform::requireString(object, "expiresAt"));
  tokens.grantGeneration = platform::requireInt(object, "grantGeneration");
  const platform::OrderedJson& clientId = platform::requireMember(object, "clientId");
  if (clientId.is_string()) {
    tokens.clientId = clientId.get<std::string>();
  } else if (!clientId.is_null()) {
    throw FormatError("The stored provider grant's client id is not a string.");
  }
  return tokens;
}

// The parameter is left unnamed and only fixed text is written, so printing a grant in a log does
// not reveal its tokens.
std::ostream& operator<<(std::ostream& out, const BitrefillTokens&) {
  return out << "BitrefillTokens(redacted)";
}

std::ostream& operator<<(std::ostream& out, const BitrefillOAuthAttempt&) {
  return out << "BitrefillOAuthAttempt(redacted)";
}

}  // namespace diro::rings
