/*
 * Checks how typed usernames are normalized or refused, and how a name maps to a synthetic mail
 * address and back. Normalizing reports a bad name by throwing, while reading an address back
 * answers with nothing.
 */
#include <diro/accounts/diro_username.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace diro::accounts {
namespace {

TEST(DiroUsernameTest, NormalizeKeepsOnlyValidNames) {
  struct Case {
    std::string typed;
    std::optional<std::string> normalized;  // nothing: refused
  };
  // "  @Grace.Hopper_1  " is trimmed, loses one leading @ and is lower-cased. Only one @ is
  // dropped, so "@@abc" is refused. Lengths 3 and 30 pass, 2 and 31 do not, and a name may not
  // start with a hyphen or end with a period.
  const Case cases[] = {
      {"  @Grace.Hopper_1  ", "grace.hopper_1"},
      // No-break and ideographic spaces (a paste, an Asian keyboard) are trimmed too.
      {"\u00a0@Ada\u3000", "ada"},
      {"\ufeffada\u2009\n", "ada"},
      {"a\u00a0b", std::nullopt},
      {"abc", "abc"},
      {"a-b", "a-b"},
      {std::string(30, 'x'), std::string(30, 'x')},
      {"ab", std::nullopt},
      {"-abc", std::nullopt},
      {"abc.", std::nullopt},
      {"ab c", std::nullopt},
      {std::string(31, 'x'), std::nullopt},
      {"@@abc", std::nullopt},
      {"caf\u00e9", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.normalized) {
      EXPECT_EQ(DiroUsername::normalize(c.typed), *c.normalized);
    } else {
      try {
        DiroUsername::normalize(c.typed);
        ADD_FAILURE() << "accepted";
      } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(),
                     "Username must be 3\u201330 characters and use only letters, numbers, "
                     "periods, underscores, or hyphens.");
      }
    }
  }
}

TEST(DiroUsernameTest, SyntheticAddressRoundTripsOnlyOnTheAccountDomain) {
  const std::string domain = DiroUsername::accountMailDomain();
  EXPECT_EQ(DiroUsername::firebaseEmail(" @Ada "), "ada@" + domain);
  EXPECT_EQ(DiroUsername::fromFirebaseEmail("  ADA@" + domain + " "), "ada");
  EXPECT_EQ(DiroUsername::fromFirebaseEmail("ada@example.com"), std::nullopt);
  // The domain is right here, but the name must still pass the username rules, and one character
  // is too short.
  EXPECT_EQ(DiroUsername::fromFirebaseEmail("a@" + domain), std::nullopt);
  EXPECT_EQ(DiroUsername::fromFirebaseEmail("-ada@" + domain), std::nullopt);
  // This address ends with the domain's text, so a plain suffix check would accept it; the whole
  // part after the @ has to match.
  EXPECT_EQ(DiroUsername::fromFirebaseEmail("ada@x" + domain), std::nullopt);
}

}  // namespace
}  // namespace diro::accounts
