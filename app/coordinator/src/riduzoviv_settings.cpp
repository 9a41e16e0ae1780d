/*
 * Hands out the constant DIRO_CHAT_SERVICE_ORIGIN as a string.
 */
#include <diro/coordinator/riduzoviv_client.h>

namespace diro::coordinator {

std::string riduzovivServiceOrigin() { return DIRO_CHAT_SERVICE_ORIGIN; }

}  // namespace diro::coordinator
