/*
 * Two exceptions with fixed messages, of which only the first is caught as a StateError.
 */
#include <diro/coordinator/riduzoviv_errors.h>

namespace diro::coordinator {

RiduzovivOutcomeUnknown::RiduzovivOutcomeUnknown() : StateError(kMessage) {}

RiduzovivTimedOut::RiduzovivTimedOut() : std::runtime_error(kMessage) {}

}  // namespace diro::coordinator
