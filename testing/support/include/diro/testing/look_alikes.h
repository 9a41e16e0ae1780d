#pragma once

// Names that only look like an allowed one, for the tables of tests that check a host or a
// path against what is allowed: each shares a prefix or a suffix with it, or climbs out of it.
//
//   for (const std::string& host : diro::testing::lookAlikeHosts("storage.example.test")) ...

#include <string>
#include <string_view>
#include <vector>

namespace diro::testing {

// "<host>.evil.test" (begins with the host), "evil<host>" and "evil.<host>"-free "evil-<host>"
// (end with it).
inline std::vector<std::string> lookAlikeHosts(std::string_view host) {
  const std::string name(host);
  return {name + ".evil.test", "evil" + name, "evil-" + name};
}

// For a folder "/a/b": "/a/b-evil/x" and "/a/bevil" (begin with its path), "/a/b/../x" and
// "/a/b/.." (climb out of it).
inline std::vector<std::string> lookAlikePaths(std::string_view root) {
  std::string folder(root);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return {folder + "-evil/x", folder + "evil", folder + "/../x", folder + "/.."};
}

}  // namespace diro::testing
