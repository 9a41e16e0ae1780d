#include <diro/devices/diro_calculator_model.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace diro::devices {
namespace {

constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kPlus = "+";
constexpr std::string_view kTimes = "\u00D7";
constexpr std::string_view kDivide = "\u00F7";

bool isOperator(std::string_view key) { return key == kPlus || key == kMinus || key == kTimes || key == kDivide; }

// The first hyphen-minus of `text` as the minus sign, or the other way round.
std::string replaceFirst(std::string text, std::string_view from, std::string_view to) {
  if (std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// `x` with exactly ten decimals, rounded half away from zero as a pocket calculator does. The
// exact decimal expansion is written first (a finite double has at most 1,074 decimals), so a
// value just below a half is never rounded twice.
std::string tenDecimals(double x) {
  char exact[1200];
  const std::to_chars_result written = std::to_chars(exact, exact + sizeof exact, x, std::chars_format::fixed, 1074);
  std::string digits(exact, written.ptr);
  const std::size_t point = digits.find('.');
  const bool roundUp = digits[point + 11] >= '5';
  digits.resize(point + 11);
  for (std::size_t i = digits.size(); roundUp && i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] == '-') {
      digits.insert(i + 1, "1");
      break;
    }
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
    if (i == 0) digits.insert(0, "1");
  }
  return digits;
}

}  // namespace

void DiroCalculatorModel::press(std::string_view key) {
  if (showsFailure() && key != "AC") reset();
  if (isDigit(key)) {
    enterDigit(key);
  } else if (key == ".") {
    enterDecimal();
  } else if (isOperator(key)) {
    chooseOperator(std::string(key));
  } else if (key == "=") {
    equals();
  } else if (key == "+/\u2212") {
    toggleSign();
  } else if (key == "%") {
    percent();
  } else if (key == "\u232B") {
    backspace();
  } else if (key == "AC") {
    reset();
  }
  notifyListeners();
}

bool DiroCalculatorModel::showsFailure() const { return entry_ == kDivideByZero || entry_ == kTooLarge; }

void DiroCalculatorModel::enterDigit(std::string_view digit) {
  if (!startNew_ && entry_ != "0") {
    entry_ += digit;
    return;
  }
  if (startNew_ && !pendingOperator_) {
    // A fresh calculation begins.
    lastOperator_.reset();
    lastOperand_.reset();
    expression_.clear();
  }
  entry_ = std::string(digit);
  startNew_ = false;
}

void DiroCalculatorModel::enterDecimal() {
  if (startNew_) {
    entry_ = "0.";
    startNew_ = false;
  } else if (entry_.find('.') == std::string::npos) {
    entry_ += '.';
  }
}

void DiroCalculatorModel::chooseOperator(const std::string& op) {
  if (!pendingOperator_ || startNew_) {
    // Two operators in a row: the second replaces the first.
    const double left = value();
    if (!std::isfinite(left)) return fail(kTooLarge);
    accumulator_ = left;
  } else if (!applyPending()) {
    return;
  }
  pendingOperator_ = op;
  expression_ = format(*accumulator_) + " " + op;
  startNew_ = true;
}

bool DiroCalculatorModel::applyPending() {
  if (!accumulator_ || !pendingOperator_) return true;
  if (!apply(*pendingOperator_, *accumulator_, value())) return false;
  accumulator_ = value();
  return true;
}

bool DiroCalculatorModel::apply(const std::string& op, double a, double b) {
  if (op == kDivide && b == 0) {
    fail(kDivideByZero);
    return false;
  }
  double result = b;
  if (op == kPlus) {
    result = a + b;
  } else if (op == kMinus) {
    result = a - b;
  } else if (op == kTimes) {
    result = a * b;
  } else if (op == kDivide) {
    result = a / b;
  }
  return show(result);
}

void DiroCalculatorModel::equals() {
  if (accumulator_ && pendingOperator_) {
    const std::string op = *pendingOperator_;
    const double a = *accumulator_;
    const double b = value();
    if (!std::isfinite(b)) return fail(kTooLarge);
    expression_ = format(a) + " " + op + " " + format(b) + " =";
    if (!apply(op, a, b)) return;
    lastOperator_ = op;
    lastOperand_ = b;
    accumulator_.reset();
    pendingOperator_.reset();
    startNew_ = true;
  } else if (lastOperator_) {
    const double c = value();
    if (!std::isfinite(c)) return fail(kTooLarge);
    expression_ = format(c) + " " + *lastOperator_ + " " + format(*lastOperand_) + " =";
    apply(*lastOperator_, c, *lastOperand_);  // a failure leaves its sentence
    startNew_ = true;
  }
}

void DiroCalculatorModel::toggleSign() {
  // Zero, "0." and a negative zero included, is left as typed.
  if (const double v = value(); v != 0) show(-v);
}

void DiroCalculatorModel::percent() { show(value() / 100); }

void DiroCalculatorModel::backspace() {
  if (startNew_) return;
  const std::size_t digits = entry_.rfind(kMinus, 0) == 0 ? entry_.size() - kMinus.size() : entry_.size();
  if (digits > 1) {
    entry_.pop_back();  // digits and the point are one byte each
  } else {
    entry_ = "0";
  }
}

void DiroCalculatorModel::reset() {
  entry_ = "0";
  expression_.clear();
  accumulator_.reset();
  pendingOperator_.reset();
  lastOperator_.reset();
  lastOperand_.reset();
  startNew_ = false;
}

void DiroCalculatorModel::fail(std::string_view sentence) {
  entry_ = std::string(sentence);
  accumulator_.reset();
  pendingOperator_.reset();
  startNew_ = true;
}

bool DiroCalculatorModel::show(double x) {
  // An infinite result (typed entries of over 308 digits, or a product repeated by "=") or one
  // that is not a number has no form to show.
  if (!std::isfinite(x)) {
    fail(kTooLarge);
    return false;
  }
  entry_ = format(x);
  return true;
}

bool DiroCalculatorModel::isDigit(std::string_view key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

double DiroCalculatorModel::value() const {
  const std::string text = replaceFirst(entry_, kMinus, "-");
  double parsed = 0;
  const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (read.ec == std::errc::result_out_of_range) {
    // Typed digits beyond the range of a double: infinite when the whole part has a digit
    // other than zero, else too small to be anything but zero.
    const bool negative = text.front() == '-';
    const std::string whole = text.substr(negative ? 1 : 0, text.find('.') - (negative ? 1 : 0));
    const bool large = whole.find_first_not_of('0') != std::string::npos;
    parsed = large ? HUGE_VAL : 0.0;
    return negative ? -parsed : parsed;
  }
  return parsed;
}

std::string DiroCalculatorModel::format(double x) {
  std::string text;
  if (x != std::trunc(x)) {
    text = tenDecimals(x);
    // The trailing zeros go, which may leave the point: 1.0000000000 shows "1.".
    text.erase(text.find_last_not_of('0') + 1);
  } else if (x == 0) {
    text = "0";  // a negative zero too
  } else {
    // The whole number from its own decimal digits: exact at every size, where a conversion to
    // a 64-bit integer would be undefined beyond its range.
    char digits[400];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, 0);
    text.assign(digits, written.ptr);
  }
  return replaceFirst(std::move(text), "-", kMinus);
}

}  // namespace diro::devices
