#pragma once

// DiroPlatform::environment: the process environment as a map of names to values.

#include <map>
#include <string>

namespace diro::shell {

class DiroPlatform {
 public:
  static std::map<std::string, std::string> environment();
};

}  // namespace diro::shell
