/*
 * Searches for a cautious fix to a word the dictionary does not know. Repair screens the word and
 * charges the caller's budget, then ConservativeLexicalRepair builds variants and keeps those the
 * dictionary contains. An empty string means that there is no repair.
 */
#include "lexical_repair.h"

#include <set>
#include <utility>

#include "word_dictionary.h"

namespace diro::wendril {
namespace {

constexpr std::size_t kShortestCandidate = 5;
constexpr std::size_t kLongestCandidate = 24;

// Only these run-together words are ever split; splitting arbitrary words would turn too many
// legitimate compounds into two words.
const std::set<std::string>& RunTogetherWords() {
  static const std::set<std::string> words = {"dinnerlater", "comingsoon", "callme", "gethome",
                                              "goodmorning"};
  return words;
}

}  // namespace

bool IsLexicalCandidate(const std::string& word) {
  if (word.size() < kShortestCandidate || word.size() > kLongestCandidate) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] < 'a' || word[i] > 'z') return false;
    if (i >= 2 && word[i] == word[i - 1] && word[i] == word[i - 2]) return false;
  }
  return true;
}

std::string ConservativeLexicalRepair(const std::string& word, const WordDictionary& dictionary) {
  if (!IsLexicalCandidate(word) || dictionary.Contains(word)) return {};

  std::set<std::string> seen;
  std::set<std::string> candidates;
  for (std::size_t p = 1; p < word.size(); ++p) {
    std::string variant = word;
    // "comming" loses its second m at p = 3 and gives "coming"; "shoudl" has its last two letters
    // swapped at p = 5 and gives "should".
    if (word[p] == word[p - 1]) {
      variant.erase(p, 1);
    } else {
      std::swap(variant[p - 1], variant[p]);
    }
    if (!seen.insert(variant).second) continue;
    if (dictionary.Contains(variant)) candidates.insert(std::move(variant));
  }

  if (RunTogetherWords().count(word) != 0) {
    // Both parts keep at least two letters: "callme" is tried at p = 2 to 4 and can yield "call
    // me" at 4.
    for (std::size_t p = 2; p + 2 <= word.size(); ++p) {
      const std::string first = word.substr(0, p);
      const std::string rest = word.substr(p);
      if (dictionary.Contains(first) && dictionary.Contains(rest)) {
        candidates.insert(first + " " + rest);
      }
    }
  }

  // With two known variants the choice would be a guess, so only a single one is accepted.
  if (candidates.size() != 1) return {};
  return *candidates.begin();
}

std::string WordDictionary::Repair(const std::string& word, unsigned* budget, bool* pending) const {
  if (pending != nullptr) *pending = false;
  if (!IsLexicalCandidate(word)) return {};
  // A null budget counts like a spent one: the word is not searched but reported as pending.
  if (budget != nullptr && *budget > 0) {
    --*budget;
    return ConservativeLexicalRepair(word, *this);
  }
  if (pending != nullptr) *pending = true;
  return {};
}

}  // namespace diro::wendril
