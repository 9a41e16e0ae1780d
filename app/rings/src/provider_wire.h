#pragma once

// The wire forms the gift-card provider client speaks: addresses, URL-encoded forms and
// queries, reply text decoding and the JSON-RPC reply (JSON or a server-sent event stream).

#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::rings::detail {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Address {
  std::string scheme;  // lower case
  std::string host;    // lower case
  int port = -1;       // -1 when not written
  std::string path;
  std::optional<std::string> query;  // raw, present even when empty after "?"
  std::optional<std::string> fragment;
  std::optional<std::string> userInfo;
};

std::optional<Address> parseAddress(const std::string& text);

// "a=1&b=x+y", each name and value form-encoded.
std::string formEncode(const Pairs& pairs);
// The pairs of a raw query or form body; FormatError for a bad escape.
Pairs parseQuery(std::string_view raw);

// The body as UTF-8 text, decoded with the charset the Content-Type names. Without one, JSON
// and event streams (always UTF-8 by their formats) are UTF-8, anything else ISO-8859-1.
std::string decodeBodyText(const std::string& body, std::string_view contentType);

// The JSON-RPC result object for request `id` (throws the client's exceptions).
platform::OrderedJson decodeMcpReply(std::string_view body, std::string_view contentType,
                                     std::int64_t id);

}  // namespace diro::rings::detail
