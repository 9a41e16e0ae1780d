#pragma once

// The prompt of one study turn in the living chat: the shell sends it to its chat service in
// place of a question asked from the Divizivir, with a few bounded excerpts of the user's
// personal context (the local corpus worker's reply) as voice examples.
//
//   std::string prompt = dizododavLivingTurn(question, co_await localContext.selectConqueror(question));

#include <diro/platform/json.h>

#include <string>

namespace diro::study {

// ArgumentError "Keep the selected study turn below 3000 characters." for a blank question or
// one over 3,000 characters; StateError "Divizivir Redez Azedaruz is unavailable." for a context
// that is not an object, is empty or reports an "error"; StateError "No bounded Redez Azedaruz
// voice examples were available." when no excerpt fits; ArgumentError "This study turn exceeds
// its context budget." for a prompt over 4,000 characters.
std::string dizododavLivingTurn(const std::string& question, const platform::OrderedJson& context);

}  // namespace diro::study
