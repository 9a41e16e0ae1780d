#include <diro/shell/real_home.h>

namespace diro::shell {

bool RealDiroHome::openCommunityTarget(const DiroRealHomeTarget&) { return false; }

}  // namespace diro::shell
