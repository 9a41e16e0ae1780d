#pragma once

// The phone feature's records, as the backend's phone functions give them. They need nothing
// but JSON, so the voice service uses the token without the backend client.

#include <diro/platform/json.h>

#include <string>
#include <vector>

namespace diro::sound {

// Credentials for connecting the calling client; `phoneNumber` is the phone's own number.
struct DiroPhoneToken {
  std::string token;
  std::string phoneNumber;
  bool operator==(const DiroPhoneToken&) const = default;
};

// The claimed number.
struct DiroPhoneProfile {
  std::string phoneNumber;
  std::string status;  // lower case
  bool isActive() const { return status == "active"; }
  bool operator==(const DiroPhoneProfile&) const = default;
};

// One offered number; every field trimmed, empty when absent.
struct DiroPhoneNumber {
  std::string phoneNumber;
  std::string displayNumber;
  std::string locality;
  std::string region;

  // One element of a search reply's "numbers"; each value is read leniently as trimmed text.
  static DiroPhoneNumber fromMap(const platform::Json& map);
  // The non-empty of locality and region, joined with ", ".
  std::string location() const;
  bool operator==(const DiroPhoneNumber&) const = default;
};

struct DiroPhoneSearch {
  std::string searchId;  // passed back when claiming
  std::vector<DiroPhoneNumber> numbers;
};

// A reply value as trimmed text: strings as they are, numbers and booleans in their JSON
// spelling, an absent value (or null) as empty text.
std::string diroPhoneText(const platform::Json& map, const char* key);

}  // namespace diro::sound
