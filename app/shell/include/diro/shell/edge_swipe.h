#pragma once

// DiroEdgeSwipeRecognizer: the tab host's screen-edge swipes, without the toolkit. A touch or
// pen that goes down within 28 logical pixels of the left edge and travels inward is "back",
// from the right edge "forward". It counts when it ends within 900 ms, has travelled at least
// 72 inward and at least 1.5 times as far inward as vertically. A second finger during a swipe
// cancels it; a pointer that went down inside an excluded area (a game board) never counts.

#include <cstdint>
#include <optional>
#include <vector>

namespace diro::shell {

enum class DiroEdgeSwipe { none, back, forward };

class DiroEdgeSwipeRecognizer {
 public:
  using Pointer = std::uintptr_t;

  static constexpr double kEdgeZone = 28;
  static constexpr double kMinInwardTravel = 72;
  static constexpr std::int64_t kMaxSwipeMilliseconds = 900;

  // A pointer went down at (x, y) on a screen `screenWidth` wide, at `time` ms.
  void down(Pointer pointer, double x, double y, std::uint32_t time, double screenWidth);
  // The pointer lifted: the swipe it made, if any.
  DiroEdgeSwipe up(Pointer pointer, double x, double y, std::uint32_t time);
  // The pointer's touch was cancelled: no swipe.
  void cancel(Pointer pointer);
  // The pointer went down inside an excluded area: it neither starts nor completes a swipe,
  // whichever of the two the recogniser hears of first.
  void exclude(Pointer pointer);

  bool tracking() const { return start_.has_value(); }

 private:
  struct Start {
    Pointer pointer;
    double x;
    double y;
    std::uint32_t time;
    bool back;
  };
  bool excluded(Pointer pointer) const;
  void forget(Pointer pointer);

  std::optional<Start> start_;
  std::vector<Pointer> excluded_;
};

}  // namespace diro::shell
