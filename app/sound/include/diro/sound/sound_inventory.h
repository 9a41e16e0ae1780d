#pragma once

// DiroSoundInventory: what the speaker-contour filter service reads of the sound server, all
// through pactl: the sinks, sink inputs (playing streams) and modules, the physical default
// sink, and which streams it may move. Listings ask for pactl's JSON form first and fall back
// to its text form (older pactl, or one that refuses the format). Entries are kept as pactl
// reports them; because indexes are numbers in the JSON form and text in the text form, every
// index, sink and owner module is compared as decimal text (indexText()).

#include <diro/platform/json.h>
#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/sound/call_audio_process.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound {

using DiroSoundEntry = platform::Json;
using DiroSoundEntries = std::vector<DiroSoundEntry>;

class DiroSoundInventory {
 public:
  // The owner identity of a sink input (DiroSoundOwner::identity), or none.
  using OwnerIdentity = std::function<std::optional<std::string>(const DiroSoundEntry& sinkInput)>;

  DiroSoundInventory(std::filesystem::path pactl, CallAudioRunner run, OwnerIdentity identity);

  // Runs pactl; its trimmed output on exit code 0, else StateError "Audio command failed".
  platform::Task<std::string> pactl(std::vector<std::string> arguments) const;
  // The server's default sink ("get-default-sink").
  platform::Task<std::string> defaultSink() const;
  platform::Task<void> moveSinkInput(std::string sinkInput, std::string target) const;
  platform::Task<void> unloadModule(long long module) const;
  // kind: "sinks", "sink-inputs" or "modules".
  platform::Task<DiroSoundEntries> list(std::string kind) const;
  // The modules with an "index" wherever the short listing can supply one.
  platform::Task<DiroSoundEntries> modules() const;
  // The physical default sink's name: an "alsa_output." sink among `sinks`, with a name that is
  // safe as a module argument; else StateError "Physical default output required".
  platform::Task<std::string> physical(const DiroSoundEntries& sinks) const;
  // The stream's fingerprint: "<index>:<client>:<owner identity>", or none.
  std::optional<std::string> id(const DiroSoundEntry& sinkInput) const;

  // The text form of a listing; StateError "Unsupported inventory" for another kind.
  static DiroSoundEntries legacyList(const std::string& kind, const std::string& text);
  // Whether a stream may be moved onto or off a filter sink.
  static bool eligible(const DiroSoundEntry& sinkInput);

 private:
  std::filesystem::path pactl_;
  CallAudioRunner run_;
  OwnerIdentity identity_;
};

// The decimal text of an entry's member (a number or a text); none when missing or neither.
std::optional<std::string> indexText(const DiroSoundEntry& entry, const char* key);
// A property of a sink input as text; none when there is no such property.
std::optional<std::string> soundProperty(const DiroSoundEntry& entry, const char* key);
// A decimal integer (optional "-"), nothing else around it.
std::optional<long long> parseSoundInteger(const std::string& text);

}  // namespace diro::sound
