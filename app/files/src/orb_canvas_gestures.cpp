/*
 * Turns pointer and scale events on a canvas of orbs into one outcome per gesture: save a layout,
 * drop on another orb, or move to the parent. Updates write a pending placement that overrides the
 * scene's own, and the gesture ends only once all pointers are up. Both scaleEnd and release can
 * finish it; whichever comes first clears the active orb, so the other reports nothing.
 */
#include <diro/files/orb_canvas_gestures.h>

#include <diro/files/orb_canvas_geometry.h>
#include <diro/files/orb_directory.h>

#include <algorithm>

namespace diro::files {

std::optional<DiroOrbLayout> DiroOrbGestureState::pendingPlacement(const std::string& key) const {
  auto found = pending_.find(key);
  if (found == pending_.end()) return std::nullopt;
  return found->second;
}

const DiroGestureOrb* DiroOrbGestureState::find(const DiroOrbGestureScene& scene, const std::string& orb) const {
  for (const DiroGestureOrb& candidate : scene.orbs) {
    if (candidate.path == orb) return &candidate;
  }
  return nullptr;
}

DiroOrbLayout DiroOrbGestureState::current(const DiroOrbGestureScene& scene, const DiroGestureOrb& orb) const {
  return pendingPlacement(diroOrbLayoutKey(scene.scope, orb.path)).value_or(orb.placement);
}

// The multi-touch and cancel flags last for the whole gesture and are cleared only when a first
// pointer lands. Lifting one of two fingers therefore doesn't turn a pinch back into a drag.
void DiroOrbGestureState::pointerDown(PointerId pointer) {
  if (pointers_.empty()) {
    multiTouch_ = false;
    cancelled_ = false;
  }
  pointers_.insert(pointer);
  if (pointers_.size() > 1) {
    multiTouch_ = true;
    target_.reset();
    overParent_ = false;
  }
}

void DiroOrbGestureState::scaleStart(const DiroOrbGestureScene& scene, const std::string& orb, int pointers) {
  // Another orb already holds the gesture, and it keeps it.
  if (active_ && *active_ != orb) return;
  const DiroGestureOrb* found = find(scene, orb);
  if (!found) return;
  active_ = orb;
  // Fixed for the gesture because update.scale is applied to the starting size: from 100, scales
  // of 1.1 and then 1.2 give 120, not 132. The offsets, in contrast, add to the latest placement.
  baseDiameter_ = current(scene, *found).diameter();
  if (pointers >= 2) multiTouch_ = true;
}

void DiroOrbGestureState::scaleUpdate(const DiroOrbGestureScene& scene, const std::string& orb,
                                      const DiroOrbScaleUpdate& update) {
  if (!active_ || *active_ != orb) return;
  if (update.pointers >= 2) multiTouch_ = true;
  // Outside organizing, a single finger can't move an orb; two or more still move and resize it.
  if (!scene.organizing && update.pointers <= 1) return;
  const DiroGestureOrb* found = find(scene, orb);
  if (!found) return;
  const DiroOrbLayout start = current(scene, *found);
  // The finger moves on screen; the placement is kept before the revolution turns it.
  const DiroOrbPoint moved = diroRotated(update.dx, update.dy, -scene.angle);
  const DiroOrbLayout next(std::clamp(start.dx() + moved.x, -kDiroOrbOffsetLimit, kDiroOrbOffsetLimit),
                           std::clamp(start.dy() + moved.y, -kDiroOrbOffsetLimit, kDiroOrbOffsetLimit),
                           std::clamp(baseDiameter_ * update.scale, kDiroOrbMinDiameter, kDiroOrbMaxDiameter));
  // The drop state is worked out afresh on each update, so moving away from a target forgets it.
  target_.reset();
  overParent_ = false;
  if (scene.organizing && update.pointers == 1 && !multiTouch_) {
    // The parent bar takes precedence: the orbs under the finger are not tested while it is over
    // the bar.
    if (!found->miscellaneous && scene.parentBar && update.focalOverParentBar) overParent_ = true;
    if (!overParent_ && scene.drops) {
      std::vector<std::optional<DiroOrbLayout>> others;
      others.reserve(scene.orbs.size());
      for (const DiroGestureOrb& other : scene.orbs) {
        // The dragged and miscellaneous orbs become empty entries instead of being left out, so
        // the index found below still matches scene.orbs.
        if (other.path == orb || other.miscellaneous) {
          others.emplace_back();
        } else {
          others.emplace_back(current(scene, other));
        }
      }
      if (auto hit = diroOrbDropTarget(next, others, scene.angle)) target_ = scene.orbs[*hit].path;
    }
  }
  pending_.insert_or_assign(diroOrbLayoutKey(scene.scope, orb), next);
}

DiroOrbGestureOutcome DiroOrbGestureState::scaleEnd(const DiroOrbGestureScene& scene, const std::string& orb) {
  // While a pointer is still down, the ending is left to release.
  if (!pointers_.empty()) return {};
  const DiroGestureOrb* found = find(scene, orb);
  if (!found) return {};
  return end(scene, orb, current(scene, *found));
}

DiroOrbGestureOutcome DiroOrbGestureState::release(const DiroOrbGestureScene& scene, PointerId pointer,
                                                   bool cancelled) {
  pointers_.erase(pointer);
  // Sticks until the next gesture, so one cancelled pointer cancels it even if the last one lifts
  // normally.
  if (cancelled) cancelled_ = true;
  if (!pointers_.empty() || !active_) return {};
  const DiroGestureOrb* found = find(scene, *active_);
  if (!found) {
    // The orb went while it was held: its gesture is abandoned without a word.
    pending_.erase(diroOrbLayoutKey(scene.scope, *active_));
    active_.reset();
    target_.reset();
    overParent_ = false;
    return {};
  }
  // Passes the scene's copy of the path, not *active_: end takes it by reference and resets
  // active_ before its last use.
  return end(scene, found->path, current(scene, *found));
}

DiroOrbGestureOutcome DiroOrbGestureState::end(const DiroOrbGestureScene& scene, const std::string& orb,
                                               const DiroOrbLayout& placement) {
  if (!active_ || *active_ != orb) return {};
  // The state is copied before the reset below, so each return path leaves the gesture cleared.
  const std::optional<std::string> target = target_;
  const bool overParent = overParent_;
  const std::string key = diroOrbLayoutKey(scene.scope, orb);
  const std::optional<DiroOrbLayout> pending = pendingPlacement(key);
  const bool drag = !multiTouch_ && !cancelled_;
  active_.reset();
  target_.reset();
  overParent_ = false;
  if (cancelled_) {
    pending_.erase(key);
    return {};
  }
  if (scene.organizing && drag && (overParent || target)) {
    // The orb goes back to its place; what the drop means is the caller's.
    pending_.erase(key);
    if (overParent) {
      // The scene may have changed since the last update, so the bar and the permission to drop
      // are tested again.
      if (!scene.parentBar) return {};
      return {DiroOrbGestureOutcome::Kind::moveToParent, orb, "", std::nullopt};
    }
    if (!scene.drops) return {};
    return {DiroOrbGestureOutcome::Kind::drop, orb, *target, std::nullopt};
  }
  // A resize and a drag that hit nothing both end here. The pending entry is kept, so current goes
  // on reporting the new placement even if the scene still has the old one.
  return {DiroOrbGestureOutcome::Kind::saveLayout, orb, "", pending.value_or(placement)};
}

// An unknown lifecycle state does not stop the revolution; a known one must be resumed.
bool diroOrbCanvasRevolves(const DiroOrbMotionConditions& conditions) {
  return !conditions.organizing && conditions.hasOrbs && conditions.animationsEnabled && conditions.pageIsCurrent &&
         (!conditions.lifecycle || *conditions.lifecycle == DiroAppLifecycleState::resumed) &&
         !conditions.platformDisablesAnimations;
}

}  // namespace diro::files
