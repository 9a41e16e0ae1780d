#pragma once

// How a drag on a game board moved: the positions of one pointer from its press to its
// release, the whole movement (a tap moves less than kPanSlop) and the velocity over its last
// 100 ms, in logical pixels per second (right and down positive). The Vozozev board and the
// Caterpillar garden read their swipes from it.

#include <cstdint>
#include <vector>

namespace diro::games {

class DragVelocity {
 public:
  // Movement below which a touch counts as a tap.
  static constexpr double kPanSlop = 18;

  void begin(double x, double y, std::uint32_t time);
  void add(double x, double y, std::uint32_t time);
  void clear() { samples_.clear(); }
  bool empty() const { return samples_.empty(); }

  // From the press to the last position.
  double dx() const;
  double dy() const;
  bool panned() const;
  // Over the last 100 ms (the whole drag when it was quicker).
  double vx() const { return velocity().x; }
  double vy() const { return velocity().y; }

 private:
  struct Sample {
    double x, y;
    std::uint32_t time;
  };
  struct Velocity {
    double x, y;
  };
  Velocity velocity() const;

  std::vector<Sample> samples_;
};

}  // namespace diro::games
