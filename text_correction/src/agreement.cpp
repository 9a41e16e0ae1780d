/*
 * Finds subject and verb pairs in a list of words and writes the agreeing verb form into the
 * verb's replacement. AddAgreement walks the words once: it settles the person from a pronoun or
 * from a determiner and noun, drops subjects whose surroundings call for a bare verb or make the
 * subject unclear, steps over frequency adverbs, and asks AgreeingForm for the new form. A subject
 * or verb that is not listed is left alone.
 */
#include "agreement.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string_view>

#include "text_bytes.h"

namespace diro::wendril {
namespace {

// Base form to third person singular. It is searched by key for "he go" and by value for "they
// goes", so each singular form must belong to one base only.
const std::map<std::string, std::string>& Verbs() {
  static const std::map<std::string, std::string> verbs = {
      {"have", "has"},         {"do", "does"},           {"go", "goes"},
      {"come", "comes"},       {"work", "works"},        {"finish", "finishes"},
      {"need", "needs"},       {"want", "wants"},        {"like", "likes"},
      {"love", "loves"},       {"live", "lives"},        {"look", "looks"},
      {"seem", "seems"},       {"make", "makes"},        {"take", "takes"},
      {"give", "gives"},       {"know", "knows"},        {"think", "thinks"},
      {"believe", "believes"}, {"hope", "hopes"},        {"wait", "waits"},
      {"start", "starts"},     {"stop", "stops"},        {"help", "helps"},
      {"use", "uses"},         {"write", "writes"},      {"say", "says"},
      {"see", "sees"},         {"find", "finds"},        {"feel", "feels"},
      {"run", "runs"},         {"walk", "walks"},        {"talk", "talks"},
      {"speak", "speaks"},     {"learn", "learns"},      {"understand", "understands"},
      {"keep", "keeps"},       {"change", "changes"},    {"remember", "remembers"},
      {"leave", "leaves"},     {"return", "returns"},    {"open", "opens"},
      {"close", "closes"},     {"save", "saves"},        {"send", "sends"},
      {"check", "checks"},     {"correct", "corrects"},  {"build", "builds"},
      {"try", "tries"},        {"carry", "carries"},     {"study", "studies"},
  };
  return verbs;
}

// The noun and whether it is plural.
const std::map<std::string, bool>& Nouns() {
  static const std::map<std::string, bool> nouns = {
      {"work", false},      {"job", false},        {"task", false},      {"project", false},
      {"report", false},    {"message", false},    {"sentence", false},  {"paragraph", false},
      {"problem", false},   {"update", false},     {"build", false},     {"phone", false},
      {"engine", false},    {"person", false},     {"jobs", true},       {"tasks", true},
      {"projects", true},   {"reports", true},     {"messages", true},   {"sentences", true},
      {"paragraphs", true}, {"problems", true},    {"updates", true},    {"builds", true},
      {"phones", true},     {"engines", true},     {"people", true},
  };
  return nouns;
}

// A subject right after one of these is a question, an inversion or a bare infinitive.
const std::vector<std::string>& Auxiliaries() {
  static const std::vector<std::string> auxiliaries = {
      "do",     "does",     "did",   "don't", "doesn't",  "didn't", "can",       "can't",
      "could",  "couldn't", "may",   "might", "must",     "shall",  "should",    "shouldn't",
      "will",   "won't",    "would", "wouldn't", "let",   "rather"};
  return auxiliaries;
}

// Verbs and adjectives of demand: the clause after them is subjunctive ("I suggest he go").
const std::vector<std::string>& Mandative() {
  static const std::vector<std::string> mandative = {
      "recommend", "recommends", "recommended", "suggest",   "suggests",  "suggested",
      "request",   "requests",   "requested",   "insist",    "insists",   "insisted",
      "demand",    "demands",    "demanded",    "require",   "requires",  "required",
      "propose",   "proposes",   "proposed",    "ask",       "asks",      "asked",
      "important", "essential",  "necessary",   "crucial",   "imperative"};
  return mandative;
}

bool OneOf(const std::string& word, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool InList(const std::string& word, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool IsDeterminer(const std::string& word) {
  return OneOf(word, {"the", "a", "an", "this", "that", "these", "those"});
}

bool IsFrequencyAdverb(const std::string& word) {
  return OneOf(word, {"usually", "often", "always", "already", "still", "never", "really", "also",
                      "sometimes"});
}

bool IsClauseOpener(const std::string& word) {
  return OneOf(word, {"and", "but", "because", "while", "although", "when", "if", "unless", "that",
                      "think", "know", "believe", "hope"});
}

bool IsClauseBreak(char c) {
  return c == '\n' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}

// Both words unprotected and only spaces or tabs between them.
bool PlainUnprotectedPair(const std::string& text, const Word& first, const Word& second) {
  return !first.inProtectedSpan && !second.inProtectedSpan && IsPlainGap(text, first, second);
}

bool ClauseSubject(const std::string& text, const std::vector<Word>& words, std::size_t index) {
  if (index == 0) return true;
  const Word& previous = words[index - 1];
  for (uint64_t i = previous.end; i < words[index].start; ++i) {
    if (IsClauseBreak(text[i])) return true;
  }
  return IsClauseOpener(previous.lower);
}

// False where the verb after the subject stays bare, as in "does he go". Except after "that", only
// the directly preceding word counts, and only across a plain gap: in "if you can, he go" the
// comma cuts off "can" and the result is true.
bool FiniteAgreementContext(const std::string& text, const std::vector<Word>& words,
                            std::size_t index) {
  if (index == 0) return true;
  const Word& previous = words[index - 1];
  if (!PlainUnprotectedPair(text, previous, words[index])) return true;
  if (InList(previous.lower, Auxiliaries()) || InList(previous.lower, Mandative())) return false;
  if (previous.lower == "that" && index >= 2) {
    // "it is important that he go": look back a few words for a word of demand.
    constexpr std::size_t kFurthestStep = 6;
    // In the example, "he" is word 4 and "that" word 3, so step 1 gives k = 2, "important", and
    // the answer is false. The bound index >= step + 1 keeps k from wrapping below zero.
    for (std::size_t step = 1; step <= kFurthestStep && index >= step + 1; ++step) {
      const std::size_t k = index - 1 - step;
      if (!PlainUnprotectedPair(text, words[k], words[k + 1])) return true;
      if (InList(words[k].lower, Mandative())) return false;
    }
  }
  return true;
}

enum class Person { first, thirdSingular, plural };

// The verb form for `verb` (lowercase) that agrees with the subject, or empty for none.
std::string AgreeingForm(const std::string& verb, Person person, bool pronoun) {
  // A form of "be" gets an answer even when it already agrees; a listed verb that already agrees
  // gives empty.
  if (verb == "am" || verb == "is" || verb == "are") {
    if (person == Person::plural) return "are";
    return person == Person::thirdSingular ? "is" : "am";
  }
  // After a noun only "am", "is" and "are" are changed, so "the report need" stays as it is.
  if (!pronoun) return {};
  if (person == Person::thirdSingular) {
    const auto found = Verbs().find(verb);
    return found == Verbs().end() ? std::string() : found->second;
  }
  for (const auto& [base, singular] : Verbs()) {
    if (singular == verb) return base;
  }
  return {};
}

}  // namespace

void AddAgreement(const std::string& text, std::vector<Word>* wordList) {
  std::vector<Word>& words = *wordList;
  // A subject needs a word after it. Writing s + 1 < size() also covers an empty list, where
  // size() - 1 would wrap around.
  for (std::size_t s = 0; s + 1 < words.size(); ++s) {
    const Word& subject = words[s];
    if (subject.inProtectedSpan || !FiniteAgreementContext(text, words, s)) continue;

    Person person;
    bool pronoun = true;
    if (subject.lower == "i") {
      person = Person::first;
    } else if (OneOf(subject.lower, {"he", "she", "it"})) {
      person = Person::thirdSingular;
      // "It" can be an object, as in "make it work", so unlike "he" and "she" it must stand where
      // a clause can begin.
      if (subject.lower == "it" && !ClauseSubject(text, words, s)) continue;
    } else if (OneOf(subject.lower, {"you", "we", "they"})) {
      person = Person::plural;
    } else {
      const auto noun = Nouns().find(subject.lower);
      // A noun counts only when the determiner directly before it begins a clause. In "The reports
      // is late", "reports" is word 1 and plural, "the" is word 0, and "is" becomes "are".
      if (noun == Nouns().end() || s == 0 || !PlainUnprotectedPair(text, words[s - 1], subject) ||
          !ClauseSubject(text, words, s - 1) || !IsDeterminer(words[s - 1].lower)) {
        continue;
      }
      person = noun->second ? Person::plural : Person::thirdSingular;
      pronoun = false;
    }

    const std::size_t phraseStart = pronoun ? s : s - 1;
    if (phraseStart > 0 && words[phraseStart - 1].lower == "and" &&
        PlainUnprotectedPair(text, words[phraseStart - 1], words[phraseStart])) {
      continue;  // a compound subject ("Tom and he go")
    }
    if (!FiniteAgreementContext(text, words, phraseStart)) continue;

    std::size_t verb = s + 1;
    // Up to two adverbs may stand before the verb: in "he never really go" the verb is word s + 3.
    // The size checks keep that index inside the list.
    if (s + 2 < words.size() && IsFrequencyAdverb(words[s + 1].lower) &&
        PlainUnprotectedPair(text, words[s], words[s + 1])) {
      verb = s + 2;
      if (s + 3 < words.size() && IsFrequencyAdverb(words[s + 2].lower) &&
          PlainUnprotectedPair(text, words[s + 1], words[s + 2])) {
        verb = s + 3;
      }
    }
    if (!PlainUnprotectedPair(text, words[verb - 1], words[verb])) continue;

    std::string form = AgreeingForm(words[verb].lower, person, pronoun);
    if (form.empty()) continue;
    // Only the case of the first letter carries over, so "Go" becomes "Goes". The check for an
    // empty form must come first because form[0] is written.
    if (IsAsciiUpper(words[verb].text[0])) form[0] = AsciiToUpper(form[0]);
    words[verb].replacement = std::move(form);
  }
}

}  // namespace diro::wendril
