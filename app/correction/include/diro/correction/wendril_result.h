#pragma once

// The records of a correction: the edits proposed for a text and the result that carries
// them, and the engine interface that every correction layer implements. Offsets count
// UTF-16 units of the text the result was computed for.

#include <diro/platform/task.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace diro::correction {

struct DiroWendrilContext;

// Replaces start..end by `replacement`; start == end is an insertion.
struct DiroWendrilEdit {
  int start = 0;
  int end = 0;
  std::string replacement;

  bool operator==(const DiroWendrilEdit&) const = default;
};

class DiroWendrilResult {
 public:
  DiroWendrilResult(int textLength, std::vector<DiroWendrilEdit> edits, bool hasPendingWork, bool valid);

  // No usable answer was obtained for a text of `textLength` units.
  static DiroWendrilResult invalid(int textLength) { return {textLength, {}, false, false}; }
  // An answer that proposes nothing.
  static DiroWendrilResult unchanged(int textLength) { return {textLength, {}, false, true}; }

  int textLength() const { return textLength_; }
  const std::vector<DiroWendrilEdit>& edits() const { return *edits_; }
  // Asking again about the same text can yield further edits.
  bool hasPendingWork() const { return hasPendingWork_; }
  bool valid() const { return valid_; }

  bool operator==(const DiroWendrilResult& other) const;
  std::size_t hash() const;

 private:
  int textLength_;
  // Shared and never changed, so results copy cheaply and stay immutable.
  std::shared_ptr<const std::vector<DiroWendrilEdit>> edits_;
  bool hasPendingWork_;
  bool valid_;
};

// Corrects texts. Answers are never errors: a failed request yields the invalid result, a
// stale one the unchanged result (only settling for a submit reports failure).
class DiroWendrilTextEngine {
 public:
  virtual ~DiroWendrilTextEngine() = default;
  // `text` is UTF-8; the result's offsets count its UTF-16 units.
  virtual platform::Task<DiroWendrilResult> correct(std::string text, DiroWendrilContext context) = 0;
};

}  // namespace diro::correction

template <>
struct std::hash<diro::correction::DiroWendrilEdit> {
  std::size_t operator()(const diro::correction::DiroWendrilEdit& edit) const noexcept;
};

template <>
struct std::hash<diro::correction::DiroWendrilResult> {
  std::size_t operator()(const diro::correction::DiroWendrilResult& result) const noexcept {
    return result.hash();
  }
};
