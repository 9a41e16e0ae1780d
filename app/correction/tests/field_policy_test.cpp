/*
 * Checks the rules that decide whether a field's text is offered for correction, and with what
 * context. The first half is a table whose rows feed shouldBypass one combination of settings and
 * text at a time. The second half builds fields and passes them to contextFor and isEditable, with
 * no correction host or engine running.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_editing_controller.h>
#include <diro/correction/wendril_field_policy.h>
#include <diro/ui/text_field.h>

#include <string>

namespace diro::correction {
namespace {

using ui::KeyboardKind;
using ui::KeyboardType;

// The defaults describe a field that is not bypassed, so a row states just what it changes and a
// bypass can be traced to that change. Designated initializers must follow the member order, so
// moving a member here breaks rows that set both it and a neighbour.
struct BypassCase {
  const char* name;
  std::string text = "I saw teh cat";
  KeyboardType keyboard{};
  bool obscure = false;
  bool autocorrect = true;
  bool suggestions = true;
  bool bypassed = false;
};

// GoogleTest prints a failing parameter through this operator. It has to stay in the namespace of
// BypassCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const BypassCase& c) { return out << c.name; }

class Bypass : public ::testing::TestWithParam<BypassCase> {};

TEST_P(Bypass, LeavesSecretsNumbersAddressesAndCodeAlone) {
  const BypassCase& c = GetParam();
  EXPECT_EQ(DiroWendrilFieldPolicy::shouldBypass(c.autocorrect, c.suggestions, c.keyboard, c.obscure, c.text),
            c.bypassed);
}

// 600 units overfill the 512-unit window. Both filler rows build 610 units, so the window starts
// at offset 98: an import at offset 601 lies inside it, while one at offset 0 ends well before it.
const std::string kFiller(600, 'a');

// Neighbouring rows mark the edges of a rule. A plain number is bypassed, but a signed or decimal
// one is not; a semicolon counts at the end, even with two spaces after it, but not in
// mid-sentence; "<div" is a tag, "< 4" is not.
INSTANTIATE_TEST_SUITE_P(
    Table, Bypass,
    ::testing::Values(
        BypassCase{.name = "plain prose"},
        BypassCase{.name = "multi-line prose", .keyboard = {KeyboardKind::multiline}},
        BypassCase{.name = "obscured text", .obscure = true, .bypassed = true},
        BypassCase{.name = "plain number", .keyboard = KeyboardType::number(), .bypassed = true},
        BypassCase{.name = "signed number", .keyboard = KeyboardType::number(true, false)},
        BypassCase{.name = "decimal number", .keyboard = KeyboardType::number(false, true)},
        BypassCase{.name = "phone", .keyboard = {KeyboardKind::phone}, .bypassed = true},
        BypassCase{.name = "date and time", .keyboard = {KeyboardKind::datetime}, .bypassed = true},
        BypassCase{.name = "url", .keyboard = {KeyboardKind::url}, .bypassed = true},
        BypassCase{.name = "e-mail", .keyboard = {KeyboardKind::emailAddress}, .bypassed = true},
        BypassCase{.name = "visible password", .keyboard = {KeyboardKind::visiblePassword}, .bypassed = true},
        BypassCase{.name = "shell keyboard", .keyboard = {KeyboardKind::none}},
        BypassCase{.name = "autocorrect off", .autocorrect = false, .bypassed = true},
        BypassCase{.name = "suggestions off", .suggestions = false, .bypassed = true},
        BypassCase{.name = "import at the start", .text = "import os", .bypassed = true},
        BypassCase{.name = "indented import on a later line", .text = "see this\n  import os", .bypassed = true},
        BypassCase{.name = "import inside the last 512 units", .text = kFiller + "\nimport os", .bypassed = true},
        BypassCase{.name = "import further back than 512 units", .text = "import os\n" + kFiller},
        BypassCase{.name = "import inside a sentence", .text = "we import tea"},
        BypassCase{.name = "a trailing semicolon", .text = "x = 1;  ", .bypassed = true},
        BypassCase{.name = "a semicolon inside", .text = "this; that"},
        BypassCase{.name = "a closing brace", .text = "if (x) { y }", .bypassed = true},
        BypassCase{.name = "an arrow", .text = "a => b later", .bypassed = true},
        BypassCase{.name = "a double colon", .text = "std::string here", .bypassed = true},
        BypassCase{.name = "a markup tag", .text = "see <div class=x> here", .bypassed = true},
        BypassCase{.name = "a comparison is no tag", .text = "if 3 < 4 then"}));

TEST(FieldPolicy, ContextComesFromTheFieldAndItsController) {
  DiroWendrilEditingController own;
  own.correctionContext.audience = DiroWendrilAudience::friend_;
  ui::TextField single(own, {});
  std::optional<DiroWendrilContext> context = DiroWendrilFieldPolicy::contextFor(single, "hello");
  ASSERT_TRUE(context);
  EXPECT_FALSE(context->conversational);
  EXPECT_EQ(context->audience, DiroWendrilAudience::friend_);

  // The single-line limit leaves the field's default keyboard as the reason for a conversational
  // context; the next field reverses this, with a plain keyboard and no line limit.
  ui::MultilineTextField notes({.maxLines = 1});
  ASSERT_TRUE(DiroWendrilFieldPolicy::contextFor(notes, "hello"));
  EXPECT_TRUE(DiroWendrilFieldPolicy::contextFor(notes, "hello")->conversational) << "a multi-line keyboard";
  ui::MultilineTextField unlimited({.keyboardType = KeyboardType{}, .maxLines = std::nullopt});
  EXPECT_TRUE(DiroWendrilFieldPolicy::contextFor(unlimited, "hello")->conversational) << "no line limit";

  ui::TextField secret({.obscureText = true});
  EXPECT_FALSE(DiroWendrilFieldPolicy::contextFor(secret, "hello"));
  // The same field gave a context for "hello" above, so the text passed in decides here.
  EXPECT_FALSE(DiroWendrilFieldPolicy::contextFor(single, "import os"));
}

// The first two fields differ just in their keyboard, which isolates the exception to read-only.
TEST(FieldPolicy, OnlyTheShellKeyboardMakesAReadOnlyFieldEditable) {
  ui::TextField fedByShell({.readOnly = true, .keyboardType = KeyboardType{KeyboardKind::none}});
  ui::TextField readOnly({.readOnly = true});
  ui::TextField open(ui::TextFieldOptions{});
  EXPECT_TRUE(DiroWendrilFieldPolicy::isEditable(fedByShell));
  EXPECT_FALSE(DiroWendrilFieldPolicy::isEditable(readOnly));
  EXPECT_TRUE(DiroWendrilFieldPolicy::isEditable(open));
}

}  // namespace
}  // namespace diro::correction
