/*
 * Decides whether a sound stream belongs to this application and gives it an identity made of
 * process id and start time. identity first checks the stream's properties; startTimeIfDescendant
 * then climbs the parent chain through the stat files to confirm that the process is this one or
 * descends from it. An unreadable stat file gives none rather than an exception.
 */
#include <diro/sound/sound_owner.h>

#include <diro/sound/sound_inventory.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace diro::sound {
namespace {

// Bounds the climb: at most 16 processes are looked at, the stream's own included.
constexpr int kAncestryLimit = 16;
constexpr std::array<std::string_view, 6> kOwnRoles{"music", "video", "event", "notification", "game", "animation"};

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fields after the last ")" of a stat text (the command name may hold anything, even ")").
std::optional<std::vector<std::string>> statFields(const std::string& stat) {
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(close + 1));
  std::vector<std::string> fields{std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>()};
  // Counted after the command name, index 0 is the state, 1 the parent id and 19 the start time,
  // so twenty fields are the least that can be used.
  if (fields.size() < 20) return std::nullopt;
  return fields;
}

bool isCallRole(const std::optional<std::string>& role) { return role == "phone" || role == "communication"; }

}  // namespace

std::string_view diroAudioApplicationId() { return DIRO_AUDIO_APPLICATION_ID; }

// A reader passed in setup replaces direct file access; an empty one falls back to readWholeFile.
DiroSoundOwner::DiroSoundOwner(int processId, Setup setup)
    : processId_(processId),
      procRoot_(std::move(setup.procRoot)),
      readFile_(setup.readFile ? std::move(setup.readFile) : FileReader(&readWholeFile)) {}

bool isOsSoundStreamOf(const platform::Json& sinkInput, int processId) {
  // Debian's paplay is a link to pacat, and the server names the binary it runs.
  const std::optional<std::string> binary = soundProperty(sinkInput, "application.process.binary");
  // For process 1234 the id must be the application id followed by ".1234", so a second running
  // copy does not claim this one's sounds.
  return (binary == "paplay" || binary == "pacat") &&
         soundProperty(sinkInput, "application.id") ==
             std::string(diroAudioApplicationId()) + "." + std::to_string(processId) &&
         soundProperty(sinkInput, "media.role") == "event";
}

std::optional<std::string> DiroSoundOwner::identity(const platform::Json& sinkInput) const {
  auto properties = sinkInput.find("properties");
  if (properties == sinkInput.end() || !properties->is_object()) return std::nullopt;
  const std::optional<std::string> role = soundProperty(sinkInput, "media.role");
  if (isCallRole(role)) return std::nullopt;
  const std::optional<std::string> pidText = soundProperty(sinkInput, "application.process.id");
  const std::optional<long long> streamProcess = pidText ? parseSoundInteger(*pidText) : std::nullopt;
  // The id is cast to int below, so numbers beyond that range are refused, as are ids of 1 and
  // less.
  if (!streamProcess || *streamProcess <= 1 || *streamProcess > INT32_MAX) return std::nullopt;

  const bool ownProcess = *streamProcess == processId_;
  const std::optional<std::string> binary = soundProperty(sinkInput, "application.process.binary");
  bool ours = false;
  if (ownProcess) {
    // Within this process a role from the list is required, so a stream without a role is not
    // claimed.
    ours = role && std::find(kOwnRoles.begin(), kOwnRoles.end(), *role) != kOwnRoles.end();
  } else {
    ours = isOsSoundStreamOf(sinkInput, processId_) || binary == "ffplay" || binary == "WebKitWebProcess";
  }
  if (!ours) return std::nullopt;
  // A matching binary name is not enough, as other applications can run ffplay or WebKitWebProcess
  // too; the ancestry settles it.
  const std::optional<std::string> startTime = startTimeIfDescendant(static_cast<int>(*streamProcess));
  if (!startTime) return std::nullopt;
  return std::to_string(*streamProcess) + ":" + *startTime;
}

std::optional<std::string> DiroSoundOwner::startTimeIfDescendant(int streamProcess) const {
  auto fieldsOf = [this](long long process) -> std::optional<std::vector<std::string>> {
    try {
      return statFields(readFile_(procRoot_ / std::to_string(process) / "stat"));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  const std::optional<std::vector<std::string>> first = fieldsOf(streamProcess);
  if (!first) return std::nullopt;
  std::set<long long> seen;
  long long current = streamProcess;
  std::optional<std::vector<std::string>> fields = first;
  for (int step = 0; step < kAncestryLimit; ++step) {
    // Ids reused during the climb could form a loop; meeting one twice ends it.
    if (!seen.insert(current).second) return std::nullopt;
    if (step > 0) fields = fieldsOf(current);
    if (!fields) return std::nullopt;
    const std::optional<long long> parent = parseSoundInteger((*fields)[1]);
    // With processId_ 300 and a chain of 500, 400 and 300, step 0 finds parent 400 and step 1
    // finds parent 300, which ends the climb without reading the stat of 300.
    if (current == processId_ || (parent && *parent == processId_)) {
      // Read again: a process that ended and whose id was taken by another has a new start time.
      const std::optional<std::vector<std::string>> again = fieldsOf(streamProcess);
      if (!again || (*again)[19] != (*first)[19]) return std::nullopt;
      return (*first)[19];
    }
    // The top of the process tree was reached without meeting this process.
    if (!parent || *parent <= 1) return std::nullopt;
    current = *parent;
  }
  return std::nullopt;
}

}  // namespace diro::sound
