/*
 * Runs form labels through diroApplicationSensitive, pairing topics that must be flagged with
 * lookalikes that must not be.
 */
#include <diro/jobs/application_sensitive.h>

#include <gtest/gtest.h>

namespace diro::jobs {
namespace {

TEST(ApplicationSensitiveTest, QuestionsTheAppNeverAnswers) {
  struct Case {
    const char* text;
    bool sensitive;
  };
  // Matching goes by words, not letters: "applicant_age" is flagged, but "Page" and "Stage" are
  // not. Case changes and underscores also separate words, as in "dateOfBirth" and "SSNNumber".
  const Case cases[] = {
      {"Date of birth", true},      {"dateOfBirth", true},
      {"applicant_age", true},      {"SSNNumber", true},
      {"Are you authorized to work?", true}, {"Visa sponsorship", true},
      {"I agree to the terms", true}, {"Certify", true},
      {"Salary history", true},     {"Password", true},
      {"PASSPORT NUMBER", true},    {"passport number", true},
      {"tax-id", true},             {"Certification of accuracy", true},
      {"Birthday", false},          {"Page", false},
      {"Agreement", false},         {"Certifications / licenses", false},
      {"Desired salary", false},    {"Stage", false},
      {"Employer name", false},     {"Über age", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diroApplicationSensitive(c.text), c.sensitive) << c.text;
  }
}

}  // namespace
}  // namespace diro::jobs
