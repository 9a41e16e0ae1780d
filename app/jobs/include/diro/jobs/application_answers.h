#pragma once

// The answer rules of the form assistant: which fields of a scanned application form the app
// may answer from the application profile, with which value, and which it leaves to the
// user; the usable choices of a select field; and the catalogue of saved profile values the
// assistant's editors offer. Pure functions over the profile and the field descriptions the
// browser service reports (maps with "id", "label", "name", "type", "filled", "required",
// "options" and an optional "context").

#include <diro/jobs/application_profile.h>
#include <diro/platform/json.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::jobs {

// The nine field types the rules may answer ("file" is never among them).
bool diroApplicationFillableType(std::string_view type);

// Whether the field's label, name and context, joined by single spaces, ask a question the app
// never answers.
bool diroApplicationFieldSensitive(const platform::Json& field);

// Field id -> suggested answer, in field order; a field without a suggestion has no entry.
// For a select field the answer is the value of the one option that means the candidate.
std::vector<std::pair<std::string, std::string>> diroApplicationSuggestions(const DiroApplicationProfile& profile,
                                                                            const platform::Json& fields,
                                                                            bool includeSavedAnswers = true);

struct DiroApplicationOption {
  std::string value;
  std::string label;
  bool operator==(const DiroApplicationOption&) const = default;
};

// The options of a select field a user may choose, in order: no disabled one, none whose value
// or label is not text, and no second option with a value already taken.
std::vector<DiroApplicationOption> diroApplicationEnabledOptions(const platform::Json& field);

// The saved values an editor may offer, named for the user ("City", "work 1 • Job title"), in
// catalogue order; the work-authorisation, sponsorship and contact-permission answers are
// never among them.
std::vector<std::pair<std::string, std::string>> diroApplicationValueChoices(const DiroApplicationProfile& profile);

namespace detail {
// Lower case with everything but a-z and 0-9 removed ("Given-Name" -> "givenname").
std::string applicationNormal(std::string_view text);
// Trimmed, lower case, every run of white space one space.
std::string applicationAnswerMeaning(std::string_view text);
}  // namespace detail

}  // namespace diro::jobs
