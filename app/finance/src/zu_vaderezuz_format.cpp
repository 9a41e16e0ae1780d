/*
 * Turns loosely typed JSON values into display strings for text, percentages, amounts and dates.
 * The percentage and amount formatters first pass through one shared numeric check and answer "Not
 * available" when it yields nothing. The date formatter reads its source through the text helper,
 * parses it as ISO time and prints it in the machine's local zone.
 */
#include <diro/finance/zu_vaderezuz_format.h>

#include <diro/platform/iso_time.h>
#include <diro/platform/utf16_text.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace diro::finance {

namespace {

// Counted in UTF-16 units, not in bytes or code points.
constexpr int kTextLimit = 2000;

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string currencyPrefix(const std::string& code) {
  if (code == "USD") return "$";
  if (code == "EUR") return "€";
  if (code == "GBP") return "£";
  if (code == "JPY") return "¥";
  if (code.empty()) return "";
  return code + " ";
}

}  // namespace

std::string ZuVaderezuzFormat::text(const OrderedJson& value, const std::string& fallback) {
  if (!value.is_string()) return fallback;
  const auto& whole = value.get_ref<const std::string&>();
  // The byte count is a cheap upper bound: "é" takes 2 bytes but 1 unit, so a text of at most 2000
  // bytes fits without being counted.
  if (whole.size() <= static_cast<std::size_t>(kTextLimit)) return whole;  // bytes >= units
  if (platform::utf16Length(whole) <= kTextLimit) return whole;
  std::size_t end = platform::byteOffsetOfUtf16(whole, kTextLimit);
  return whole.substr(0, end);
}

std::optional<double> ZuVaderezuzFormat::number(const OrderedJson& value) {
  if (!value.is_number()) return std::nullopt;
  double number = value.get<double>();
  // JSON built in memory can hold NaN or infinity, which would otherwise be printed as words.
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::string ZuVaderezuzFormat::pct(const OrderedJson& value) {
  auto number = ZuVaderezuzFormat::number(value);
  if (!number) return "Not available";
  // Negative zero counts as zero: it would print as "-0.00" behind the plus sign.
  const double shown = *number == 0 ? 0.0 : *number;
  // Only the plus is added here, as a minus comes from the number itself: 1.5 gives "+1.50%" and
  // -2 gives "-2.00%".
  return (shown >= 0 ? "+" : "") + fixed(shown, 2) + "%";
}

std::string ZuVaderezuzFormat::money(const OrderedJson& value, const std::string& currency) {
  auto number = ZuVaderezuzFormat::number(value);
  if (!number) return "Not available";
  std::string suffix = currency.empty() ? " (currency unavailable)" : "";
  // The magnitude picks the scale while the signed value is printed, so -2500000 in USD becomes
  // "$-2.50M". Below 1, six decimals keep small prices visible: 0.0123 prints as 0.012300.
  double magnitude = std::fabs(*number);
  std::string digits;
  if (magnitude >= 1e9) {
    digits = fixed(*number / 1e9, 2) + "B";
  } else if (magnitude >= 1e6) {
    digits = fixed(*number / 1e6, 2) + "M";
  } else if (magnitude < 1) {
    digits = fixed(*number, 6);
  } else {
    digits = fixed(*number, 2);
  }
  return currencyPrefix(currency) + digits + suffix;
}

std::string ZuVaderezuzFormat::date(const OrderedJson& value) {
  std::string source = text(value);
  platform::UtcTime moment;
  try {
    moment = platform::parseIsoDateTime(source, platform::ZoneWhenAbsent::local);
  } catch (const FormatError&) {
    return "Not available";
  }
  // Floor rounds towards the past even before 1970, where a plain cast would move half a second
  // before the epoch forward to 0 instead of back to -1.
  auto seconds = std::chrono::floor<std::chrono::seconds>(moment);
  std::time_t whole = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(seconds));
  std::tm local{};
  if (localtime_r(&whole, &local) == nullptr) return "Not available";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

}  // namespace diro::finance
