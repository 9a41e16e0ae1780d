#pragma once

// The prayers a member can place into a message: a fixed, ordered list of 155 passages in
// the public-domain English wording of the King James Bible, numbered from 1, each ending
// with a line break, and the search over them.

#include <string>
#include <string_view>
#include <vector>

namespace diro::messenger {

struct DiroPrayerShare {
  static constexpr int kCount = 155;

  // The passages as stored, in order (prayer n is at index n - 1).
  static const std::vector<std::string>& prayers();
  // The indexes of the prayers whose text, lower-cased, holds the query trimmed and
  // lower-cased; every index for a blank query. In list order.
  static std::vector<int> matching(std::string_view query);
};

}  // namespace diro::messenger
