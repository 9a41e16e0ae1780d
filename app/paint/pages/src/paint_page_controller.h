#pragma once

// What the paint page does over time: the autosave 500 ms after the last change (one write at
// a time, in order), the restore of the autosaved painting and the picker's "paint" colour when
// the page opens, the top bar's Save to the chosen slot, the tools sheet's Save, Load and PNG
// export, and reading the ten slots for the gallery. Every wait is checked against the page's
// lifetime before anything shown changes; a write still queued when the page closes finishes
// without it.

#include "paint_page_state.h"

#include <diro/paint/ostrel_paint_store.h>
#include <diro/paint/pages/ostrel_paint_page.h>
#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/timer.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace diro::paint {

// The ten slots as one opening of the gallery read them.
struct PaintGallerySlots {
  std::array<std::optional<DiroPaintDocument>, 10> paintings;
  std::set<int> failed;
};

class PaintPageController {
 public:
  struct Hooks {
    std::function<void()> repaint;
    std::function<void()> redraw;
    std::function<void()> openTools;
    std::function<void()> hideEdgeControls;
  };

  PaintPageController(std::string scope, DiroOstrelPaintPageDependencies dependencies, Hooks hooks);
  ~PaintPageController();

  PaintPageState& state() { return state_; }
  const std::string& scope() const { return scope_; }
  platform::Clock& clock() { return clock_; }
  const DiroOstrelPaintPageDependencies& dependencies() const { return dependencies_; }

  // Once, when the page opens: the canvas colour of the appearance, then the restore.
  void open(bool awake);
  bool restored() const { return state_.restored; }
  // Waits until the restore has finished (at once when it has).
  platform::Task<void> whenRestored();
  // The page closes: the autosave timer stops and the painting is written once more when it
  // was ever changed.
  void close();

  // A change the autosave keeps: written 500 ms after the last one.
  void schedule();
  // Queues one autosave write of the painting as it is now.
  void persist();
  // Waits until every autosave write queued so far has finished.
  platform::Task<void> persisted();

  // The top bar's Save: the painting into the chosen slot, with its sentences.
  void savePainting();
  // The tools sheet's actions. Each sets its own sentences; a failure reaches the caller.
  platform::Task<void> saveToSlot();
  platform::Task<void> loadFromSlot();
  platform::Task<void> exportPng();
  // The ten slots for the gallery, after the autosave has written the painting on screen.
  platform::Task<PaintGallerySlots> gallerySlots();
  // Row `index` of the gallery was tapped.
  void openGalleryRow(int index, const PaintGallerySlots& slots);
  // A colour from an artwork palette's swatch.
  void takePaletteColor(int index);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  platform::Task<void> restore();
  void redraw() const {
    if (hooks_.redraw) hooks_.redraw();
  }
  void resetView();

  std::string scope_;
  DiroOstrelPaintPageDependencies dependencies_;
  platform::Clock& clock_;
  Hooks hooks_;
  PaintPageState state_;
  std::shared_ptr<DiroOstrelPaintStore> store_;
  // Outlive the page, so that a write queued at the close still finishes in order.
  std::shared_ptr<platform::SerialQueue> persistChain_;
  platform::TimerHandle autosaveTimer_;
  bool dirty_ = false;
  bool opened_ = false;
  platform::Completer<void> restoredSignal_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::paint
