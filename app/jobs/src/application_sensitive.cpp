#include <diro/jobs/application_sensitive.h>

#include <glib.h>

#include <string>

namespace diro::jobs {
namespace {

constexpr const char* kSensitive =
    "\\b(ssn|social.?security|tax.?id|passport|birth|age|gender|sex|race|ethnic|religio\\w*|disabilit\\w*|"
    "veteran|medical|health|criminal|convict\\w*|background.?check|consent|agree|certif(?:y|ication of)|attest|"
    "signature|sign.?here|password|captcha|sponsor\\w*|authoriz\\w*|citizen\\w*|nationality|payment|"
    "credit.?card|bank|salary.?history)\\b";

// Compiled once, on bytes (G_REGEX_RAW): \b, \w and the ignored letter case are then ASCII
// only, as the test means them; no byte of a multi-byte character matches [A-Za-z].
GRegex* compile(const char* pattern, GRegexCompileFlags flags) {
  GError* error = nullptr;
  GRegex* regex = g_regex_new(pattern, static_cast<GRegexCompileFlags>(flags | G_REGEX_OPTIMIZE | G_REGEX_RAW),
                              G_REGEX_MATCH_DEFAULT, &error);
  if (!regex) g_error("A built-in pattern does not compile: %s", error ? error->message : "");
  return regex;
}

std::string replace(GRegex* regex, const std::string& text, const char* replacement) {
  gchar* result = g_regex_replace(regex, text.c_str(), static_cast<gssize>(text.size()), 0, replacement,
                                  G_REGEX_MATCH_DEFAULT, nullptr);
  std::string out = result ? result : text;
  g_free(result);
  return out;
}

}  // namespace

bool diroApplicationSensitive(std::string_view text) {
  static GRegex* const capitalRuns = compile("([A-Z]+)([A-Z][a-z])", G_REGEX_DEFAULT);
  static GRegex* const caseChanges = compile("([a-z])([A-Z])", G_REGEX_DEFAULT);
  static GRegex* const sensitive = compile(kSensitive, G_REGEX_CASELESS);
  // SSNNumber becomes "SSN Number", dateOfBirth "date Of Birth", applicant_age "applicant age".
  std::string prepared = replace(capitalRuns, std::string(text), "\\1 \\2");
  prepared = replace(caseChanges, prepared, "\\1 \\2");
  for (char& c : prepared) {
    if (c == '_' || c == '-') c = ' ';
  }
  return g_regex_match(sensitive, prepared.c_str(), G_REGEX_MATCH_DEFAULT, nullptr);
}

}  // namespace diro::jobs
