// The device calendar file, shared by every user of the home and so written by anyone: any
// bytes either load as a ready calendar or as an unready one with its sentence, never a crash.
// A ready calendar written back by the page reads back the same.
#include <diro/vuruza/device_calendar_file.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using namespace diro::vuruza;

namespace {

void write(const std::filesystem::path& file, const char* data, std::size_t size) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("calendar-fuzz-" + std::to_string(::getpid()) + ".json");
  write(file, reinterpret_cast<const char*>(data), size);
  const DeviceCalendarLoad loaded = loadDeviceCalendarAt(file);
  if (loaded.ready == loaded.message.has_value()) __builtin_trap();
  if (!loaded.ready) return 0;
  for (const auto& [key, day] : loaded.days) {
    for (const auto& [slot, appointment] : day) {
      if (slot < 0 || slot >= kCalendarSlotsPerDay) __builtin_trap();
    }
  }
  const std::string again = encodeDeviceCalendar(loaded.days);
  write(file, again.data(), again.size());
  const DeviceCalendarLoad reread = loadDeviceCalendarAt(file);
  if (!reread.ready || !(reread.days == loaded.days)) __builtin_trap();
  return 0;
}
