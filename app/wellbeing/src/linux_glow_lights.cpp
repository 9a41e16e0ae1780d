/*
 * Drives three indicator LEDs through small text files under a root directory, one directory per
 * LED. acquire() checks each LED, remembers its brightness and maximum and turns it dark; only
 * then does setColor() accept codes, and release() writes the remembered values back. owned_ marks
 * that span, and on_ and saved_ hold the texts to write during and after it.
 */
#include <diro/wellbeing/glow_lights.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <sstream>

namespace diro::wellbeing {

namespace {

// Every pass over the LEDs goes in this order.
constexpr std::array<std::pair<const char*, int>, 3> kLeds{{{"red", 4}, {"green", 2}, {"blue", 1}}};

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw platform::FileSystemError("Could not read " + file.string() + ".");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw platform::FileSystemError("Could not read " + file.string() + ".");
  return text.str();
}

}  // namespace

DiroLinuxGlowLights::DiroLinuxGlowLights(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path DiroLinuxGlowLights::fileOf(const std::string& led, const char* name) const {
  return root_ / (led + ":indicator") / name;
}

platform::Task<void> DiroLinuxGlowLights::acquire() {
  if (owned_) co_return;
  saved_.clear();
  on_.clear();
  for (const auto& [led, bit] : kLeds) {
    // The active trigger stands in brackets, so "none [heartbeat]" fails here. No LED has been
    // written yet and owned_ is still false, so there is nothing to undo.
    if (readWhole(fileOf(led, "trigger")).find("[none]") == std::string::npos) {
      throw StateError("An indicator is in use by the system.");
    }
    saved_[led] = platform::diroTrimmedText(readWhole(fileOf(led, "brightness")));
    const std::string maximum = platform::diroTrimmedText(readWhole(fileOf(led, "max_brightness")));
    long long value = 0;
    // The parse must reach the last character, so 255x is refused; -5 parses and falls to the
    // range check below.
    const auto [end, error] = std::from_chars(maximum.data(), maximum.data() + maximum.size(), value);
    if (error != std::errc() || end != maximum.data() + maximum.size() || maximum.empty()) {
      throw FormatError("The indicator's maximum brightness is not a number.");
    }
    if (value < 1) throw StateError("Indicator is unavailable.");
    on_[led] = std::to_string(value);
  }
  // Set before the first write, because restore() does nothing while it is false and a half-done
  // show(0) must be undone.
  owned_ = true;
  try {
    show(0);
  } catch (...) {
    try {
      restore();
    } catch (...) {  // the write's own failure is the one to report
    }
    throw;
  }
}

platform::Task<void> DiroLinuxGlowLights::setColor(int code) {
  if (!owned_) throw StateError("Deze does not own the lights.");
  if (code < 0 || code > 7) throw ArgumentError("Invalid colour code: " + std::to_string(code));
  show(code);
  co_return;
}

platform::Task<void> DiroLinuxGlowLights::release() {
  restore();
  co_return;
}

// LEDs going out are written first. From code 4 to 3, red gets 0 before green and blue light up,
// so old and new colours are not lit together.
void DiroLinuxGlowLights::show(int code) {
  for (const auto& [led, bit] : kLeds) {
    if ((code & bit) == 0) write(led, "0");
  }
  for (const auto& [led, bit] : kLeds) {
    if ((code & bit) != 0) write(led, on_.at(led));
  }
}

// One failing LED does not keep the others from getting their brightness back. Ownership ends even
// then, so a second release() does nothing and acquire() can start afresh.
void DiroLinuxGlowLights::restore() {
  if (!owned_) return;
  bool failed = false;
  for (const auto& [led, bit] : kLeds) {
    try {
      const auto saved = saved_.find(led);
      if (saved == saved_.end()) throw StateError("No saved brightness.");
      write(led, saved->second);
    } catch (...) {
      failed = true;
    }
  }
  owned_ = false;
  if (failed) throw StateError("Unable to restore an indicator.");
}

void DiroLinuxGlowLights::write(const std::string& led, const std::string& value) const {
  const std::filesystem::path file = fileOf(led, "brightness");
  // Opened for writing only and never created: the LED class owns the file.
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw platform::FileSystemError("Could not open " + file.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  bool written = true;
  // A write may take only part of the text. A result of 0 counts as failure, since retrying it
  // could loop for ever.
  while (done < value.size()) {
    const ssize_t n = ::write(fd, value.data() + done, value.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) throw platform::FileSystemError("Could not write " + file.string() + ".");
}

}  // namespace diro::wellbeing
