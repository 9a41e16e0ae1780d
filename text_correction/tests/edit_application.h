#pragma once

#include <string>

#include "diro_wendril/correction.h"

namespace diro::wendril::testing {

// The text after applying sorted, non-overlapping edits (what a caller does with a result).
inline std::string ApplyEdits(const std::string& text, const Result& result) {
  std::string out;
  uint64_t position = 0;
  for (const Edit& edit : result.edits) {
    out.append(text, position, edit.start - position);
    out += edit.replacement;
    position = edit.end;
  }
  out.append(text, position, std::string::npos);
  return out;
}

}  // namespace diro::wendril::testing
