/*
 * Proposes values for the fields of an application form from a stored profile.
 * diroApplicationSuggestions puts each field through a chain of refusals (already filled,
 * sensitive, unsupported type, record section), then candidateFor looks for a value and, for a
 * select, chosenOption turns it into one of the field's option values. Doubt means no suggestion:
 * two saved answers or two options that fit equally well count as none. Separate functions list a
 * field's enabled options and the profile's non-empty values. The profile and the form data are
 * read but not changed.
 */
#include <diro/jobs/application_answers.h>

#include <diro/jobs/application_sensitive.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <regex>
#include <set>

namespace diro::jobs {
namespace {

using platform::Json;

// The comparison with these names is exact and case-sensitive; a type not listed, such as
// "checkbox" or "radio", gets no suggestion.
constexpr std::array<std::string_view, 9> kFillable = {"text", "email", "tel", "url", "textarea",
                                                       "select", "number", "date", "month"};

struct Alias {
  const char* key;
  std::vector<const char*> words;
};

// A word must equal the field's entire wording once applicationNormal has run on both:
// "first_name" and "First Name *" meet as "firstname", while "Name of employer" matches nothing. A
// normalized word must not appear under two keys, because candidateFor would then give up the
// profile value. Each key has to be one that ordinaryFillValues can return.
const std::vector<Alias>& aliases() {
  static const std::vector<Alias> table = {
      {"firstName", {"first name", "given name", "first_name", "given-name"}},
      {"lastName", {"last name", "family name", "surname", "last_name", "family-name"}},
      {"middleName", {"middle name", "middle_name", "additional-name"}},
      {"fullName", {"full name", "name", "name_full", "fullname"}},
      {"preferredName", {"preferred name", "preferred_name"}},
      {"email", {"email", "email address", "email_address"}},
      {"phone", {"phone", "phone number", "phone_number", "telephone", "mobile phone", "tel"}},
      {"address", {"street address", "address line 1", "address", "address1", "address-line1"}},
      {"address2", {"address line 2", "address2", "address-line2", "apartment unit"}},
      {"city", {"city", "town", "address-level2"}},
      {"region", {"state", "province", "state province", "region", "address-level1"}},
      {"postalCode", {"zip", "zip code", "postal code", "zip postal code", "postal-code"}},
      {"country", {"country", "country name", "country-name"}},
      {"linkedin", {"linkedin", "linkedin url", "linkedin profile"}},
      {"portfolio", {"portfolio", "portfolio url", "website", "website url", "personal website"}},
  };
  return table;
}

// A missing key and a value that isn't a string both read as "", so callers need no type checks of
// their own.
std::string textOf(const Json& map, const char* key) {
  auto found = map.find(key);
  return found != map.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool optionDisabled(const Json& option) {
  auto found = option.find("disabled");
  return found != option.end() && found->is_boolean() && found->get<bool>();
}

// toupper is undefined for negative arguments, which bytes above 0x7F become where char is signed;
// hence the inner cast.
std::string upperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The profile value of the one alias key that the field's wording names, with that key.
struct Candidate {
  std::string value;
  std::string key;  // empty for a saved answer
};

// Contact values come first; saved answers are tried only when the wording names no single alias
// key. An alias match whose profile value is empty ends the search, so a saved answer doesn't
// stand in for a missing phone number.
std::optional<Candidate> candidateFor(const DiroApplicationProfile& profile, const Json& field, bool includeSavedAnswers) {
  const std::string label = textOf(field, "label");
  // With the label "Unlabeled field" the name is used instead: "postal-code" becomes "postalcode"
  // and finds postalCode.
  const std::string wording = detail::applicationNormal(label == "Unlabeled field" ? textOf(field, "name") : label);
  std::vector<const char*> keys;
  for (const Alias& alias : aliases()) {
    const bool named = std::any_of(alias.words.begin(), alias.words.end(),
                                   [&](const char* word) { return detail::applicationNormal(word) == wording; });
    if (named) keys.push_back(alias.key);
  }
  if (keys.size() == 1) {
    for (const auto& [key, value] : profile.ordinaryFillValues()) {
      if (key == keys[0]) return Candidate{value, key};
    }
    return std::nullopt;
  }
  if (!includeSavedAnswers) return std::nullopt;
  // Stricter than the alias match: only case and outer spaces are ignored, so "Why us?" and "Why
  // us" are different questions.
  const std::string question = platform::diroLowerCased(platform::diroTrimmedText(label));
  std::optional<Candidate> found;
  int matches = 0;
  for (const DiroApplicationProfile::Row& answer : profile.answers()) {
    if (platform::diroLowerCased(platform::diroTrimmedText(answer[0].second)) != question) continue;
    ++matches;
    found = Candidate{answer[1].second, ""};
  }
  // Two saved answers to one question may disagree and nothing ranks them, so neither is used.
  return matches == 1 ? found : std::nullopt;
}

// Returns the matching option's value, not its label. For country "US", an option labelled "United
// States" with value "US" fails on the label but passes on the code. The loop doesn't stop at the
// first hit, since a second one must cancel the result.
std::optional<std::string> chosenOption(const Json& field, const Candidate& candidate) {
  static const std::regex code("^[A-Za-z]{2,3}$");
  // Codes count for country and region only. A saved answer has an empty key, so "No" is compared
  // with labels and can't pick an option merely because its value is "NO".
  const bool codeMatch = (candidate.key == "country" || candidate.key == "region") && std::regex_match(candidate.value, code);
  const std::string meaning = detail::applicationAnswerMeaning(candidate.value);
  std::optional<std::string> chosen;
  int qualifying = 0;
  auto options = field.find("options");
  if (options == field.end() || !options->is_array()) return std::nullopt;
  for (const Json& option : *options) {
    if (!option.is_object() || optionDisabled(option)) continue;
    const Json& label = option.value("label", Json());
    const Json& value = option.value("value", Json());
    const bool byLabel = label.is_string() && detail::applicationAnswerMeaning(label.get<std::string>()) == meaning;
    const bool byCode = codeMatch && value.is_string() && upperAscii(value.get<std::string>()) == upperAscii(candidate.value);
    if (!byLabel && !byCode) continue;
    ++qualifying;
    chosen = value.is_string() ? value.get<std::string>() : std::string();
  }
  return qualifying == 1 ? chosen : std::nullopt;
}

}  // namespace

bool diroApplicationFillableType(std::string_view type) {
  return std::find(kFillable.begin(), kFillable.end(), type) != kFillable.end();
}

// The three texts are judged as one, so sensitive wording in the context alone is enough to hold a
// field back. The spaces keep neighbouring words from running together.
bool diroApplicationFieldSensitive(const Json& field) {
  return diroApplicationSensitive(textOf(field, "label") + " " + textOf(field, "name") + " " + textOf(field, "context"));
}

// The result pairs field ids with values in form order and leaves out fields without a match.
// Input that isn't an array gives an empty list.
std::vector<std::pair<std::string, std::string>> diroApplicationSuggestions(const DiroApplicationProfile& profile,
                                                                            const Json& fields, bool includeSavedAnswers) {
  static const std::regex recordSection("work|employ|education|reference|school", std::regex::icase);
  std::vector<std::pair<std::string, std::string>> suggestions;
  if (!fields.is_array()) return suggestions;
  for (const Json& field : fields) {
    if (!field.is_object()) continue;
    if (field.value("filled", false) == true) continue;
    if (diroApplicationFieldSensitive(field)) continue;
    const std::string type = textOf(field, "type");
    if (!diroApplicationFillableType(type)) continue;
    // Inside such a section a plain label means someone or something else: "Name" under
    // "References" would otherwise receive the applicant's own full name.
    if (std::regex_search(textOf(field, "context"), recordSection)) continue;
    std::optional<Candidate> candidate = candidateFor(profile, field, includeSavedAnswers);
    if (!candidate || candidate->value.empty()) continue;
    if (type != "select") {
      suggestions.emplace_back(textOf(field, "id"), candidate->value);
      continue;
    }
    // A select takes one of its own options, so the profile text is replaced by the option's value
    // or dropped.
    if (std::optional<std::string> value = chosenOption(field, *candidate)) suggestions.emplace_back(textOf(field, "id"), *value);
  }
  return suggestions;
}

std::vector<DiroApplicationOption> diroApplicationEnabledOptions(const Json& field) {
  std::vector<DiroApplicationOption> enabled;
  auto options = field.find("options");
  if (options == field.end() || !options->is_array()) return enabled;
  std::set<std::string> taken;
  for (const Json& option : *options) {
    if (!option.is_object() || optionDisabled(option)) continue;
    auto value = option.find("value");
    auto label = option.find("label");
    if (value == option.end() || !value->is_string() || label == option.end() || !label->is_string()) continue;
    // When options share a value the first one keeps its label and later ones are dropped, so each
    // value in the result is unique.
    if (!taken.insert(value->get<std::string>()).second) continue;
    enabled.push_back({value->get<std::string>(), label->get<std::string>()});
  }
  return enabled;
}

std::vector<std::pair<std::string, std::string>> diroApplicationValueChoices(const DiroApplicationProfile& profile) {
  std::vector<std::pair<std::string, std::string>> choices;
  const auto& labels = diroApplicationFieldLabels();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string_view key = labels[i].key;
    if (key == "workAuthorization" || key == "sponsorship") continue;
    // The index is shared: fromMap stores one field per label, in label order and including
    // blanks, so position i means the same key in both lists.
    const std::string& value = profile.fields()[i].second;
    if (!value.empty()) choices.emplace_back(labels[i].label, value);
  }
  const std::pair<const char*, const std::vector<DiroApplicationProfile::Row>*> sections[] = {
      {"work", &profile.work()}, {"education", &profile.education()}, {"references", &profile.references()}};
  for (const auto& [section, rows] : sections) {
    const std::vector<DiroApplicationRecordKey>* keys = nullptr;
    for (const auto& [kind, list] : diroApplicationRecordLabels()) {
      if (kind == section) keys = &list;
    }
    if (!keys) continue;
    // Row numbers start at 1 and count blank rows too. The school in the second education row is
    // listed as "education 2 • School".
    for (std::size_t n = 0; n < rows->size(); ++n) {
      const DiroApplicationProfile::Row& row = (*rows)[n];
      for (const DiroApplicationRecordKey& recordKey : *keys) {
        if (std::string_view(recordKey.key) == "contactAllowed") continue;
        for (const auto& [key, value] : row) {
          if (key == recordKey.key && !value.empty()) {
            choices.emplace_back(std::string(section) + " " + std::to_string(n + 1) + " \u2022 " + recordKey.label, value);
          }
        }
      }
    }
  }
  return choices;
}

namespace detail {

// Reduces wording to ASCII letters and digits, so "ZIP / Postal Code *" becomes "zippostalcode".
// Bytes of multi-byte characters fall outside both ranges and vanish; a label with no ASCII
// letters or digits becomes "", which equals no alias.
std::string applicationNormal(std::string_view text) {
  std::string normal;
  for (char c : platform::diroLowerCased(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) normal += c;
  }
  return normal;
}

// Unlike applicationNormal this keeps punctuation and accents, and only folds case and whitespace:
// "  United   States " becomes "united states". It steps by code point so that Unicode spaces,
// such as the no-break space, count as well.
std::string applicationAnswerMeaning(std::string_view text) {
  std::string meaning;
  bool space = false;
  const std::string down = platform::diroLowerCased(text);
  for (const char* at = down.c_str(); *at; at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    if (g_unichar_isspace(c)) {
      // A space is only noted here and written before the next visible character, so leading and
      // trailing ones never reach the result.
      space = !meaning.empty();
      continue;
    }
    if (space) meaning += ' ';
    space = false;
    meaning.append(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
  }
  return meaning;
}

}  // namespace detail

}  // namespace diro::jobs
