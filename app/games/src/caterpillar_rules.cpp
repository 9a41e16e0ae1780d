/*
 * Runs the caterpillar on a grid of cells: turns are queued, each step moves the body by one cell,
 * and meals set the growth stage, wings and pace. turn only records headings; step consumes them
 * and reports whether the caterpillar moved, ate or crashed. After a meal there is no food until
 * placeFood is called, so the caller of step has to do that. Growth stage, wing progress and step
 * interval are all worked out from the meal count and hold no state of their own.
 */
#include <diro/games/caterpillar_rules.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_set>

namespace diro::games {

int caterpillarDx(CaterpillarDirection direction) {
  switch (direction) {
    case CaterpillarDirection::left: return -1;
    case CaterpillarDirection::right: return 1;
    default: return 0;
  }
}

// Rows count downwards, so up is minus one.
int caterpillarDy(CaterpillarDirection direction) {
  switch (direction) {
    case CaterpillarDirection::up: return -1;
    case CaterpillarDirection::down: return 1;
    default: return 0;
  }
}

CaterpillarDirection caterpillarOpposite(CaterpillarDirection direction) {
  switch (direction) {
    case CaterpillarDirection::up: return CaterpillarDirection::down;
    case CaterpillarDirection::down: return CaterpillarDirection::up;
    case CaterpillarDirection::left: return CaterpillarDirection::right;
    case CaterpillarDirection::right: return CaterpillarDirection::left;
  }
  return direction;
}

const char* caterpillarDirectionName(CaterpillarDirection direction) {
  switch (direction) {
    case CaterpillarDirection::up: return "up";
    case CaterpillarDirection::down: return "down";
    case CaterpillarDirection::left: return "left";
    case CaterpillarDirection::right: return "right";
  }
  return "";
}

CaterpillarRules::CaterpillarRules(GameRandom& random, int columns, int rows)
    : random_(random), columns_(columns), rows_(rows) {
  reset();
}

// Headings and body are set before placeFood, which reads the body to find free cells and throws
// StateError if there are none.
void CaterpillarRules::reset() {
  const int x = columns_ / 2, y = rows_ / 2;
  body_ = {{x, y}, {x - 1, y}, {x - 2, y}};
  heading_ = nextHeading_ = CaterpillarDirection::right;
  bufferedTurn_.reset();
  meals_ = 0;
  food_.reset();
  placeFood();
}

bool CaterpillarRules::inside(const CaterpillarCell& cell) const {
  return cell.x >= 0 && cell.x < columns_ && cell.y >= 0 && cell.y < rows_;
}

// One fortieth of the cells, but no less than the starting length: 75 by 55 gives 4125 / 40 = 103.
int CaterpillarRules::lengthCap() const { return std::max(columns_ * rows_ / 40, 3); }

CaterpillarResult CaterpillarRules::step() {
  const CaterpillarDirection direction = nextHeading_;
  heading_ = direction;
  // The second queued turn moves up to the next step; without one the caterpillar keeps going
  // straight.
  nextHeading_ = bufferedTurn_.value_or(direction);
  bufferedTurn_.reset();

  const CaterpillarCell head{body_.front().x + caterpillarDx(direction), body_.front().y + caterpillarDy(direction)};
  const bool eats = food_ && *food_ == head;
  const bool grows = eats && static_cast<int>(body_.size()) < lengthCap();
  // The tail leaves its cell in the same step unless the caterpillar grows.
  const auto blockedEnd = grows ? body_.end() : body_.end() - 1;
  // The headings are already consumed on a crash, but the body, food and meals stay as they were.
  if (!inside(head) || std::find(body_.begin(), blockedEnd, head) != blockedEnd) return CaterpillarResult::crashed;

  body_.insert(body_.begin(), head);
  if (!grows) body_.pop_back();
  if (!eats) return CaterpillarResult::moved;
  ++meals_;
  // A meal at the length cap still counts, although the tail was dropped above.
  food_.reset();
  return CaterpillarResult::ate;
}

void CaterpillarRules::turn(CaterpillarDirection direction, bool buffered) {
  if (!buffered) {
    // Compared with the heading last moved in, not the pending one. Heading right with up pending,
    // a left is refused and up stays.
    if (direction == caterpillarOpposite(heading_)) return;
    nextHeading_ = direction;
    bufferedTurn_.reset();
    return;
  }
  // Buffered turns are judged against the pending heading, so right, up, left queues a U-turn over
  // two steps. A further turn is dropped until a step frees the slot.
  if (direction == nextHeading_ || direction == caterpillarOpposite(nextHeading_) || bufferedTurn_) return;
  if (nextHeading_ == heading_) {
    nextHeading_ = direction;
  } else {
    bufferedTurn_ = direction;
  }
}

CaterpillarCell CaterpillarRules::placeFood() {
  std::unordered_set<CaterpillarCell, CaterpillarCellHash> occupied(body_.begin(), body_.end());
  const long long cells = static_cast<long long>(columns_) * rows_;
  const long long free = cells - static_cast<long long>(occupied.size());
  if (free <= 0) throw StateError(kGardenComplete);
  // Draws the n-th free cell, then counts down over free cells row by row, which gives each the
  // same chance without redrawing.
  long long n = std::uniform_int_distribution<long long>(0, free - 1)(random_);
  for (long long index = 0; index < cells; ++index) {
    const CaterpillarCell cell{static_cast<int>(index % columns_), static_cast<int>(index / columns_)};
    if (occupied.contains(cell)) continue;
    if (n-- == 0) {
      food_ = cell;
      return cell;
    }
  }
  throw StateError(kGardenComplete);
}

int CaterpillarRules::growthStage() const {
  int stage = 1;
  for (int i = 0; i < kStages; ++i) {
    if (kGrowthMeals[i] <= meals_) stage = i + 1;
  }
  return stage;
}

std::optional<int> CaterpillarRules::nextGrowthMeal() const {
  const int stage = growthStage();
  if (stage >= kStages) return std::nullopt;
  // Stages count from 1 and the table from 0, so this entry is the threshold of the following
  // stage.
  return kGrowthMeals[stage];
}

// Stage 1 gives 0, stage 3 gives 0.5, and stage 5 onwards gives 1.
double CaterpillarRules::wingProgress() const { return std::clamp((growthStage() - 1) / 4.0, 0.0, 1.0); }

int CaterpillarRules::stepInterval(bool fullscreen) const {
  const int stage = growthStage();
  const double early = fullscreen ? 6 : 12;  // per stage up to stage 5
  const double late = fullscreen ? 2 : 4;    // per stage from stage 5 on
  const double base = fullscreen ? 110 : 210;
  const double stagePart = std::min(stage - 1, 4) * early + std::max(stage - 5, 0) * late;
  double within = 0;
  if (const std::optional<int> next = nextGrowthMeal()) {
    const int from = kGrowthMeals[stage - 1];
    // Spreads the stage's speed-up over its meals, so the pace does not jump at a threshold.
    // Windowed, halfway through stage 3: 210 - 24 - 6 = 180.
    within = static_cast<double>(meals_ - from) / (*next - from);
  }
  return static_cast<int>(std::round(base - stagePart - within * (stage < 5 ? early : late)));
}

// Leaves food and meals untouched, so the food may lie under the new body.
void CaterpillarRules::setBodyForTesting(std::vector<CaterpillarCell> body, CaterpillarDirection heading) {
  body_ = std::move(body);
  heading_ = nextHeading_ = heading;
  bufferedTurn_.reset();
}

}  // namespace diro::games
