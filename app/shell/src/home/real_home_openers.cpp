#include <diro/shell/real_home.h>

#include <diro/shell/placeholder_home.h>

namespace diro::shell {

bool RealDiroHome::openAppTarget(const DiroRealHomeTarget& target) {
  if (target.name == "_openPhone") {
    openPhone(target.argument == "messages: true");
    return true;
  }
  return false;
}

void RealDiroHome::openPhone(bool messages) {
  open(buildPlaceholderPage("_openPhone", messages ? "Messages" : "Phone"));
}

}  // namespace diro::shell
