#pragma once

#include <string_view>

namespace diro::jobs {

// Whether a question of an application form (its label, name and context joined by single
// spaces) or of a saved answer is one the app never answers or stores for the user: legal,
// demographic, consent, signature, identity, payment or work-authorisation matters.
bool diroApplicationSensitive(std::string_view text);

}  // namespace diro::jobs
