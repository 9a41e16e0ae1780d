// The privacy guard and the word count of Codex passages: ASCII word boundaries and digits,
// Unicode white space, and the order in which the categories are decided.

#include <diro/platform/errors.h>
#include <diro/shopping/shop_codex_evidence.h>
#include <diro/shopping/shop_privacy_guard.h>

#include <gtest/gtest.h>

namespace diro::shopping {
namespace {

using Category = OstrelShopPrivacyCategory;

TEST(ShopPrivacyGuardTest, DecidesTheCategoryOfATextLikeTheStorePageWould) {
  // The words "pin" and "otp" must stand alone, so "spin" and "pins" pass. A card number is a run
  // of at least 13 ASCII digits with at most one space or hyphen between neighbours: 12 digits,
  // doubled spaces or no-break spaces do not count. White space between "credit" and "card" may be
  // any Unicode kind or absent, but a hyphen there does not match. When several categories fit,
  // verification wins over payment, and payment over credential.
  const std::vector<std::pair<std::string, Category>> cases = {
      {"Oat milk for the week", Category::none},
      {"my pin is 1234", Category::credential},
      {"PIN", Category::credential},
      {"Pin-code", Category::credential},
      {"a spin bike", Category::none},
      {"pins and needles", Category::none},
      {"PassWord reset", Category::credential},
      {"passcode", Category::credential},
      {"\u00e9pin", Category::credential},  // \b is ASCII: an accented letter is no word character
      {"one time code", Category::verification},
      {"one-time password", Category::verification},
      {"One time\u2003password", Category::verification},
      // Only a space or a hyphen may join "one" and "time"; the password is still caught.
      {"one\u00a0time password", Category::credential},
      {"my OTP arrived", Category::verification},
      {"enable 2fa", Category::verification},
      {"verificationcode", Category::verification},
      {"use my credit card", Category::payment},
      {"credit\u00a0card", Category::payment},
      {"credit\u3000card", Category::payment},
      {"creditcard", Category::payment},
      {"credit-card", Category::none},
      {"CVV", Category::payment},
      {"4111 1111 1111 1111", Category::payment},
      {"4111-1111-1111-1111", Category::payment},
      {"4 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", Category::payment},
      {"4  1  1  1  1  1  1  1  1  1  1  1  1  1  1  1", Category::none},
      {"4\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01\u00a01",
       Category::none},
      {"123456789012", Category::none},
      {"1234567890123", Category::payment},
      {"\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0661\u0662\u0663\u0664", Category::none},
      // Verification is decided before the card run and the password.
      {"otp 4111111111111111 password", Category::verification},
      {"card number and password", Category::payment},
  };
  for (const auto& [text, category] : cases) {
    SCOPED_TRACE(text);
    const OstrelShopPrivacyResult result = OstrelShopPrivacyGuard::check(text);
    EXPECT_EQ(result.category, category);
    // A text is allowed exactly when no category was found, and the refused categories share one
    // explanation.
    EXPECT_EQ(result.allowed, category == Category::none);
    EXPECT_EQ(result.explanation, category == Category::none ? "" : kOstrelShopPrivacyExplanation);
  }
  EXPECT_EQ(OstrelShopPrivacyGuard::check("milk").toString(),
            "OstrelShopPrivacyResult({allowed: true, category: none, explanation: })");
  EXPECT_EQ(OstrelShopPrivacyGuard::check("cvc").toJson().dump(),
            std::string(R"({"allowed":false,"category":"payment","explanation":")") +
                kOstrelShopPrivacyExplanation + "\"}");
}

TEST(ShopPrivacyGuardTest, RefusesTextsOverTheLimitInUtf16Units) {
  EXPECT_TRUE(OstrelShopPrivacyGuard::check(std::string(4000, 'a')).allowed);
  std::string astral;
  // Each character is two UTF-16 units, so 2000 of them reach the limit of 4000 exactly, although
  // they take 8000 bytes.
  for (int i = 0; i < 2000; ++i) astral += "\U0001F34E";
  EXPECT_TRUE(OstrelShopPrivacyGuard::check(astral).allowed);
  try {
    OstrelShopPrivacyGuard::check(astral + "a");
    // Reached when check() does not throw. FAIL() records the failure and returns; it throws
    // nothing the catch below could take.
    FAIL();
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "input");
    // The error carries the measured length, not the text that was refused.
    EXPECT_EQ(error.invalidValue(), "4001");
    EXPECT_EQ(error.message(), "Shop input is limited to 4000 characters.");
  }
}

accounts::OstrelConquerorPassage passage(std::string text, int wordStart, int wordEnd) {
  return accounts::OstrelConquerorPassage({.bookId = "book", .title = "Title", .source = "Source",
                                           .matchedTerm = "oats", .wordStart = wordStart,
                                           .wordEnd = wordEnd, .text = std::move(text)});
}

// Builds "w0 w1 w2" and so on, with the digit starting again after w9. Each token counts as one
// word, so the text has exactly count words.
std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " w" : "w") + std::to_string(i % 10);
  return text;
}

// Builds the evidence for its checks alone and returns the FormatError text, or an empty string if
// it was accepted. Messages about a passage differ from those about the evidence as a whole, which
// shows the level that refused.
std::string failureOf(std::string revision, std::vector<accounts::OstrelConquerorPassage> passages) {
  try {
    OstrelShopCodexEvidence evidence(std::move(revision), std::move(passages));
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

TEST(ShopCodexEvidenceTest, PassageBoundsMatchTheWordsOfTheText) {
  EXPECT_EQ(ostrelShopWordCount("well-known Noah\u2019s ark, o'er the sea"), 6);
  // A hyphen or apostrophe joins two parts only when it stands alone between word characters. Here
  // each one is doubled or at an edge, so the seven letters count as seven words.
  EXPECT_EQ(ostrelShopWordCount("a- -b a--b a''b \u2019a"), 7);
  // Accented letters are not word characters and split the text into "caf", "na" and "ve".
  EXPECT_EQ(ostrelShopWordCount("caf\u00e9 na\u00efve"), 3);
  EXPECT_EQ(ostrelShopWordCount(" \u2014 "), 0);

  EXPECT_EQ(failureOf("r1", {passage(words(12), 0, 12)}), "");
  EXPECT_EQ(failureOf("r1", {passage(words(12), 0, 11)}), "Invalid Shop Codex passage.");
  // The range is half open and need not start at zero: 7 - 5 = 2 matches the two joined words.
  // What counts is that its length equals the word count of the text, from 1 to 1000.
  EXPECT_EQ(failureOf("r1", {passage("twenty-one o'clock", 5, 7)}), "");
  EXPECT_EQ(failureOf("r1", {passage(words(1001), 0, 1001)}), "Invalid Shop Codex passage.");
  EXPECT_EQ(failureOf("r1", {passage("...", 0, 1)}), "Invalid Shop Codex passage.");
  const std::vector<accounts::OstrelConquerorPassage> twenty(20, passage(words(1000), 0, 1000));
  EXPECT_EQ(failureOf("r1", twenty), "");
  std::vector<accounts::OstrelConquerorPassage> twentyOne = twenty;
  // The added passage is valid by itself, so the refusal below can only come from the count of 21.
  twentyOne.push_back(passage("one", 0, 1));
  EXPECT_EQ(failureOf("r1", twentyOne), "Invalid Shop Codex evidence.");
  EXPECT_EQ(failureOf("r1", {}), "Invalid Shop Codex evidence.");
  EXPECT_EQ(failureOf(std::string(128, 'r'), {passage("one", 0, 1)}), "");
  EXPECT_EQ(failureOf(std::string(129, 'r'), {passage("one", 0, 1)}), "Invalid Shop Codex evidence.");
  EXPECT_EQ(failureOf("", {passage("one", 0, 1)}), "Invalid Shop Codex evidence.");
}

}  // namespace
}  // namespace diro::shopping
