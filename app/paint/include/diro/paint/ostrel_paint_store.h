#pragma once

// The paint program's documents: ten named slots and one autosave slot per account scope in the
// key-value preference store, each holding a painting's JSON text, and PNG exports into the
// "Ostrel Paint" folder of the user's documents directory.

#include <diro/paint/paint_document.h>
#include <diro/paint/paint_preferences.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace diro::paint {

// The ten slots, "orvonix_os_paint_slot_1" to "orvonix_os_paint_slot_10", in order.
const std::array<std::string, 10>& diroPaintSlots();
// The slot the paint page autosaves to.
inline constexpr const char* kDiroPaintAutosaveSlot = "orvonix_os_paint_strokes_v1";
// The folder of exports inside the documents directory.
inline constexpr const char* kDiroPaintExportFolder = "Ostrel Paint";

struct DiroOstrelPaintStoreDependencies {
  DiroPreferenceSource preferences;
  // The user's documents directory; empty: the DOCUMENTS folder of the user's home.
  std::function<platform::Task<std::string>()> documentsDirectory;
  // The clock whose time names exports; null: the system clock.
  platform::Clock* clock = nullptr;
};

class DiroOstrelPaintStore {
 public:
  explicit DiroOstrelPaintStore(std::string scope, DiroOstrelPaintStoreDependencies dependencies = {});

  const std::string& scope() const { return scope_; }

  // Writes `document` into `slot`; answers whether the preference store kept it. An unknown
  // slot is an ArgumentError "Unknown paint slot" and writes nothing.
  platform::Task<bool> save(std::string slot, DiroPaintDocument document);
  // The document in `slot`, or nothing when the slot holds none. Fails with the slot's
  // ArgumentError or with the FormatError of a stored text that is no valid document.
  platform::Task<std::optional<DiroPaintDocument>> load(std::string slot);
  // Writes the document as "ostrel-<microseconds>.png" into the export folder (created when
  // missing), through a ".partial" file flushed to disk and renamed into place; answers true
  // once the file is there. Every failure reaches the caller.
  platform::Task<bool> exportPng(DiroPaintDocument document);

 private:
  std::string key(const std::string& slot) const;

  std::string scope_;
  DiroOstrelPaintStoreDependencies dependencies_;
};

}  // namespace diro::paint
