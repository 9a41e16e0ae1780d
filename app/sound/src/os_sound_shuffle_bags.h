#pragma once

// Variation choice without back-to-back repeats: one bag of unused indices per theme and
// event; every variation plays once before any repeats, and the first pick of a refilled bag
// is never the one that played just before.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace diro::sound::detail {

class ShuffleBags {
 public:
  // `random(n)` answers an integer in [0, n).
  explicit ShuffleBags(std::function<std::size_t(std::size_t)> random) : random_(std::move(random)) {}

  // The next index in [0, n) for `key` ("<theme id>/<wire name>").
  std::size_t next(const std::string& key, std::size_t n);

 private:
  std::function<std::size_t(std::size_t)> random_;
  std::map<std::string, std::vector<std::size_t>> bags_;
  std::map<std::string, std::size_t> lastChoice_;
};

}  // namespace diro::sound::detail
