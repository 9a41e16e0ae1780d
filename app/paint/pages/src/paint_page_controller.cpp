/*
 * Carries the painting between the page state and the store: it restores the autosaved painting,
 * autosaves after edits, and saves to or loads from ten slots. An edit goes through schedule(),
 * which raises the revision and restarts a timer that ends in persist(). Autosave writes queue in
 * persistChain_, and gallerySlots() waits for that queue before it reads. The tasks that change
 * the state take a lifetime ticket before their first wait and check it afterwards, so a result
 * that arrives after close() is not applied.
 */
#include "paint_page_controller.h"

#include <diro/paint/painting_palettes.h>
#include <diro/platform/errors.h>

namespace diro::paint {
namespace {

constexpr platform::Milliseconds kAutosaveWait{500};

// One autosave write in the chain: it waits for the writes before it (whatever became of
// them) and tells the page of its failure while the page is still there.
platform::Task<void> autosave(std::shared_ptr<platform::SerialQueue> chain, std::shared_ptr<DiroOstrelPaintStore> store,
                              DiroPaintDocument document, platform::LifetimeTicket ticket,
                              std::function<void()> failed) {
  bool kept = false;
  try {
    // The references captured here point into this coroutine's own frame, which stays alive while
    // it awaits the write. The store and the queue are shared, so the write does not need the
    // controller.
    platform::Task<bool> writing = chain->run([&]() { return store->save(kDiroPaintAutosaveSlot, document); });
    kept = co_await std::move(writing);
  } catch (...) {
    kept = false;
  }
  if (!kept && ticket.holds()) failed();
}

}  // namespace

// The initialisers read scope_ and dependencies_, not the parameters, which have been moved from.
// The state's hooks look into hooks_ at each call, so one left empty is skipped.
PaintPageController::PaintPageController(std::string scope, DiroOstrelPaintPageDependencies dependencies, Hooks hooks)
    : scope_(std::move(scope)),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? *dependencies_.clock : platform::systemClock()),
      hooks_(std::move(hooks)),
      state_(PaintPageState::Hooks{
          .repaint = [this] { if (hooks_.repaint) hooks_.repaint(); },
          .schedule = [this] { schedule(); },
          .redraw = [this] { redraw(); },
          .openTools = [this] { if (hooks_.openTools) hooks_.openTools(); },
          .hideEdgeControls = [this] { if (hooks_.hideEdgeControls) hooks_.hideEdgeControls(); },
      }),
      store_(std::make_shared<DiroOstrelPaintStore>(scope_, DiroOstrelPaintStoreDependencies{
                                                               .preferences = dependencies_.preferences,
                                                               .documentsDirectory = dependencies_.documentsDirectory,
                                                               .clock = dependencies_.clock,
                                                           })),
      persistChain_(std::make_shared<platform::SerialQueue>()) {}

// An earlier close() does not matter, since it returns at once when the lifetime has ended.
PaintPageController::~PaintPageController() { close(); }

void PaintPageController::open(bool awake) {
  if (opened_) return;
  opened_ = true;
  // Set before the restore starts, so that it cannot overwrite a canvas colour the restore
  // installs.
  state_.canvasColor = awake ? kIvoryCanvas : kNightCanvas;
  lifetime_.spawn(restore(), "Restoring the painting");
}

platform::Task<void> PaintPageController::whenRestored() {
  if (state_.restored) co_return;
  platform::Completer<void> signal = restoredSignal_;
  co_await signal;
}

platform::Task<void> PaintPageController::restore() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Taken before the first wait. If it is 0 here and an edit has made it 1 by the time the reads
  // are done, neither the stored painting nor the stored colour is used.
  const int revision = state_.revision;
  try {
    platform::Task<std::optional<DiroPaintDocument>> loading = store_->load(kDiroPaintAutosaveSlot);
    std::optional<DiroPaintDocument> loaded = co_await std::move(loading);
    ticket.check();  // the page may have gone while the painting was read
    platform::Task<platform::PreferenceStore*> obtaining = obtainPreferences(dependencies_.preferences);
    platform::PreferenceStore* preferences = co_await std::move(obtaining);
    ticket.check();
    // What the user did meanwhile wins over the restored painting and colour.
    if (state_.revision == revision) {
      if (loaded) state_.install(*loaded);
      const std::optional<std::int64_t> picked = preferences->getInt(diroGlowColorKey(scope_, "paint"));
      // Only values that fit in 24 bits are taken, and the top byte is then filled: 0x123456
      // becomes 0xFF123456.
      if (picked && *picked >= 0 && *picked <= 0xFFFFFF) state_.color = 0xFF000000u | static_cast<PaintColor>(*picked);
    }
  } catch (...) {
    // When the page has gone the exception is passed on; only a failure while it is still there
    // becomes a message.
    if (!ticket.holds()) throw;
    state_.statusMessage = "The last painting could not be opened.";
  }
  // Set after a failure too, because savePainting() refuses to work until then. The flag is set
  // before the signal, so whoever wakes up finds it true.
  state_.restored = true;
  restoredSignal_.tryComplete();
  redraw();
}

void PaintPageController::close() {
  if (lifetime_.ended()) return;
  autosaveTimer_.cancel();
  // Writes a pending edit now instead of waiting for the timer. persist() starts the write with
  // platform::spawn, so it is not tied to the lifetime that ends next; a failure after that is no
  // longer reported to the page.
  persist();
  lifetime_.end();
}

// Each call starts the wait again: edits at 0, 200 and 400 ms lead to one write at 900 ms.
void PaintPageController::schedule() {
  dirty_ = true;
  ++state_.revision;
  autosaveTimer_.cancel();
  autosaveTimer_ = clock_.startTimer(kAutosaveWait, [this] { persist(); });
}

// Writes nothing before the first edit, so merely opening and closing the page leaves the autosave
// slot as it was, and nothing while the canvas has no usable size. The document is taken at the
// call; later edits belong to a later write.
void PaintPageController::persist() {
  const std::optional<PaintSize> canvas = state_.canvasSize;
  if (!dirty_ || !canvas || !(canvas->width > 0) || !(canvas->height > 0)) return;
  platform::spawn(autosave(persistChain_, store_, state_.document(), lifetime_.ticket(),
                           [this] {
                             state_.statusMessage = "This painting could not be saved.";
                             redraw();
                           }),
                  "Autosaving the painting");
}

// Queues an empty task behind the writes already in the chain and awaits its turn. The local
// shared_ptr keeps the queue alive during the wait.
platform::Task<void> PaintPageController::persisted() {
  std::shared_ptr<platform::SerialQueue> chain = persistChain_;
  platform::Task<bool> turn = chain->run([]() -> platform::Task<bool> { co_return true; });
  co_await std::move(turn);
}

void PaintPageController::savePainting() {
  if (hooks_.hideEdgeControls) hooks_.hideEdgeControls();
  // A press during a save or before the restore has finished only hides the edge controls.
  if (state_.saving || !state_.restored) return;
  state_.saving = true;
  state_.statusMessage = "Saving painting\u2026";
  redraw();
  lifetime_.spawn(
      [](PaintPageController& page, platform::LifetimeTicket ticket) -> platform::Task<void> {
        bool saved = false;
        try {
          platform::Task<bool> saving =
              page.store_->save(diroPaintSlots()[static_cast<std::size_t>(page.state_.slotIndex)], page.state_.document());
          saved = co_await std::move(saving);
        } catch (...) {
          saved = false;
        }
        // Has to come before `page` is touched again, since the controller may be gone by now.
        ticket.check();
        page.state_.statusMessage = saved ? "Painting saved to slot " + std::to_string(page.state_.slotIndex + 1) + "."
                                          : std::string("Painting was not saved. Please try again.");
        page.state_.saving = false;
        page.redraw();
      }(*this, lifetime_.ticket()),
      "Saving the painting");
}

// Unlike savePainting(), this leaves the saving flag and the redraw alone, and an exception from
// the store reaches the caller.
platform::Task<void> PaintPageController::saveToSlot() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> saving =
      store_->save(diroPaintSlots()[static_cast<std::size_t>(state_.slotIndex)], state_.document());
  const bool saved = co_await std::move(saving);
  ticket.check();
  state_.statusMessage = saved ? "Painting saved." : "Painting was not saved.";
}

platform::Task<void> PaintPageController::loadFromSlot() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::optional<DiroPaintDocument>> loading =
      store_->load(diroPaintSlots()[static_cast<std::size_t>(state_.slotIndex)]);
  std::optional<DiroPaintDocument> loaded = co_await std::move(loading);
  ticket.check();
  // An empty slot leaves the painting on screen untouched.
  if (!loaded) {
    state_.statusMessage = "That slot is empty.";
    co_return;
  }
  state_.install(*loaded);
  resetView();
  ++state_.revision;
  redraw();
  // The loaded painting counts as an edit, so it is autosaved and becomes what the next restore
  // reads.
  schedule();
  state_.statusMessage = "Painting loaded.";
}

platform::Task<void> PaintPageController::exportPng() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> exporting = store_->exportPng(state_.document());
  const bool exported = co_await std::move(exporting);
  ticket.check();
  state_.statusMessage = exported ? "PNG saved in your Ostrel Paint gallery." : "PNG could not be saved.";
}

platform::Task<PaintGallerySlots> PaintPageController::gallerySlots() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The painting on screen is in the autosave slot before another one can replace it.
  persist();
  platform::Task<void> writing = persisted();
  co_await std::move(writing);
  ticket.check();
  PaintGallerySlots slots;
  for (int i = 0; i < 10; ++i) {
    // Each slot has its own try, so one that cannot be read is noted in `failed` and the others
    // still load. An empty slot is not a failure, just an empty optional.
    try {
      platform::Task<std::optional<DiroPaintDocument>> loading = store_->load(diroPaintSlots()[static_cast<std::size_t>(i)]);
      slots.paintings[static_cast<std::size_t>(i)] = co_await std::move(loading);
    } catch (...) {
      slots.failed.insert(i);
    }
    // Stands outside the try, so a page that has gone ends the loop instead of counting as a
    // failed slot.
    ticket.check();
  }
  co_return slots;
}

// The index has to be 0 to 9 and is not checked. The slot is selected in both cases, so after
// opening a painting the next Save writes back to its slot.
void PaintPageController::openGalleryRow(int index, const PaintGallerySlots& slots) {
  state_.slotIndex = index;
  const std::optional<DiroPaintDocument>& painting = slots.paintings[static_cast<std::size_t>(index)];
  if (painting) {
    state_.install(*painting);
    resetView();
    state_.statusMessage = "Opened " + painting->title + ".";
  } else {
    state_.statusMessage = "Next Save uses slot " + std::to_string(index + 1) + ".";
  }
  redraw();
  // Choosing an empty slot changes nothing in the painting, so only an opened one is autosaved.
  if (painting) schedule();
}

// The index counts within the current palette's colours and is not checked. Taking a colour also
// switches to painting mode and the brush.
void PaintPageController::takePaletteColor(int index) {
  state_.color = diroPaintingPalettes()[static_cast<std::size_t>(state_.paletteIndex)].colors[static_cast<std::size_t>(index)];
  state_.paintingMode = true;
  state_.chooseTool(OstrelPaintTool::brush);
  schedule();
}

// Puts a newly installed painting back at its normal size and place, whatever the zoom and shift
// of the one before.
void PaintPageController::resetView() {
  state_.zoom = 1;
  state_.pan = {};
}

}  // namespace diro::paint
