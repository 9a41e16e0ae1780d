/*
 * Pins down how a saved profile is matched to the fields of an application form. Small builders
 * make profiles, fields and options as JSON, and the main table runs one field at a time through
 * diroApplicationSuggestions. The remaining tests cover what that table cannot show: order across
 * several fields, the filtering of options, the list of values to choose from, and the two text
 * foldings.
 */
#include <diro/jobs/application_answers.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace diro::jobs {
namespace {

using platform::Json;

// Goes through fromMap, so the sample data must itself be a readable profile, or the helper throws
// before the test checks anything.
DiroApplicationProfile profileWith(Json fields, Json answers = Json::array(), Json work = Json::array()) {
  return DiroApplicationProfile::fromMap(Json{{"version", 1}, {"fields", std::move(fields)}, {"work", std::move(work)},
                                              {"education", Json::array()}, {"references", Json::array()},
                                              {"answers", std::move(answers)}});
}

Json field(const std::string& label, const std::string& type = "text", Json extra = Json::object()) {
  Json made{{"id", "f1"}, {"label", label}, {"name", ""}, {"type", type}, {"filled", false}, {"required", false},
            {"options", Json::array()}};
  // Members of `extra` overwrite the defaults of the same name, so a case states only what
  // differs, such as `filled` or `context`.
  made.update(extra);
  return made;
}

Json option(const std::string& value, const std::string& label, bool disabled = false) {
  Json made{{"value", value}, {"label", label}};
  // The flag is written only when true, so ordinary options also cover an absent `disabled`.
  if (disabled) made["disabled"] = true;
  return made;
}

// Values are codes and labels are names, which lets a case show which of the two matched: "us"
// finds US by its value, "Canada" finds CA by its label.
const Json kCountries = Json::array({option("US", "United States"), option("CA", "Canada")});

// Expects at most one suggestion and returns its value, or nothing if there is none. `one` must
// keep the id "f1" that `field` gives it. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
std::optional<std::string> suggestionFor(const DiroApplicationProfile& profile, const Json& one, bool savedAnswers = true) {
  const auto suggestions = diroApplicationSuggestions(profile, Json::array({one}), savedAnswers);
  if (suggestions.empty()) return std::nullopt;
  EXPECT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].first, "f1");
  return suggestions[0].second;
}

TEST(ApplicationAnswersTest, SuggestionTable) {
  const Json contact{{"firstName", "Ada"}, {"middleName", "B"}, {"lastName", "Lane"}, {"email", "ada@example.com"},
                     {"postalCode", "96813"}, {"country", "us"}, {"region", "HI"}, {"city", "Honolulu"}};
  const DiroApplicationProfile ada = profileWith(contact);
  // Each answer sets up a case: the first question has stray spaces to be folded away, the two
  // shift questions differ only in case and spacing but disagree in their answers, and Country
  // exists only as a saved answer, not as a profile field.
  const DiroApplicationProfile saved = profileWith(
      Json{{"firstName", "Ada"}},
      Json::array({Json{{"question", "  Years of experience? "}, {"answer", "Five"}},
                   Json{{"question", "Shift"}, {"answer", "nights"}}, Json{{"question", "shift "}, {"answer", "days"}},
                   Json{{"question", "Country"}, {"answer", "us"}}, Json{{"question", "Preferred shift"}, {"answer", "Yes,  I DO"}}}));
  const DiroApplicationProfile firstOnly = profileWith(Json{{"firstName", "Ada"}});
  // The city deliberately equals a country option's value, so a match by code that ignored which
  // profile value it came from would wrongly pick Canada.
  const DiroApplicationProfile cityCa = profileWith(Json{{"city", "CA"}});
  const DiroApplicationProfile canada = profileWith(Json{{"country", "Canada"}});
  struct Case {
    const char* what;
    // Points at the profiles above, which outlive the table.
    const DiroApplicationProfile* profile;
    Json field;
    std::optional<std::string> expected;
    bool savedAnswers = true;
  };
  // A select yields the option's own value, not the profile's spelling: region "HI" against option
  // "hi" gives "hi". Where the match is unclear, nothing is expected instead of a guess: two
  // labels that both fold to "canada", or two different answers for "Shift". A disabled US option
  // likewise gives nothing and does not fall through to CA. "Unlabeled field" stands for an absent
  // label, so the name "given-name" is matched in its place.
  const Case cases[] = {
      {"an alias in another case", &ada, field("First Name"), "Ada"},
      {"the name of an unlabeled field", &ada, field("Unlabeled field", "text", {{"name", "given-name"}}), "Ada"},
      {"Zip/Postal code", &ada, field("Zip/Postal code"), "96813"},
      {"ZIP postal code", &ada, field("ZIP postal code"), "96813"},
      {"zip_postal_code", &ada, field("zip_postal_code"), "96813"},
      {"full name from three parts", &ada, field("Full name", "text"), "Ada B Lane"},
      {"full name needs a last name", &firstOnly, field("Full name"), std::nullopt},
      {"words inside a longer label", &ada, field("Your first name"), std::nullopt},
      {"an alias of a missing value", &ada, field("Phone", "tel"), std::nullopt},
      {"a file field", &ada, field("Email", "file"), std::nullopt},
      {"a type outside the nine", &ada, field("Email", "checkbox"), std::nullopt},
      {"an email type", &ada, field("Email address", "email"), "ada@example.com"},
      {"a field that already holds a value", &ada, field("Email", "email", {{"filled", true}}), std::nullopt},
      {"a reference section", &ada, field("Email", "email", {{"context", "Reference 2"}}), std::nullopt},
      {"an employment section", &ada, field("City", "text", {{"context", "Previous EMPLOYER"}}), std::nullopt},
      {"another section", &ada, field("City", "text", {{"context", "Contact details"}}), "Honolulu"},
      {"a sensitive question", &ada, field("Social security number"), std::nullopt},
      {"a country code", &ada, field("Country", "select", {{"options", kCountries}}), "US"},
      {"a region code", &ada, field("State", "select", {{"options", Json::array({option("hi", "Hawaii"), option("ak", "Alaska")})}}), "hi"},
      {"a city is no code", &cityCa, field("City", "select", {{"options", kCountries}}), std::nullopt},
      {"a saved answer is no code", &saved, field("Country", "select", {{"options", kCountries}}), std::nullopt},
      {"the only matching option disabled", &ada,
       field("Country", "select", {{"options", Json::array({option("US", "United States", true), option("CA", "Canada")})}}), std::nullopt},
      {"a label match", &canada, field("Country", "select", {{"options", kCountries}}), "CA"},
      {"two labels alike in case and spacing", &canada,
       field("Country", "select", {{"options", Json::array({option("ca1", "canada"), option("ca2", " CANADA ")})}}), std::nullopt},
      {"a saved answer with other case and spaces", &saved, field("years of experience?"), "Five"},
      {"a saved answer left to the user's review", &saved, field("years of experience?"), std::nullopt, false},
      {"two saved answers for one question", &saved, field("Shift"), std::nullopt},
      {"a saved answer matched to an option's meaning", &saved,
       field("Preferred shift", "select", {{"options", Json::array({option("n", "No"), option("y", " yes, i do ")})}}), "y"},
      {"an unlabeled field asks the saved answers by its label", &saved,
       field("Unlabeled field", "text", {{"name", "years"}}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suggestionFor(*c.profile, c.field, c.savedAnswers), c.expected) << c.what;
  }
}

// The ids f7, f2, f3 are out of order on purpose: sorting by id would put f3 first, while f7 is
// expected there. Nickname has no value to offer and leaves no empty entry behind.
TEST(ApplicationAnswersTest, SuggestionsKeepTheFieldOrderAndSkipFieldsWithout) {
  const DiroApplicationProfile ada = profileWith(Json{{"firstName", "Ada"}, {"city", "Honolulu"}});
  Json first = field("City");
  first["id"] = "f7";
  Json second = field("Nickname");
  second["id"] = "f2";
  Json third = field("First name");
  third["id"] = "f3";
  const auto suggestions = diroApplicationSuggestions(ada, Json::array({first, second, third}));
  // ASSERT stops the test here, because the lines below index both entries.
  ASSERT_EQ(suggestions.size(), 2u);
  EXPECT_EQ(suggestions[0], (std::pair<std::string, std::string>{"f7", "Honolulu"}));
  EXPECT_EQ(suggestions[1], (std::pair<std::string, std::string>{"f3", "Ada"}));
}

// Of the six options, two remain. The second "a" repeats a value, so the first label, Mornings,
// stays; "b" is disabled; 3 is not text; "c" has a null label. "d" shows that an explicit
// `disabled` of false keeps an option.
TEST(ApplicationAnswersTest, EnabledOptionsDropDisabledNonTextAndRepeatedValues) {
  const Json select = field("Shift", "select",
                            {{"options", Json::array({option("a", "Mornings"), option("a", "Again"), option("b", "Off", true),
                                                      Json{{"value", 3}, {"label", "Three"}}, Json{{"value", "c"}, {"label", nullptr}},
                                                      Json{{"value", "d"}, {"label", "Days"}, {"disabled", false}}})}});
  const std::vector<DiroApplicationOption> expected = {{"a", "Mornings"}, {"d", "Days"}};
  EXPECT_EQ(diroApplicationEnabledOptions(select), expected);
}

// First name is expected ahead of City, and Employer ahead of Job title, whatever order the input
// has. Work authorization, sponsorship and contactAllowed hold values but must not be offered,
// while skills must. Row numbers in the labels start at 1.
TEST(ApplicationAnswersTest, ValueChoicesNameTheSavedValuesInCatalogueOrder) {
  const DiroApplicationProfile profile = profileWith(
      Json{{"city", "Honolulu"}, {"firstName", "Ada"}, {"workAuthorization", "Yes"}, {"sponsorship", "No"}, {"skills", "Cooking"}},
      Json::array(), Json::array({Json{{"title", "Cook"}, {"employer", "Dunes"}, {"contactAllowed", "Yes"}}}));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"First name", "Ada"}, {"City", "Honolulu"}, {"Skills", "Cooking"}, {"work 1 \u2022 Employer", "Dunes"},
      {"work 1 \u2022 Job title", "Cook"}};
  EXPECT_EQ(diroApplicationValueChoices(profile), expected);
}

// The first folding drops spaces and punctuation, so "Given-Name" and "givenname" compare equal.
// The second keeps punctuation such as the comma, lowers case, trims the ends and reduces each run
// of white space to one space, with line breaks and the no-break space U+00A0 counted as white
// space.
TEST(ApplicationAnswersTest, NormalAndAnswerMeaning) {
  EXPECT_EQ(detail::applicationNormal("Given-Name"), "givenname");
  EXPECT_EQ(detail::applicationNormal("Zip/Postal code #2"), "zippostalcode2");
  EXPECT_EQ(detail::applicationAnswerMeaning(" Yes,  I DO "), "yes, i do");
  EXPECT_EQ(detail::applicationAnswerMeaning("\tOne\n\ntwo\u00a0"), "one two");
}

}  // namespace
}  // namespace diro::jobs
