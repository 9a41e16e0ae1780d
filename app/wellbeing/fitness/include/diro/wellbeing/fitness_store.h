#pragma once

// DiroFitnessStore: the Fitness state in one private JSON file under the user's home. Writes go
// one after another on the store's chain, each through a temporary file that is owner-only from
// its first byte, then /bin/chmod 600 and a rename, so the file on disk is always either the old
// complete state or the new one.
//
//   DiroFitnessStore store;
//   DiroFitnessState state = co_await store.load();
//   co_await store.save(state.completeSet("air_squat"));

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/wellbeing/fitness_state.h>

#include <filesystem>

namespace diro::wellbeing {

struct DiroFitnessStoreDependencies {
  // Run with "600" and the temporary file before it is renamed into place.
  std::filesystem::path chmod = "/bin/chmod";
  platform::Milliseconds chmodTimeout{10000};
};

struct DiroFitnessStoreSetup {
  // HOME (the current directory when HOME is unset or empty) + "/.local/share/diro/fitness/state.json".
  std::filesystem::path file = defaultFile();
  DiroFitnessStoreDependencies dependencies;

  static std::filesystem::path defaultFile();
};

class DiroFitnessStore {
 public:
  static constexpr const char* kLoadFailure = "Your Fitness state could not be opened. Nothing was overwritten.";

  explicit DiroFitnessStore(DiroFitnessStoreSetup setup = {});

  const std::filesystem::path& file() const { return setup_.file; }

  // The stored state, or the empty state when there is no file. A file that cannot be read,
  // decoded or accepted fails with a FormatError kLoadFailure and is left untouched. Does not
  // wait for pending writes.
  platform::Task<DiroFitnessState> load();

  // Queues one write of the whole state after the writes before it; completes when it is on disk
  // or fails with its own error (a failed write never stops the later ones). A chmod that runs
  // but fails does not fail the write: the temporary file is owner-only already.
  platform::Task<void> save(DiroFitnessState state);

 private:
  DiroFitnessStoreSetup setup_;
  platform::SerialQueue chain_;
};

}  // namespace diro::wellbeing
