#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace diro::wendril {

// A byte range [start, end) that no correction rule may change.
struct ProtectedSpan {
  uint64_t start = 0;
  uint64_t end = 0;
  friend bool operator==(const ProtectedSpan&, const ProtectedSpan&) = default;
};

// The spans of one text, sorted and merged: ascending, neither overlapping nor touching.
class ProtectedSpans {
 public:
  static ProtectedSpans Find(const std::string& text);
  // Sorts and merges raw spans.
  static ProtectedSpans FromRaw(std::vector<ProtectedSpan> spans);

  // A span meets the byte range [a, b).
  bool MeetsRange(uint64_t a, uint64_t b) const;
  // Byte position p lies inside a span.
  bool Covers(uint64_t p) const;
  // A span meets the run of spaces [s, e) or the punctuation mark at e.
  bool MeetsRunBeforeMark(uint64_t s, uint64_t e) const;

  const std::vector<ProtectedSpan>& spans() const { return spans_; }

 private:
  std::vector<ProtectedSpan> spans_;
};

}  // namespace diro::wendril
