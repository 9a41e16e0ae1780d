// The Riduzoviv file of an account (the journal draft, its reports and the receipt journal),
// loaded by the store as the page opens it: any bytes either load, with every report and
// receipt made of texts, or leave the store refusing with its FormatError; nothing crashes.
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

using diro::coordinator::RiduzovivStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path home = [] {
    std::filesystem::path directory = std::filesystem::temp_directory_path() / ("riduzoviv-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    ::setenv("HOME", directory.c_str(), 1);
    return directory;
  }();
  const auto store = RiduzovivStore::onDevice("fuzz-user");
  std::filesystem::create_directories(store->file().parent_path());
  std::ofstream(store->file(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    diro::platform::runUntilComplete(store->load());
  } catch (const diro::FormatError&) {
    return 0;
  }
  if (!store->loaded()) __builtin_trap();
  for (const auto& report : store->reports()) {
    for (const auto& member : report) {
      if (!member.is_string()) __builtin_trap();
    }
  }
  return 0;
}
