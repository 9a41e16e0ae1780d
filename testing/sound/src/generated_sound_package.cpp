/*
 * Builds a sound package in memory and can write it to disk. For each packaged theme and event it
 * generates small tone files, and it records their path, size and digest in the manifest at the
 * same moment, so a fresh package agrees with itself. The finished package is kept per version and
 * copied into each new object, which a test may then change freely. Paths are made and read back
 * by a matching pair of functions, which lets a played path be traced to its event.
 */
#include <diro/testing/generated_sound_package.h>

#include <diro/platform/crypto.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace diro::testing {
namespace {

using sound::DiroOsSoundEvent;
using sound::DiroOsSoundTheme;

// Feeds both the samples and the manifest's "durationMs", so the two agree.
constexpr int kDurationMs = 60;
constexpr int kSampleRate = 48000;

// The files an installed package carries beside its sounds; their content is never read.
const std::map<std::string, std::string>& receiptFiles() {
  static const std::map<std::string, std::string> files{
      {"provenance.json", "{\"source\":\"generated for tests\"}\n"},
      {"source-lock.json", "{\"locked\":true}\n"},
      {"build-receipt.json", "{\"built\":\"tests\"}\n"},
      {"LICENSES/Generated-License.txt", "Generated test tones; no rights reserved.\n"},
  };
  return files;
}

// Writes the lowest byte first whatever the host's byte order: 48000 (0xBB80) in four bytes
// becomes 80 BB 00 00.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Creating the parent folders here lets the theme and licence paths be written in any order.
// Binary mode keeps the bytes as generated, so sizes and digests in the manifest still match on
// disk.
void writeFile(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("Could not write " + path.string());
}

}  // namespace

std::string makeTestWav(int durationMs, unsigned seed) {
  // For 60 ms this gives 48 * 60 = 2880 samples, hence 5760 data bytes and a file of 5804 bytes
  // with its 44-byte header.
  const std::uint32_t samples = static_cast<std::uint32_t>(kSampleRate / 1000 * durationMs);
  const std::uint32_t dataBytes = samples * 2;
  std::string wav = "RIFF";
  // The RIFF size leaves out the eight bytes of "RIFF" and the size itself, so 36 of the 44 header
  // bytes count: 5796 for a 60 ms file.
  appendLittleEndian(wav, 36 + dataBytes, 4);
  wav += "WAVEfmt ";
  appendLittleEndian(wav, 16, 4);
  appendLittleEndian(wav, 1, 2);  // PCM
  appendLittleEndian(wav, 1, 2);  // mono
  appendLittleEndian(wav, kSampleRate, 4);
  // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from one
  // 16-bit channel and must change together.
  appendLittleEndian(wav, kSampleRate * 2, 4);
  appendLittleEndian(wav, 2, 2);
  appendLittleEndian(wav, 16, 2);
  wav += "data";
  appendLittleEndian(wav, dataBytes, 4);
  // Ranges from 220 Hz to 3713 Hz; seed 1 gives 227 Hz, and seeds 500 apart give the same tone.
  const double frequency = 220.0 + 7.0 * (seed % 500);
  for (std::uint32_t i = 0; i < samples; ++i) {
    const double value = 0.3 * std::sin(2.0 * M_PI * frequency * i / kSampleRate);
    // The value goes through a signed 16-bit integer first because converting a negative double
    // straight to an unsigned type is undefined. The factor 0.3 keeps peaks near 9830, far from
    // overflow.
    appendLittleEndian(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
  }
  return wav;
}

GeneratedSoundPackage::GeneratedSoundPackage(int version) : version_(version) {
  // Made once per version and copied: many tests start from a fresh package.
  static std::map<int, GeneratedSoundPackage> made;
  auto found = made.find(version);
  // The tagged constructor does the generating; calling the public one here would enter this
  // lookup again without end.
  if (found == made.end()) found = made.emplace(version, GeneratedSoundPackage(version, Generate{})).first;
  *this = found->second;
}

GeneratedSoundPackage::GeneratedSoundPackage(int version, Generate) : version_(version) {
  manifest = platform::OrderedJson::object();
  manifest["version"] = version;
  manifest["maximumBytes"] = sound::kDiroOsSoundMaximumBytes;
  manifest["format"] = {{"container", "wav"}, {"codec", "pcm_s16le"}, {"sampleRate", kSampleRate}, {"channels", 1}};
  platform::OrderedJson events = platform::OrderedJson::object();
  for (const sound::DiroOsSoundEventFields& fields : sound::allOsSoundEvents()) {
    events[std::string(fields.wireName)] = {{"channel", std::string(sound::memberName(fields.channel))},
                                            {"category", std::string(sound::memberName(fields.category))},
                                            {"priority", std::string(sound::memberName(fields.priority))}};
  }
  manifest["events"] = std::move(events);
  platform::OrderedJson themes = platform::OrderedJson::object();
  // Runs on across events and themes instead of restarting, so files made one after another differ
  // in tone and digest.
  unsigned seed = 0;
  for (DiroOsSoundTheme theme : sound::kPackagedOsSoundThemes) {
    platform::OrderedJson themeObject = platform::OrderedJson::object();
    for (const sound::DiroOsSoundEventFields& fields : sound::allOsSoundEvents()) {
      // In version 2 an extended event gets three variations more: one with a count of 2 has files
      // 1 to 2 in version 1 and 1 to 5 in version 2.
      const std::size_t count =
          static_cast<std::size_t>(fields.variationCount) + ((version == 2 && fields.extended) ? 3 : 0);
      platform::OrderedJson list = platform::OrderedJson::array();
      for (std::size_t index = 0; index < count; ++index) {
        const std::string path = variationPath(theme, fields.event, index);
        std::string wav = makeTestWav(kDurationMs, ++seed);
        list.push_back({{"path", path},
                        {"sha256", platform::sha256Hex(wav)},
                        {"bytes", wav.size()},
                        {"durationMs", kDurationMs},
                        {"gainDb", 0.0}});
        // Moved only after the entry above has taken the digest and size, which need the bytes
        // still in place.
        themeFiles.emplace(path, std::move(wav));
      }
      themeObject[std::string(fields.wireName)] = std::move(list);
    }
    themes[std::string(sound::themeId(theme))] = std::move(themeObject);
  }
  manifest["themes"] = std::move(themes);
}

// Read from `themeFiles`, not from the manifest, so a test that removes a file gets a manifest
// naming something not installed.
std::set<std::string> GeneratedSoundPackage::installedFiles() const {
  std::set<std::string> paths;
  for (const auto& [path, content] : themeFiles) paths.insert(path);
  return paths;
}

// Measures the same manifest text that writeTo() writes, so an edit to the manifest changes the
// total too.
std::int64_t GeneratedSoundPackage::totalBytes() const {
  std::int64_t total = static_cast<std::int64_t>(manifestText().size());
  for (const auto& [path, content] : receiptFiles()) total += static_cast<std::int64_t>(content.size());
  for (const auto& [path, content] : themeFiles) total += static_cast<std::int64_t>(content.size());
  return total;
}

void GeneratedSoundPackage::setGain(DiroOsSoundEvent event, double gainDb) {
  for (auto& [themeName, themeObject] : manifest["themes"].items()) {
    for (auto& entry : themeObject[std::string(sound::wireName(event))]) entry["gainDb"] = gainDb;
  }
}

// The reference points into `manifest`: an edit shows in the next manifestText(), while the bytes
// in `themeFiles` stay as they were.
platform::OrderedJson& GeneratedSoundPackage::variation(DiroOsSoundTheme theme, DiroOsSoundEvent event,
                                                        std::size_t index) {
  return manifest["themes"][std::string(sound::themeId(theme))][std::string(sound::wireName(event))].at(index);
}

void GeneratedSoundPackage::writeTo(const std::filesystem::path& root) const {
  writeFile(root / "manifest.json", manifestText());
  for (const auto& [path, content] : receiptFiles()) writeFile(root / path, content);
  for (const auto& [path, content] : themeFiles) writeFile(root / path, content);
}

std::string GeneratedSoundPackage::variationPath(DiroOsSoundTheme theme, DiroOsSoundEvent event, std::size_t index) {
  return std::string(sound::themeId(theme)) + "/" + std::string(sound::wireName(event)) + "-" +
         std::to_string(index + 1) + ".wav";
}

// Splits at the last dash, so a wire name may itself contain dashes: "theme/a-b-3.wav" is looked
// up as "a-b" with index 2.
std::optional<std::pair<DiroOsSoundEvent, std::size_t>> GeneratedSoundPackage::variationOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dash = name.rfind('-');
  const std::size_t dot = name.rfind(".wav");
  if (dash == std::string_view::npos || dot == std::string_view::npos || dot < dash) return std::nullopt;
  // An unknown name that makes the lookup throw, or a number that is missing or too large for
  // stoul, ends as no answer.
  try {
    const DiroOsSoundEvent event = sound::fromWireName(name.substr(0, dash));
    const std::size_t number = std::stoul(std::string(name.substr(dash + 1, dot - dash - 1)));
    // File numbers start at 1; subtracting from 0 would wrap to the largest index.
    if (number == 0) return std::nullopt;
    return std::make_pair(event, number - 1);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace diro::testing
