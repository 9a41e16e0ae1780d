#pragma once

#include <string>
#include <vector>

#include "words.h"

namespace diro::wendril {

// Puts verbs into the form that agrees with a pronoun subject, or "am"/"is"/"are" with a
// determiner + known noun subject. Changes only the `replacement` of verbs.
void AddAgreement(const std::string& text, std::vector<Word>* words);

}  // namespace diro::wendril
