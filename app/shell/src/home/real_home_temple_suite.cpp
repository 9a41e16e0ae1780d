#include <diro/shell/real_home.h>

#include <diro/shell/placeholder_home.h>

namespace diro::shell {

void RealDiroHome::openTempleSuite() { open(buildPlaceholderPage("_openTempleSuite", "Rorade Zizer")); }

}  // namespace diro::shell
