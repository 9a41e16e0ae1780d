#pragma once

// The Caterpillar garden game without timers or drawing. The caterpillar crosses a grid garden
// toward one food leaf; every meal counts, fixed meal totals raise its growth stage (ten in
// all: one box wider and a little quicker each time) and its decorative wings grow until they
// are complete at stage five. It lengthens with each meal only up to a cap set by the garden's
// size, so there is always room to steer. Leaving the garden or running into its own body ends
// the game. The host steps it on a timer of stepInterval(), feeds steering to turn() and places
// the next food after every meal; the painters only read it.

#include <diro/games/game_random.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace diro::games {

enum class CaterpillarDirection { up, down, left, right };

// The unit step of a direction (x grows to the right, y downward) and its opposite.
int caterpillarDx(CaterpillarDirection direction);
int caterpillarDy(CaterpillarDirection direction);
CaterpillarDirection caterpillarOpposite(CaterpillarDirection direction);
// "up", "down", "left", "right".
const char* caterpillarDirectionName(CaterpillarDirection direction);

enum class CaterpillarResult { moved, ate, crashed };

struct CaterpillarCell {
  int x = 0;
  int y = 0;
  bool operator==(const CaterpillarCell&) const = default;
};

struct CaterpillarCellHash {
  std::size_t operator()(const CaterpillarCell& cell) const {
    return std::hash<long long>()((static_cast<long long>(cell.x) << 32) ^ static_cast<unsigned>(cell.y));
  }
};

class CaterpillarRules {
 public:
  static constexpr int kDefaultColumns = 18;
  static constexpr int kDefaultRows = 24;
  static constexpr int kStages = 10;
  // The meal totals at which stages 1 to 10 begin.
  static constexpr int kGrowthMeals[kStages] = {0, 10, 30, 60, 100, 150, 210, 280, 360, 450};
  // The failure of placeFood() when no cell is free.
  static constexpr const char* kGardenComplete = "Garden complete";

  // The random source must outlive the rules (the host page's, shared by its games).
  explicit CaterpillarRules(GameRandom& random, int columns = kDefaultColumns, int rows = kDefaultRows);

  // Back to the first position: three cells in the middle row heading right, no meals, and
  // the first food placed.
  void reset();
  // Moves the caterpillar one cell on; a crash leaves body, food and meals as they were.
  CaterpillarResult step();
  // A steering request; never reverses the caterpillar. Unbuffered (pad, swipe) it replaces
  // any pending request; buffered (keys) a second quick turn waits one step after the first.
  void turn(CaterpillarDirection direction, bool buffered = false);
  // Places the food on a free cell drawn uniformly; StateError kGardenComplete without one.
  CaterpillarCell placeFood();

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Head first; never empty.
  const std::vector<CaterpillarCell>& body() const { return body_; }
  const std::optional<CaterpillarCell>& food() const { return food_; }
  int meals() const { return meals_; }
  CaterpillarDirection heading() const { return heading_; }
  CaterpillarDirection nextHeading() const { return nextHeading_; }
  const std::optional<CaterpillarDirection>& bufferedTurn() const { return bufferedTurn_; }

  // The longest the caterpillar grows: columns x rows / 40, at least 3.
  int lengthCap() const;
  // 1 to 10 by the meals eaten.
  int growthStage() const;
  // The meal total of the next stage; none at stage 10.
  std::optional<int> nextGrowthMeal() const;
  // The wings' growth, 0 at stage 1 to 1 from stage 5 on.
  double wingProgress() const;
  // The time until the next step in whole milliseconds, quicker with each stage and smoothly
  // within one; `fullscreen` is the pace of the large tablet garden.
  int stepInterval(bool fullscreen) const;

  // Tests set up positions directly.
  void setBodyForTesting(std::vector<CaterpillarCell> body, CaterpillarDirection heading);
  void setFoodForTesting(std::optional<CaterpillarCell> food) { food_ = food; }
  void setMealsForTesting(int meals) { meals_ = meals; }

 private:
  bool inside(const CaterpillarCell& cell) const;

  GameRandom& random_;
  int columns_;
  int rows_;
  std::vector<CaterpillarCell> body_;
  std::optional<CaterpillarCell> food_;
  int meals_ = 0;
  CaterpillarDirection heading_ = CaterpillarDirection::right;
  CaterpillarDirection nextHeading_ = CaterpillarDirection::right;
  std::optional<CaterpillarDirection> bufferedTurn_;
};

}  // namespace diro::games
