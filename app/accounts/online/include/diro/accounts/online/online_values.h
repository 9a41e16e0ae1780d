#pragma once

// The typed values of the document database's REST interface and the plain values the
// community client works with. Decoding is strict: a value of a kind this client does not
// know fails the whole read.
//
//   Json plain = OnlineValues::decode({{"integerValue", "42"}});   // 42
//   Json typed = OnlineValues::encode("hello");                     // {"stringValue": "hello"}

#include <diro/platform/json.h>

#include <string_view>

namespace diro::accounts {

struct OnlineValues {
  using Json = platform::Json;

  // nullValue -> null; integerValue (text or number) -> integer; doubleValue -> number;
  // string, boolean, timestamp, reference, bytes and geo point values as they are; arrays
  // and maps member by member. OnlineFailure "Online value is unavailable." otherwise.
  static Json decode(const Json& typed);
  // null, string, bool, integer, number, list, string-keyed map; OnlineFailure
  // "Unsupported Online value." for anything else.
  static Json encode(const Json& plain);

  // 1 to 128 letters, digits, "_", "-" and ".", not starting with ".".
  static bool isSafeIdentifier(std::string_view text);
  // True for a text that parses as a date and time.
  static bool isTimestamp(const Json& value);
};

}  // namespace diro::accounts
