#pragma once

// DiroCalculatorModel: the state and rules of the four-function calculator. Keys arrive one at
// a time through press(); operations chain strictly from left to right, "=" repeats the last
// operation, "%" divides the entry by 100, and every operand (an intermediate result too) is
// read back from the entry as shown, so a chain goes on from the rounded value.
//
// A division by zero shows "Cannot divide by zero" and a result too large for a number
// (infinite, or not a number) "Number too large"; either sentence stays until the next key,
// which first clears everything ("AC" only clears).
//
// Numbers are shown with the minus sign U+2212: the keys are "0".."9", ".", "+", "−" (U+2212),
// "×" (U+00D7), "÷" (U+00F7), "=", "+/−", "%", "⌫" (U+232B) and "AC".

#include <diro/platform/change_notifier.h>

#include <optional>
#include <string>
#include <string_view>

namespace diro::devices {

class DiroCalculatorModel : public platform::ChangeNotifier {
 public:
  static constexpr std::string_view kDivideByZero = "Cannot divide by zero";
  static constexpr std::string_view kTooLarge = "Number too large";

  // Handles one key text (any other text changes nothing), then notifies the listeners.
  void press(std::string_view key);

  // The number being typed or the last result as shown, or one of the two sentences.
  const std::string& entry() const { return entry_; }
  // The line above the entry.
  const std::string& expression() const { return expression_; }
  const std::optional<double>& accumulator() const { return accumulator_; }
  const std::optional<std::string>& pendingOperator() const { return pendingOperator_; }
  const std::optional<std::string>& lastOperator() const { return lastOperator_; }
  const std::optional<double>& lastOperand() const { return lastOperand_; }
  // The next digit or point starts a new entry.
  bool startNew() const { return startNew_; }

 private:
  void enterDigit(std::string_view digit);
  void enterDecimal();
  void chooseOperator(const std::string& op);
  bool applyPending();
  bool apply(const std::string& op, double a, double b);
  void equals();
  void toggleSign();
  void percent();
  void backspace();
  void reset();
  // Shows `sentence` in place of the entry and drops the pending calculation.
  void fail(std::string_view sentence);
  // Shows `x`, or fails with "Number too large" when it has no form; false then.
  bool show(double x);
  bool showsFailure() const;
  static bool isDigit(std::string_view key);
  // The entry read as a number.
  double value() const;
  static std::string format(double x);

  std::string entry_ = "0";
  std::string expression_;
  std::optional<double> accumulator_;
  std::optional<std::string> pendingOperator_;
  std::optional<std::string> lastOperator_;
  std::optional<double> lastOperand_;
  bool startNew_ = false;
};

}  // namespace diro::devices
