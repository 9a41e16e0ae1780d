#pragma once

// The text helpers every finance screen formats feed values with. Values are JSON as the feed
// sent them: anything of an unexpected type reads as missing, never as an error.

#include <diro/platform/json.h>

#include <optional>
#include <string>

namespace diro::finance {

using platform::OrderedJson;

struct ZuVaderezuzFormat {
  // A text value, cut to its first 2000 UTF-16 units (never inside a character); anything
  // else gives `fallback`.
  static std::string text(const OrderedJson& value, const std::string& fallback = "");
  // A finite number, else nothing.
  static std::optional<double> number(const OrderedJson& value);
  // "+12.50%", "-3.00%", or "Not available".
  static std::string pct(const OrderedJson& value);
  // "$2.50B", "€0.042100", "CHF 12.00", "15.00 (currency unavailable)", or "Not available".
  static std::string money(const OrderedJson& value, const std::string& currency = "USD");
  // An ISO-8601 date-time as "2026-03-05 07:04:09" in local time, or "Not available".
  static std::string date(const OrderedJson& value);
};

}  // namespace diro::finance
