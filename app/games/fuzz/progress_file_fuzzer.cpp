// The seven-game page's best-score file as the store reads it: any bytes either give records of
// the eight keys with whole values that are not negative, or fail the read with the store's
// FormatError; nothing crashes.
#include <diro/games/game_progress_store.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using diro::games::GameProgressStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("game-progress-fuzz-" + std::to_string(::getpid()));
  GameProgressStore store(directory);
  std::filesystem::create_directories(directory);
  std::ofstream(store.file(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  diro::games::GameRecords records;
  try {
    records = diro::platform::runUntilComplete(store.read());
  } catch (const diro::FormatError&) {
    return 0;
  }
  for (const auto& [key, value] : records) {
    if (!diro::games::isGameRecordKey(key) || value < 0) __builtin_trap();
  }
  return 0;
}
