// The calculator's rules, key by key: chaining, the repeated "=", operands read back from the
// shown entry, the two sentences and how the next key clears them, and the forms of numbers
// at the edges of a double (built with the sanitizers, as every test is).

#include <diro/devices/diro_calculator_model.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace diro::devices {
namespace {

const std::string kMinus = "\u2212";
const std::string kTimes = "\u00D7";
const std::string kDivide = "\u00F7";
const std::string kBack = "\u232B";
const std::string kSign = "+/\u2212";

// Keys separated by blanks; a word of digits is typed one digit at a time.
std::vector<std::string> keysOf(const std::string& script) {
  std::vector<std::string> keys;
  std::istringstream words(script);
  for (std::string word; words >> word;) {
    const bool digits = word.find_first_not_of("0123456789.") == std::string::npos;
    if (digits && word.size() > 1) {
      for (char c : word) keys.emplace_back(1, c);
    } else {
      keys.push_back(word);
    }
  }
  return keys;
}

void run(DiroCalculatorModel& model, const std::string& script) {
  for (const std::string& key : keysOf(script)) model.press(key);
}

struct KeyCase {
  std::string keys;
  std::string entry;
  std::string expression;
};

TEST(DiroCalculatorModel, KeyTable) {
  const std::vector<KeyCase> cases = {
      // Strictly left to right, with the expression line of the last step.
      {"2 + 3 " + kTimes + " 4 =", "20", "5 " + kTimes + " 4 ="},
      // "=" repeats the last operation on the result.
      {"2 + 3 =", "5", "2 + 3 ="},
      {"2 + 3 = =", "8", "5 + 3 ="},
      {"2 + 3 = = =", "11", "8 + 3 ="},
      // The entry doubles as the right operand.
      {"12 + =", "24", "12 + 12 ="},
      // Two operators in a row: the second replaces the first.
      {"2 + " + kTimes + " 3 =", "6", "2 " + kTimes + " 3 ="},
      // After a result a digit starts afresh; a point starts "0." and keeps the line.
      {"2 + 3 = 7", "7", ""},
      {"2 + 3 = .", "0.", "2 + 3 ="},
      {"2 + 3 = . 5", "0.5", "2 + 3 ="},
      {"2 + 3 = 7 =", "7", ""},
      // Every operand is read back from the shown, rounded entry.
      {"1 " + kDivide + " 3 " + kTimes + " 3 =", "0.9999999999", "0.3333333333 " + kTimes + " 3 ="},
      {"0.1 + 0.2 =", "0.3", "0.1 + 0.2 ="},
      {"1 " + kDivide + " 3 =", "0.3333333333", "1 " + kDivide + " 3 ="},
      {"2 " + kDivide + " 3 =", "0.6666666667", "2 " + kDivide + " 3 ="},
      {"5 " + kMinus + " 8 =", kMinus + "3", "5 " + kMinus + " 8 ="},
      // A negative zero shows as 0.
      {"3 " + kSign + " " + kTimes + " 0 =", "0", kMinus + "3 " + kTimes + " 0 ="},
      // Ten decimals rounded half away from zero (1 / 2048 ends exactly on a half).
      {"1 " + kDivide + " 2048 =", "0.0004882813", "1 " + kDivide + " 2048 ="},
      {"0 " + kMinus + " 1 " + kDivide + " 2048 =", kMinus + "0.0004882813", kMinus + "1 " + kDivide + " 2048 ="},
      // A result whose ten decimals are all zero keeps its point.
      {"0.00000000001 + 1 =", "1.", "0. + 1 ="},
      {"9.99999999999 + 0 =", "10.", "10. + 0 ="},
      // Percent divides the entry; after an operator the next digit still starts a new entry.
      {"50 %", "0.5", ""},
      {"50 + %", "0.5", "50 +"},
      {"50 + % 2 =", "52", "50 + 2 ="},
      // Backspace: a digit off, a negative one-digit entry to 0, nothing after "=" or an operator.
      {"123 " + kBack, "12", ""},
      {"5 " + kSign + " " + kBack, "0", ""},
      {"12 " + kSign + " " + kBack, kMinus + "1", ""},
      {"2 + 3 = " + kBack, "5", "2 + 3 ="},
      {"23 + " + kBack, "23", "23 +"},
      {"1.5 " + kBack + " " + kBack, "1", ""},
      // Change sign: zero as typed, the minus sign U+2212 otherwise.
      {kSign, "0", ""},
      {"0. " + kSign, "0.", ""},
      {"3 " + kSign, kMinus + "3", ""},
      {"3 " + kSign + " " + kSign, "3", ""},
      {"3 " + kSign + " + 1 =", kMinus + "2", kMinus + "3 + 1 ="},
      // Typing: one point, no leading zeros, other texts change nothing.
      {"1 . . 5", "1.5", ""},
      {"007", "7", ""},
      {"4 x", "4", ""},
      {"4 + 5 AC", "0", ""},
      // Division by zero, and the next key.
      {"7 " + kDivide + " 0 =", std::string(DiroCalculatorModel::kDivideByZero), "7 " + kDivide + " 0 ="},
      {"7 " + kDivide + " 0 = 5", "5", ""},
      {"7 " + kDivide + " 0 = AC", "0", ""},
      {"7 " + kDivide + " 0 = +", "0", "0 +"},
      {"7 " + kDivide + " 0 = " + kSign, "0", ""},
      {"7 " + kDivide + " 0 +", std::string(DiroCalculatorModel::kDivideByZero), "7 " + kDivide},
      {"8 " + kDivide + " 2 = 0 =", "0", ""},
      {"8 " + kDivide + " 2 = 0 . 0 " + kDivide + " 0 =", std::string(DiroCalculatorModel::kDivideByZero),
       "0 " + kDivide + " 0 ="},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    DiroCalculatorModel model;
    run(model, c.keys);
    EXPECT_EQ(model.entry(), c.entry);
    EXPECT_EQ(model.expression(), c.expression);
  }
}

TEST(DiroCalculatorModel, ADivisionByZeroDropsThePendingStepButKeepsTheLastOperation) {
  DiroCalculatorModel model;
  run(model, "6 + 2 = " + kDivide + " 0 =");
  EXPECT_EQ(model.entry(), DiroCalculatorModel::kDivideByZero);
  EXPECT_FALSE(model.accumulator());
  EXPECT_FALSE(model.pendingOperator());
  EXPECT_TRUE(model.startNew());
  // The repeat of the earlier "6 + 2" stays until the next key clears everything.
  EXPECT_EQ(model.lastOperator(), "+");
  EXPECT_EQ(model.lastOperand(), 2);
  model.press("=");
  EXPECT_EQ(model.entry(), "0");
  EXPECT_FALSE(model.lastOperator());
}

TEST(DiroCalculatorModel, NotifiesAfterEveryKeyEvenOneThatChangesNothing) {
  DiroCalculatorModel model;
  std::vector<std::string> seen;
  platform::Subscription subscription = model.listen([&] { seen.push_back(model.entry()); });
  run(model, "1 2 x " + kBack);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "12", "12", "1"}));
}

// Whole numbers beyond the 64-bit range are written from their own decimal digits, and a result
// with no form (infinite, or not a number) shows "Number too large" until the next key.
TEST(DiroCalculatorModel, LargeProductsAreWrittenInFullUntilTheyHaveNoForm) {
  DiroCalculatorModel model;
  run(model, "10000000000 " + kTimes + " =");
  EXPECT_EQ(model.entry(), "100000000000000000000");
  EXPECT_EQ(model.expression(), "10000000000 " + kTimes + " 10000000000 =");
  model.press("=");
  EXPECT_EQ(model.entry(), "1000000000000000019884624838656") << "the exact value of the double 1e30";

  std::string previous;
  int presses = 2;
  while (model.entry() != DiroCalculatorModel::kTooLarge && presses < 40) {
    previous = model.entry();
    model.press("=");
    ++presses;
  }
  EXPECT_EQ(model.entry(), DiroCalculatorModel::kTooLarge);
  EXPECT_EQ(presses, 30) << "about 1e300 is the last power shown";
  EXPECT_GE(previous.size(), 300u);
  EXPECT_EQ(previous.find_first_not_of("0123456789"), std::string::npos) << previous;
  EXPECT_FALSE(model.accumulator());
  model.press("5");
  EXPECT_EQ(model.entry(), "5");
  EXPECT_EQ(model.expression(), "");
  EXPECT_FALSE(model.lastOperator());

  run(model, "AC 5 " + kMinus + " =");
  EXPECT_EQ(model.entry(), "0");
  run(model, "AC 123456789012345678 " + kTimes + " 1 =");
  EXPECT_EQ(model.entry(), "123456789012345680") << "the double nearest the typed number";
  run(model, "AC 9223372036854775807 + 1 =");
  EXPECT_EQ(model.entry(), "9223372036854775808");
  run(model, "AC 0 " + kMinus + " 9223372036854775807 " + kTimes + " 4 =");
  EXPECT_EQ(model.entry(), kMinus + "36893488147419103232");
}

TEST(DiroCalculatorModel, TypedNumbersBeyondTheRangeOfADoubleShowTheSentence) {
  const std::string huge(309, '9');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string tooLarge(DiroCalculatorModel::kTooLarge);
  struct Case {
    std::string keys;
    std::string entry;
    // The line keeps what it showed before the number with no form (unchecked: none).
    std::optional<std::string> expression;
  };
  const std::vector<Case> cases = {
      {huge + " +", tooLarge, ""},
      {huge + " " + kSign, tooLarge, ""},
      {huge + " %", tooLarge, ""},
      {"1 + " + huge + " =", tooLarge, "1 +"},
      {"1 + " + huge + " +", tooLarge, "1 +"},
      // Zero times an infinite operand is not a number.
      {"0 " + kTimes + " " + huge + " " + kTimes, tooLarge, "0 " + kTimes},
      // The repeat of "+ 3" on a typed entry ("0." and backspace keep the last operation).
      {"2 + 3 = . " + kBack + " " + huge + " =", tooLarge, "2 + 3 ="},
      {huge + " + 1", "1", ""},
      // A typed number too small for a double is zero.
      {tiny + " + 1 =", "1", "0 + 1 ="},
      {tiny + " " + kSign, tiny, ""},
      // 308 digits still have a form.
      {std::string(308, '9') + " " + kTimes + " 1 =",
       "1000000000000000010979063629440455417404923096773118463368106829031575854049"
       "1149153716332897849468889906124966972117251561159028374314008832830700919814"
       "6046031271664502933027185697489699588559043338384466165001178426897626212945"
       "1776280911957867074581227839701717844151052918028932078732729748857154302231"
       "18336"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.substr(0, 40));
    DiroCalculatorModel model;
    run(model, c.keys);
    EXPECT_EQ(model.entry(), c.entry);
    if (c.expression) EXPECT_EQ(model.expression(), *c.expression);
  }
}

}  // namespace
}  // namespace diro::devices
