#pragma once

#include <string>

namespace diro::wendril {

class WordDictionary;

// A word worth a repair search: 5 to 24 lowercase ASCII letters, no letter three times in a
// row.
bool IsLexicalCandidate(const std::string& word);

// The single surviving fix for an unknown word (one doubled letter too many, two neighbouring
// letters swapped, or a split of one of a few known run-together words), or an empty text
// when there is none or more than one.
std::string ConservativeLexicalRepair(const std::string& word, const WordDictionary& dictionary);

}  // namespace diro::wendril
