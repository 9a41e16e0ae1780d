/*
 * Routes playing streams through a loaded filter sink and back to the physical output. Public
 * operations run their work through queue_, and they share the master sink, the active filter's
 * module and name, and a map from stream fingerprints to the entries they had before being moved.
 * reconcile clears filters left by ended processes and fixes the master; apply loads a new filter,
 * moves streams, persists the setting and then retires the old filter. While watched, a timer
 * moves newly arrived streams too, and a failed poll or dispose ends in restoreNow, which undoes
 * the routing.
 */
#include <diro/sound/sound_service.h>

#include "wav_duration.h"

#include <diro/sound/sound_owner.h>

#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <system_error>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using platform::Task;

// The first pattern recognises anything named like a filter, the second only names whose numbers
// have no leading zero. For example, diro_sound_12_03 matches the first but is not swept.
constexpr const char* kFilterSinkPattern = "^diro_sound_[0-9]+_[0-9]+$";
constexpr const char* kSweptSinkPattern = "^diro_sound_([1-9][0-9]*)_([1-9][0-9]*)$";
constexpr platform::Milliseconds kPlaybackMargin{2000};

// The service whose apply last succeeded; OS sounds play through it.
std::weak_ptr<DiroSoundService>& activeService() {
  static std::weak_ptr<DiroSoundService> service;
  return service;
}

bool matches(const std::string& text, const char* pattern) {
  return std::regex_match(text, platform::diroPattern(pattern));
}

// The sinks named `name` (whose owner module is `module`, when given).
std::vector<const DiroSoundEntry*> sinksNamed(const DiroSoundEntries& sinks, const std::string& name,
                                              std::optional<long long> module = std::nullopt) {
  // The pointers refer into the caller's list, so that list has to outlive the result and stay
  // unchanged meanwhile.
  std::vector<const DiroSoundEntry*> found;
  for (const DiroSoundEntry& sink : sinks) {
    if (indexText(sink, "name") != name) continue;
    if (module && indexText(sink, "owner_module") != std::to_string(*module)) continue;
    found.push_back(&sink);
  }
  return found;
}

// Two sinks with the same name fail this test just as none does, so an ambiguous match is treated
// as unavailable.
bool hasExactlyOne(const DiroSoundEntries& sinks, const std::string& name, std::optional<long long> module = std::nullopt) {
  return sinksNamed(sinks, name, module).size() == 1;
}

std::optional<std::string> indexOfSinkNamed(const DiroSoundEntries& sinks, const std::string& name) {
  std::vector<const DiroSoundEntry*> found = sinksNamed(sinks, name);
  if (found.empty()) return std::nullopt;
  return indexText(*found.front(), "index");
}

// A plug-in path the module argument can carry as it is.
bool isSafePluginPath(const fs::path& path) {
  const std::string& text = path.native();
  return !text.empty() && text.front() == '/' && text.find_first_of(" \t\r\n\f\v\"'") == std::string::npos;
}

// The words of a module argument: key=value pairs split on single spaces; a word without "="
// or starting with it is skipped. None when one of the keys the sweep reads appears twice.
std::optional<std::map<std::string, std::string>> moduleArguments(const std::string& argument) {
  static const std::set<std::string> read{"sink_name", "master", "plugin", "label"};
  std::map<std::string, std::string> words;
  std::size_t start = 0;
  // An end of string counts as a separator, and start then passes size() and ends the loop. Two
  // spaces in a row yield an empty word, which has no "=" and is skipped.
  while (start <= argument.size()) {
    std::size_t end = argument.find(' ', start);
    if (end == std::string::npos) end = argument.size();
    const std::string word = argument.substr(start, end - start);
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos && equals > 0) {
      const std::string key = word.substr(0, equals);
      // Repeating one of the four keys makes the whole argument ambiguous and rejects it; for
      // other keys the last value wins.
      if (words.count(key) && read.count(key)) return std::nullopt;
      words[key] = word.substr(equals + 1);
    }
    start = end + 1;
  }
  return words;
}

// The installation base of a plug-in path in the managed-release form
// ".../releases/<release>/lib/diro_sound.so", with the release; none for any other path.
std::optional<std::pair<std::string, std::string>> managedRelease(const std::string& path) {
  if (path.empty() || path.front() != '/' || path.find("//") != std::string::npos) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 1;
  while (true) {
    const std::size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // With the empty part before the leading "/", at least six.
  if (parts.size() + 1 < 6) return std::nullopt;
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  }
  // For /opt/x/releases/1.2/lib/diro_sound.so there are six parts: parts[5] is the library,
  // parts[4] is lib, parts[3] is the release 1.2 and parts[2] is releases. The loop below joins
  // parts 0 to 2, so the result is /opt/x/releases and 1.2.
  const std::size_t n = parts.size();
  if (parts[n - 1] != "diro_sound.so" || parts[n - 2] != "lib" || parts[n - 4] != "releases") return std::nullopt;
  if (!std::regex_match(parts[n - 3], platform::diroPattern("^[A-Za-z0-9][A-Za-z0-9._+-]*$"))) return std::nullopt;
  std::string base;
  for (std::size_t i = 0; i + 3 < n; ++i) base += "/" + parts[i];
  return std::make_pair(base, parts[n - 3]);
}

// Whether the process is known to have ended; a doubt counts as alive.
bool processEnded(const fs::path& procRoot, long long process) {
  std::error_code error;
  // Without a readable process directory nothing can be proved, so the process counts as alive.
  // Below, only a definite not_found means ended; a permission error gives another type.
  if (!fs::is_directory(procRoot, error) || error) return false;
  const fs::file_status status = fs::symlink_status(procRoot / std::to_string(process), error);
  return status.type() == fs::file_type::not_found;
}

// gain × 65,536, rounded half away from zero.
long long paplayVolume(double gain) { return std::llround(gain * 65536.0); }

}  // namespace

// Instances have to be owned by a shared_ptr, because the queued operations call
// shared_from_this().
std::shared_ptr<DiroSoundService> DiroSoundService::create(DiroSoundServiceSetup setup) {
  return std::shared_ptr<DiroSoundService>(new DiroSoundService(std::move(setup)));
}

DiroSoundService::DiroSoundService(DiroSoundServiceSetup setup)
    : setup_(std::move(setup)),
      clock_(setup_.dependencies.clock ? *setup_.dependencies.clock : platform::systemClock()),
      processId_(setup_.dependencies.processId > 0 ? setup_.dependencies.processId : static_cast<int>(::getpid())),
      inventory_(
          (setup_.dependencies.tools ? *setup_.dependencies.tools : platform::ToolResolver::shared()).require("pactl"),
          setup_.dependencies.run ? setup_.dependencies.run : CallAudioRunner(&runCallAudioProcess),
          setup_.ownerIdentity),
      paplay_((setup_.dependencies.tools ? *setup_.dependencies.tools : platform::ToolResolver::shared())
                  .require("paplay")) {}

DiroSoundService::~DiroSoundService() = default;

// Called again after waits as well as at the start, since dispose() can set closed_ while a
// coroutine is suspended.
void DiroSoundService::validate() const {
  if (closed_) throw StateError("Sound service closed");
  if (!isSafePluginPath(setup_.pluginPath)) throw ArgumentError("Safe absolute plugin path required");
}

Task<bool> DiroSoundService::callBusy() const { co_return co_await setup_.callBusy(); }

std::string DiroSoundService::filterSinkName(int counter) const {
  return "diro_sound_" + std::to_string(processId_) + "_" + std::to_string(counter);
}

// ---- apply ----

Task<void> DiroSoundService::apply(int frequency, int contour) {
  // The queued lambda owns a reference, so the service outlives its place in the queue even if the
  // caller lets go of it.
  auto self = shared_from_this();
  return queue_.run([self, frequency, contour] { return self->applyNow(frequency, contour); });
}

// Works in two phases. Everything that can fail runs inside the try block and touches only local
// variables and the sound server, apart from the sink counter; the member state is changed after
// persist has succeeded. A failure before that point goes through rollBack and is then rethrown,
// so the members still describe the earlier setting.
Task<void> DiroSoundService::applyNow(int frequency, int contour) {
  validate();
  if (!DiroSoundCatalog::supports(frequency, contour)) throw ArgumentError("Unsupported contour");
  if (co_await callBusy()) throw StateError("Wait until call finishes");
  validate();
  const DiroSoundEntries sinks = co_await inventory_.list("sinks");
  const std::string physical = co_await inventory_.physical(sinks);
  validate();
  // An empty master_ is accepted, so apply can also be the first operation. Once set, a different
  // physical output is refused rather than followed.
  if (master_ && *master_ != physical) throw StateError("Audio output changed");
  const std::string physicalIndex = indexOfSinkNamed(sinks, physical).value_or("");
  // Streams already playing through the current filter have to move to the new target as well, so
  // its sink indexes are collected before anything changes.
  std::set<std::string> previousFilterIndexes;
  if (activeSink_) {
    for (const DiroSoundEntry* sink : sinksNamed(sinks, *activeSink_)) {
      if (auto index = indexText(*sink, "index")) previousFilterIndexes.insert(*index);
    }
  }

  std::optional<long long> newModule;
  std::optional<std::string> newSink;
  std::vector<DiroSoundEntry> moved;
  std::exception_ptr failure;
  try {
    std::string target = physical;
    // Zero for both values means no filter: target stays the physical sink and newSink stays
    // empty.
    if (frequency != 0 || contour != 0) {
      validate();
      // Each load takes a fresh number, even after a failed one. The new filter can therefore
      // exist beside the old one while streams are moved between them.
      const std::string name = filterSinkName(++sinkCounter_);
      std::vector<std::string> load{"load-module",
                                    "module-ladspa-sink",
                                    "sink_name=" + name,
                                    "master=" + physical,
                                    "plugin=" + setup_.pluginPath.string(),
                                    "label=diro_sound",
                                    "control=" + std::to_string(frequency) + "," + std::to_string(contour),
                                    "channels=2"};
      const std::string receipt = co_await inventory_.pactl(std::move(load));
      const std::optional<long long> module = parseSoundInteger(receipt);
      if (!module) throw StateError("Invalid module receipt");
      // Recorded before the sink list is checked, so that a failure from here on lets rollBack
      // unload the module.
      newModule = module;
      newSink = name;
      const DiroSoundEntries loaded = co_await inventory_.list("sinks");
      if (!hasExactlyOne(loaded, name, *module)) throw StateError("Filter validation failed");
      target = name;
    }
    const DiroSoundEntries inputs = co_await inventory_.list("sink-inputs");
    for (const DiroSoundEntry& input : inputs) {
      const std::string sink = indexText(input, "sink").value_or("");
      // Streams on any other sink were routed there by someone else and are left alone.
      if (sink != physicalIndex && !previousFilterIndexes.count(sink)) continue;
      if (!DiroSoundInventory::eligible(input)) continue;
      const std::optional<std::string> fingerprint = inventory_.id(input);
      if (!fingerprint) continue;
      if (co_await callBusy()) throw StateError("Call started during preparation");
      validate();
      // The copy keeps the sink index from before the move, which is where rollBack sends the
      // stream.
      DiroSoundEntry copy = input;
      copy["_diroFingerprint"] = *fingerprint;
      co_await inventory_.moveSinkInput(indexText(input, "index").value_or(""), target);
      // Added only after the move returned, so rollBack handles just the moves that were
      // confirmed.
      moved.push_back(std::move(copy));
    }
    validate();
    // Saving comes last: if it throws, the streams are moved back and the stored setting does not
    // run ahead of what is heard.
    co_await setup_.persist(frequency, contour);
  } catch (...) {
    // The exception is kept and handled below because C++ does not allow co_await inside a catch
    // handler.
    failure = std::current_exception();
  }
  if (failure) {
    co_await rollBack(moved, newModule, newSink);
    std::rethrow_exception(failure);
  }

  for (const DiroSoundEntry& copy : moved) {
    const std::string fingerprint = copy["_diroFingerprint"].get<std::string>();
    if (!newSink) {
      // Without a filter the stream is back on the physical sink, so there is nothing left to
      // restore for it.
      movedStreams_.erase(fingerprint);
    } else if (!movedStreams_.count(fingerprint)) {
      DiroSoundEntry before = copy;
      // The stream may have come from the previous filter, whose sink is about to go away. The
      // physical index is recorded instead, so a later restore has a lasting destination; a record
      // that already exists is kept.
      before["sink"] = physicalIndex;
      movedStreams_.emplace(fingerprint, std::move(before));
    }
  }
  // Copied before the members are overwritten, because the old filter can be unloaded only after
  // its streams have left it.
  const std::optional<long long> previousModule = activeModule_;
  const std::optional<std::string> previousSink = activeSink_;
  activeModule_ = newModule;
  activeSink_ = newSink;
  if (!activeSink_) pollTimer_.cancel();
  master_ = physical;
  applied_ = DiroSoundSetting{frequency, contour};
  activeService() = weak_from_this();
  if (previousModule && previousSink) {
    try {
      co_await unloadIfEmpty(*previousModule, *previousSink);
    } catch (const std::exception&) {
      // The old filter stays loaded; the streams already play on the new target.
    }
  }
}

// Streams are found again by fingerprint in a fresh listing, not by the index seen earlier. Each
// failure is contained, so one stream that cannot be moved does not stop the others or the
// unloading, and the caller still rethrows the original error. If the listing fails, no stream is
// moved back.
Task<void> DiroSoundService::rollBack(const std::vector<DiroSoundEntry>& moved, std::optional<long long> module,
                                      std::optional<std::string> sink) {
  DiroSoundEntries inputs;
  try {
    inputs = co_await inventory_.list("sink-inputs");
  } catch (const std::exception&) {
    inputs.clear();
  }
  for (auto copy = moved.rbegin(); copy != moved.rend(); ++copy) {
    const std::string fingerprint = (*copy)["_diroFingerprint"].get<std::string>();
    for (const DiroSoundEntry& input : inputs) {
      if (inventory_.id(input) != fingerprint) continue;
      try {
        co_await inventory_.moveSinkInput(indexText(input, "index").value_or(""), indexText(*copy, "sink").value_or(""));
      } catch (const std::exception&) {
        // Left where it is.
      }
      break;
    }
  }
  if (module && sink) {
    try {
      co_await unloadIfEmpty(*module, *sink);
    } catch (const std::exception&) {
      // A filter that cannot be unloaded now is swept at the next start.
    }
  }
}

// Unloads a filter only when exactly one sink has both this name and this owner module, no stream
// plays on it and it is not the default sink. The name is taken by value so that the coroutine
// holds its own copy across its waits. False means that the filter was left loaded; a failing
// server call throws instead.
Task<bool> DiroSoundService::unloadIfEmpty(long long module, std::string sink) {
  const DiroSoundEntries sinks = co_await inventory_.list("sinks");
  const std::vector<const DiroSoundEntry*> found = sinksNamed(sinks, sink, module);
  if (found.size() != 1) co_return false;
  const std::string index = indexText(*found.front(), "index").value_or("");
  const DiroSoundEntries inputs = co_await inventory_.list("sink-inputs");
  for (const DiroSoundEntry& input : inputs) {
    if (indexText(input, "sink") == index) co_return false;
  }
  if (co_await inventory_.defaultSink() == sink) co_return false;
  co_await inventory_.unloadModule(module);
  co_return true;
}

// ---- readState ----

Task<DiroSoundSetting> DiroSoundService::readState() {
  auto self = shared_from_this();
  return queue_.run([self] { return self->readStateNow(); });
}

// Reports the applied pair only after confirming with the server that the output is still the
// master and that the active filter, if there is one, still belongs to its module. It changes
// nothing.
Task<DiroSoundSetting> DiroSoundService::readStateNow() {
  validate();
  if (!applied_ || !master_) throw StateError("Sound state unavailable");
  const DiroSoundEntries sinks = co_await inventory_.list("sinks");
  const std::string physical = co_await inventory_.physical(sinks);
  validate();
  if (physical != *master_) throw StateError("Audio output changed");
  if (activeSink_ && !hasExactlyOne(sinks, *activeSink_, activeModule_)) throw StateError("Sound filter unavailable");
  co_return *applied_;
}

// ---- OS sounds ----

Task<void> DiroSoundService::playOsSound(std::string path, double gain) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    throw ArgumentError("Absolute sound file path required");
  }
  // The finite test is needed for NaN, which would pass both comparisons.
  if (!std::isfinite(gain) || gain < 0.0 || gain > 1.0) {
    throw ArgumentError("gain", std::to_string(gain), "Must be between zero and one");
  }
  std::shared_ptr<DiroSoundService> service = activeService().lock();
  if (!service) throw StateError("OS audio is not ready");
  auto prepare = [service] { return service->prepareOsSound(); };
  // Only the preparation goes through the queue. Playback runs outside it, so a long cue does not
  // hold up apply or a poll.
  std::vector<std::string> arguments = co_await service->queue_.run(prepare);
  // Position 2 is right after the device and latency options, so prepareOsSound has to return at
  // least two arguments. A gain of 0.5 gives --volume=32768.
  arguments.insert(arguments.begin() + 2, "--volume=" + std::to_string(paplayVolume(gain)));
  arguments.push_back(path);
  // A cue longer than the usual bound gets its own length and a margin, so it is not cut off.
  CallAudioRunOptions options;
  if (std::optional<platform::Milliseconds> length = detail::wavDuration(path)) {
    // The limit is only ever raised: a cue of 10,000 ms gets at least 12,000 ms, and a file of
    // unknown length keeps the usual limit.
    options.timeLimit = std::max(options.timeLimit, *length + kPlaybackMargin);
  }
  const CallAudioRunner run = service->setup_.dependencies.run ? service->setup_.dependencies.run
                                                               : CallAudioRunner(&runCallAudioProcess);
  const fs::path paplay = service->paplay_;
  // The runner and path were copied above, so a cue that is still playing does not keep the
  // service alive.
  service.reset();
  const CallAudioProcessResult result = co_await run(paplay, std::move(arguments), options);
  if (result.exitCode != 0) throw StateError("OS sound playback failed");
}

Task<std::vector<std::string>> DiroSoundService::prepareOsSound() {
  validate();
  if (co_await callBusy()) throw StateError("OS effects are quiet during calls");
  const DiroSoundEntries sinks = co_await inventory_.list("sinks");
  const std::string defaultSink = co_await inventory_.defaultSink();
  if (!master_ || defaultSink != *master_) throw StateError("Audio output changed");
  std::string device = defaultSink;
  // A default sink that is named like a filter, while this service has none active, is refused
  // instead of being played to.
  if (!activeSink_ && matches(defaultSink, kFilterSinkPattern)) throw StateError("Unverified OS sound output");
  if (activeSink_) {
    device = *activeSink_;
    if (!hasExactlyOne(sinks, *activeSink_, activeModule_)) throw StateError("OS sound filter is unavailable");
  }
  // The call state is asked again after the listings, since a call may have begun during those
  // waits.
  if (!hasExactlyOne(sinks, defaultSink) || co_await callBusy()) throw StateError("OS sound output is unavailable");
  std::vector<std::string> arguments{
      "--device=" + device, "--latency-msec=50", "--property=media.role=event",
      "--property=application.id=" + std::string(diroAudioApplicationId()) + "." + std::to_string(processId_)};
  co_return arguments;
}

// ---- reconcile ----

Task<void> DiroSoundService::reconcile() {
  auto self = shared_from_this();
  return queue_.run([self] { return self->reconcileNow(); });
}

// Accepts the configured path itself, or the same library in another release under the same base.
// With /opt/x/releases/2/lib/diro_sound.so configured, the path with release 1 is accepted, while
// one under /opt/y is not.
bool DiroSoundService::isManagedPluginPath(const std::string& path) const {
  if (path == setup_.pluginPath.string()) return true;
  const auto ours = managedRelease(setup_.pluginPath.string());
  const auto theirs = managedRelease(path);
  return ours && theirs && ours->first == theirs->first && ours->second != theirs->second;
}

// Goes through the loaded modules and skips each one that fails any ownership test: module type,
// sink name, plug-in path, label, master, a single matching sink and an ended creator. What
// remains has its eligible streams moved to the physical sink and is then unloaded if empty. A
// call or a changed output throws and ends the whole sweep.
Task<void> DiroSoundService::reconcileNow() {
  // Every wait is followed by validate(): a service closed meanwhile changes nothing more.
  validate();
  if (co_await callBusy()) throw StateError("Wait until call finishes");
  validate();
  const DiroSoundEntries sinks = co_await inventory_.list("sinks");
  validate();
  const std::string physical = co_await inventory_.physical(sinks);
  validate();
  const DiroSoundEntries modules = co_await inventory_.modules();
  validate();
  for (const DiroSoundEntry& module : modules) {
    if (indexText(module, "name") != "module-ladspa-sink") continue;
    const std::optional<long long> index = parseSoundInteger(indexText(module, "index").value_or(""));
    if (!index || *index < 0) continue;
    const auto arguments = moduleArguments(indexText(module, "argument").value_or(""));
    if (!arguments) continue;
    auto word = [&arguments](const char* key) {
      auto found = arguments->find(key);
      return found == arguments->end() ? std::string() : found->second;
    };
    const std::string sinkName = word("sink_name");
    std::smatch match;
    if (!std::regex_match(sinkName, match, platform::diroPattern(kSweptSinkPattern))) continue;
    // The first number in the name is the process that made the filter: diro_sound_4321_2 gives
    // 4321. Values below 2 are skipped.
    const std::optional<long long> creator = parseSoundInteger(match[1].str());
    if (!creator || *creator < 2) continue;
    if (!isManagedPluginPath(word("plugin")) || word("label") != "diro_sound" || word("master") != physical) continue;
    const std::vector<const DiroSoundEntry*> filter = sinksNamed(sinks, sinkName, *index);
    if (filter.size() != 1) continue;
    // A filter whose creator may still be running is left to that process.
    if (!processEnded(setup_.dependencies.procRoot, *creator)) continue;

    if (co_await callBusy()) throw StateError("Wait until call finishes");
    validate();
    if (co_await inventory_.defaultSink() != physical) throw StateError("Audio output changed");
    validate();
    const std::string filterIndex = indexText(*filter.front(), "index").value_or("");
    const DiroSoundEntries inputs = co_await inventory_.list("sink-inputs");
    validate();
    for (const DiroSoundEntry& input : inputs) {
      // A stream skipped here stays on the filter, and unloadIfEmpty then keeps that filter
      // loaded.
      if (indexText(input, "sink") != filterIndex || !DiroSoundInventory::eligible(input) || !inventory_.id(input)) {
        continue;
      }
      // Nothing is moved once a call has started, since the last move or since the listing.
      if (co_await callBusy()) throw StateError("Wait until call finishes");
      validate();
      co_await inventory_.moveSinkInput(indexText(input, "index").value_or(""), physical);
      validate();
    }
    if (co_await callBusy()) throw StateError("Wait until call finishes");
    validate();
    co_await unloadIfEmpty(*index, sinkName);
    validate();
  }
  // Set only once the sweep has run to its end. apply, readState and OS sounds compare the current
  // output with this name from now on.
  master_ = physical;
}

// ---- watch, poll and restore ----

void DiroSoundService::watch() {
  validate();
  if (!activeSink_) {
    pollTimer_.cancel();
    return;
  }
  // A repeated call leaves a running timer alone, so it does not postpone the next poll.
  if (!pollTimer_.active()) startPollTimer();
}

void DiroSoundService::startPollTimer() {
  // A weak reference keeps the timer from extending the life of the service; after its destruction
  // the callback does nothing.
  std::weak_ptr<DiroSoundService> weak = weak_from_this();
  pollTimer_ = clock_.startTimer(kSoundPollInterval, [weak] {
    if (auto self = weak.lock()) self->tick();
  });
}

void DiroSoundService::tick() {
  // The timer is armed again before polling, so the interval does not depend on how long a poll
  // takes. If that poll fails, pollAndRestoreOnFailure cancels it.
  startPollTimer();
  // A tick that arrives while a poll is still queued or running is dropped, so slow polls do not
  // pile up.
  if (pollPending_) return;
  pollPending_ = true;
  platform::spawn(pollAndRestoreOnFailure(), "Keeping new streams on the sound filter");
}

Task<void> DiroSoundService::pollAndRestoreOnFailure() {
  auto self = shared_from_this();
  bool failed = false;
  try {
    auto poll = [self] { return self->pollNow(); };
    co_await queue_.run(poll);
  } catch (const std::exception&) {
    failed = true;
  }
  // Cleared on success and failure alike; left set, it would make every later tick return early.
  pollPending_ = false;
  if (!failed) co_return;
  // An output change or a failing server ends filtering until the next watch().
  pollTimer_.cancel();
  try {
    auto restore = [self] { return self->restoreNow(); };
    co_await queue_.run(restore);
  } catch (const std::exception&) {
    // Nobody to tell; the next apply or start sorts the routing out.
  }
}

Task<void> DiroSoundService::pollNow() {
  if (closed_ || !activeSink_) co_return;
  if (co_await callBusy()) co_return;
  const DiroSoundEntries sinks = co_await inventory_.list("sinks");
  const std::string physical = co_await inventory_.physical(sinks);
  // The throw is what makes pollAndRestoreOnFailure stop the timer and restore the streams.
  if (!master_ || physical != *master_) throw StateError("Output changed");
  const std::string masterIndex = indexOfSinkNamed(sinks, *master_).value_or("");
  const DiroSoundEntries inputs = co_await inventory_.list("sink-inputs");
  if (!movedStreams_.empty()) {
    std::set<std::string> present;
    for (const DiroSoundEntry& input : inputs) {
      if (auto fingerprint = inventory_.id(input)) present.insert(*fingerprint);
    }
    // Records of streams that have ended are dropped, so the map does not grow with every stream
    // ever moved.
    std::erase_if(movedStreams_, [&present](const auto& entry) { return !present.count(entry.first); });
  }
  for (const DiroSoundEntry& input : inputs) {
    if (indexText(input, "sink") != masterIndex || !DiroSoundInventory::eligible(input)) continue;
    // During a call the stream is just passed over and can be picked up by a later poll; apply
    // throws in the same situation.
    if (co_await callBusy()) continue;
    const std::optional<std::string> fingerprint = inventory_.id(input);
    if (!fingerprint || !activeSink_) continue;
    co_await inventory_.moveSinkInput(indexText(input, "index").value_or(""), *activeSink_);
    // The listed entry still names the master's index as its sink, which is the place restoreNow
    // looks up.
    movedStreams_[*fingerprint] = input;
  }
}

// Takes streams off the active filter and then tries to unload it. It does not call validate(),
// because dispose runs it after the service has been closed. Failed moves are contained, but a
// failing listing throws to the caller.
Task<void> DiroSoundService::restoreNow() {
  const DiroSoundEntries inputs = co_await inventory_.list("sink-inputs");
  const DiroSoundEntries sinks = co_await inventory_.list("sinks");
  std::set<std::string> filterIndexes;
  if (activeSink_ && activeModule_) {
    for (const DiroSoundEntry* sink : sinksNamed(sinks, *activeSink_, activeModule_)) {
      if (auto index = indexText(*sink, "index")) filterIndexes.insert(*index);
    }
  }
  const std::string defaultSink = co_await inventory_.defaultSink();
  const std::vector<const DiroSoundEntry*> defaults = sinksNamed(sinks, defaultSink);
  // The default sink is a usable destination only if it is unambiguous, is not this filter and
  // does not carry a filter's name.
  const bool defaultCandidate = defaults.size() == 1 &&
                                !filterIndexes.count(indexText(*defaults.front(), "index").value_or("")) &&
                                !matches(defaultSink, kFilterSinkPattern);
  const std::optional<std::string> masterIndex =
      master_ && hasExactlyOne(sinks, *master_) ? indexOfSinkNamed(sinks, *master_) : std::nullopt;

  for (const DiroSoundEntry& input : inputs) {
    const std::optional<std::string> fingerprint = inventory_.id(input);
    std::optional<std::string> earlier;
    if (fingerprint) {
      auto found = movedStreams_.find(*fingerprint);
      if (found != movedStreams_.end()) {
        earlier = indexText(found->second, "sink");
      } else if (masterIndex && isOsSoundStreamOf(input, processId_)) {
        // OS sounds are started directly on the filter and have no record of an earlier sink, so
        // the master stands in for it.
        earlier = masterIndex;
      }
    }
    // A stream that has since been moved off the filter keeps its new place.
    if (!earlier || !filterIndexes.count(indexText(input, "sink").value_or(""))) continue;
    std::string target;
    // If the default is still the master, or is no usable destination, the stream goes back to its
    // recorded sink. If the user has switched to another usable output, it follows that one.
    if ((master_ && defaultSink == *master_) || !defaultCandidate) {
      // Back to where it played, while the master sink still has that index.
      std::vector<const DiroSoundEntry*> masters;
      if (master_) masters = sinksNamed(sinks, *master_);
      const bool stillThere = std::any_of(masters.begin(), masters.end(), [&earlier](const DiroSoundEntry* sink) {
        return indexText(*sink, "index") == earlier;
      });
      // A recorded index that no longer belongs to the master could point to an unrelated sink, so
      // the stream is left where it is.
      if (!stillThere) continue;
      target = *earlier;
    } else {
      target = defaultSink;
    }
    try {
      co_await inventory_.moveSinkInput(indexText(input, "index").value_or(""), target);
      movedStreams_.erase(*fingerprint);
    } catch (const std::exception&) {
      // Left where it is.
    }
  }
  // The filter is forgotten only when it was really unloaded; otherwise a later restore can try
  // again.
  if (activeModule_ && activeSink_ && co_await unloadIfEmpty(*activeModule_, *activeSink_)) {
    activeModule_.reset();
    activeSink_.reset();
  }
}

// ---- dispose ----

Task<void> DiroSoundService::dispose() {
  // Only the first call starts the work; later calls wait for the same completer.
  if (!disposed_) {
    // Another service may have become the active one since, and its registration must survive.
    if (activeService().lock().get() == this) activeService().reset();
    pollTimer_.cancel();
    // Set before the restore is queued, so operations already waiting fail in validate() or, for a
    // poll, return early.
    closed_ = true;
    disposed_.emplace();
    platform::spawn(finishDispose(), "Restoring the sound routing");
  }
  return awaitDisposal(shared_from_this(), *disposed_);
}

// Both parameters are held by value, so the service and the completer live until the wait is over.
// Each caller of dispose() receives the stored error.
Task<void> DiroSoundService::awaitDisposal(std::shared_ptr<DiroSoundService> self, platform::Completer<void> done) {
  co_await done;
  if (self->disposeError_) std::rethrow_exception(self->disposeError_);
}

Task<void> DiroSoundService::finishDispose() {
  auto self = shared_from_this();
  try {
    auto restore = [self] { return self->restoreNow(); };
    co_await queue_.run(restore);
  } catch (...) {
    disposeError_ = std::current_exception();
  }
  // Completed after disposeError_ is set, and also when restoring failed, so that waiters are
  // released and see the result.
  disposed_->complete();
}

}  // namespace diro::sound
