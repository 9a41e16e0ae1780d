#pragma once

// DiroGlowNotes: the reflections written beside the light show, kept per owner in the
// preference store under "diro.glow.v1." + the encoded owner id, as one JSON text:
// {"draft": text, "notes": [{"text": ..., "at": local ISO date-time}, ...]}, newest first.
// Updates run one after another, each reading the notebook first: a stored value this store
// cannot read is never overwritten.

#include <diro/platform/iso_time.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/preferences.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>

#include <functional>
#include <string>
#include <vector>

namespace diro::wellbeing {

struct DiroGlowNote {
  std::string text;
  platform::UtcTime at;
  bool operator==(const DiroGlowNote&) const = default;
};

struct DiroGlowNotebook {
  std::vector<DiroGlowNote> notes;  // newest first
  std::string draft;
  bool operator==(const DiroGlowNotebook&) const = default;
};

// Gives the preference store when it is first needed; empty: the application's shared store.
using DiroGlowPreferenceSource = std::function<platform::Task<platform::PreferenceStore*>()>;

std::string diroGlowNotesKey(std::string_view owner);

class DiroGlowNotes {
 public:
  explicit DiroGlowNotes(std::string owner, DiroGlowPreferenceSource preferences = {},
                         platform::DiroLocalTimeZone zone = {});

  const std::string& key() const { return place_.key; }
  // The notebook once every queued update has run; FormatError for a stored value that is no
  // notebook.
  platform::Task<DiroGlowNotebook> load();
  platform::Task<void> saveDraft(std::string text);
  // Puts the trimmed text first and empties the draft; a blank text does nothing.
  platform::Task<void> add(std::string text, platform::UtcTime at);

 private:
  // Where the notebook is kept. Each queued update takes a copy: it may run after the notes
  // have gone (their page closed while an earlier update was being written), and it still
  // ends, so that nothing the user wrote is lost.
  struct Place {
    std::string key;
    DiroGlowPreferenceSource preferences;
    platform::DiroLocalTimeZone zone;
  };

  platform::Task<void> update(std::function<void(DiroGlowNotebook&)> change);
  static platform::Task<platform::PreferenceStore*> store(const Place& place);
  static DiroGlowNotebook read(platform::PreferenceStore& store, const Place& place);

  Place place_;
  platform::SerialQueue chain_;
};

}  // namespace diro::wellbeing
