/*
 * Turns a small text file into a clamped scale and holds it for the run. restore reads the whole
 * file, treats an unreadable one as absent, and passes the text to scaleFromText, which falls back
 * to 1.0 for whatever is not a complete finite number. setValue changes the held value and
 * notifies; it does not write the file.
 */
#include <diro/page_services/text_size.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace diro::page_services {
namespace {

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::string_view trimmed(std::string_view text) {
  const char* blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

DiroTextSizeController::DiroTextSizeController(double value, std::filesystem::path file)
    : value_(std::clamp(value, kMinimum, kMaximum)), file_(std::move(file)) {}

double DiroTextSizeController::scaleFromText(std::optional<std::string_view> text) {
  if (!text) return kMinimum;
  std::string_view number = trimmed(*text);
  // std::from_chars accepts a minus sign but no plus, so "+1.25" is cut to "1.25".
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty()) return kMinimum;
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text has to be a number: "1.2x" stops at the x and gives 1.0, not 1.2.
  if (error != std::errc() || end != number.data() + number.size()) return kMinimum;
  // from_chars also reads "inf" and "nan"; clamping would make the first 1.5 and let the second
  // through.
  if (!std::isfinite(value)) return kMinimum;
  return std::clamp(value, kMinimum, kMaximum);
}

platform::Task<std::shared_ptr<DiroTextSizeController>> DiroTextSizeController::restore(
    std::filesystem::path file) {
  std::optional<std::string> text;
  try {
    text = readWholeFile(file);
  } catch (const std::exception&) {
    text.reset();
  }
  std::optional<std::string_view> view;
  if (text) view = *text;
  co_return std::make_shared<DiroTextSizeController>(scaleFromText(view), std::move(file));
}

void DiroTextSizeController::setValue(double value) {
  value = std::clamp(value, kMinimum, kMaximum);
  // Compared after clamping, so setting 2.0 while at 1.5 notifies no one.
  if (value == value_) return;
  value_ = value;
  notifyListeners();
}

}  // namespace diro::page_services
