#pragma once

// The one gesture state that every orb of a canvas shares, so that at most one orb moves at a
// time: which orb is active, which orb it would land on, whether it is over the "Move to
// parent folder" bar, the fingers down on orbs, and the placements changed here that the
// caller has not handed back yet. The canvas widget feeds it pointer and scale events and acts
// on the outcome of a gesture's end; the state itself calls nobody.
//
// Whether the revolution runs is decided here too (diroOrbCanvasRevolves), from everything
// that must hold for it to be seen and wanted.

#include <diro/files/file_orbs_store.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::files {

// One orb as the canvas shows it now: its path and the placement it was built with (the
// pending one, else the saved one, else its default slot).
struct DiroGestureOrb {
  std::string path;
  DiroOrbLayout placement;
  bool miscellaneous = false;
};

struct DiroOrbGestureScene {
  std::string scope;
  std::vector<DiroGestureOrb> orbs;
  bool organizing = false;
  // The revolution angle in radians.
  double angle = 0;
  // The parent bar is offered (the caller can move an orb up) and drops are taken.
  bool parentBar = false;
  bool drops = false;
};

struct DiroOrbGestureOutcome {
  enum class Kind { none, drop, moveToParent, saveLayout };
  Kind kind = Kind::none;
  std::string orb;
  // The orb dropped on (drop).
  std::string target;
  // The placement to keep (saveLayout).
  std::optional<DiroOrbLayout> layout;
};

struct DiroOrbScaleUpdate {
  // The focal point's movement on screen since the last update.
  double dx = 0;
  double dy = 0;
  // Relative to the gesture's start: 1 for one finger.
  double scale = 1;
  int pointers = 1;
  // The focal point lies inside the parent bar.
  bool focalOverParentBar = false;
};

class DiroOrbGestureState {
 public:
  using PointerId = std::uintptr_t;

  void pointerDown(PointerId pointer);
  void scaleStart(const DiroOrbGestureScene& scene, const std::string& orb, int pointers);
  void scaleUpdate(const DiroOrbGestureScene& scene, const std::string& orb, const DiroOrbScaleUpdate& update);
  // The scale gesture of `orb` ended; it ends the orb's gesture once no finger is left down.
  DiroOrbGestureOutcome scaleEnd(const DiroOrbGestureScene& scene, const std::string& orb);
  // A finger lifted (or was taken away: cancelled); the last one ends the active gesture.
  DiroOrbGestureOutcome release(const DiroOrbGestureScene& scene, PointerId pointer, bool cancelled);

  const std::optional<std::string>& activeOrb() const { return active_; }
  const std::optional<std::string>& targetOrb() const { return target_; }
  bool overParent() const { return overParent_; }
  bool multiTouch() const { return multiTouch_; }

  // Placements changed on this canvas, by layout key; they win over the saved ones.
  std::optional<DiroOrbLayout> pendingPlacement(const std::string& key) const;
  // The caller handed back new saved placements: the pending ones are dropped.
  void dropPendingPlacements() { pending_.clear(); }

 private:
  DiroOrbGestureOutcome end(const DiroOrbGestureScene& scene, const std::string& orb, const DiroOrbLayout& placement);
  const DiroGestureOrb* find(const DiroOrbGestureScene& scene, const std::string& orb) const;
  DiroOrbLayout current(const DiroOrbGestureScene& scene, const DiroGestureOrb& orb) const;

  std::optional<std::string> active_;
  std::optional<std::string> target_;
  bool overParent_ = false;
  double baseDiameter_ = 96;
  std::set<PointerId> pointers_;
  bool multiTouch_ = false;
  bool cancelled_ = false;
  std::map<std::string, DiroOrbLayout> pending_;
};

// What the revolution waits for; the lifecycle is nullopt until the application reported one.
enum class DiroAppLifecycleState { resumed, inactive, paused };
struct DiroOrbMotionConditions {
  bool organizing = false;
  bool hasOrbs = false;
  bool animationsEnabled = true;
  bool pageIsCurrent = true;
  std::optional<DiroAppLifecycleState> lifecycle;
  bool platformDisablesAnimations = false;
};
bool diroOrbCanvasRevolves(const DiroOrbMotionConditions& conditions);

}  // namespace diro::files
