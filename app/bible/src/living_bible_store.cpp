/*
 * Keeps the current journey and the reader record as JSON files under one root folder, with file
 * access done on workers. Each public operation on them goes to queue_ as one task that spans its
 * reads, checks and writes. The caller holds a copy of the journey; choose and travel compare it
 * with the stored one, then add a step, answer a repeated request from the file, or refuse a stale
 * copy. Tasks capture the store by pointer and the story by reference, so both must outlive them.
 */
#include <diro/bible/living_bible_store.h>

#include <diro/bible/elvar_text.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/private_files.h>
#include <diro/platform/worker.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace diro::bible {
namespace {

// The whole file, or nothing when it does not exist; other failures throw.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  // exists returns false both for a missing file and for a failed check; the error code tells them
  // apart, so an unreadable folder is not taken for a first run.
  if (!std::filesystem::exists(path, error)) {
    if (error) throw StateError("The saved file " + path.filename().string() + " could not be read.");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StateError("The saved file " + path.filename().string() + " could not be read.");
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw StateError("The saved file " + path.filename().string() + " could not be read.");
  return content;
}

// Compares the number of steps, not their content, so callers also compare the current scene.
bool sameStepCount(const BibleJourney& a, const BibleJourney& b) { return a.history().size() == b.history().size(); }

// The stored journey holds exactly one step more than the caller's copy: the step `choice`
// taken from where the copy stands.
bool recordedOneAhead(const BibleJourney& stored, const BibleJourney& copy, std::string_view choice) {
  // The size test must come first: it guarantees that stored has a step before back() is called. A
  // copy with 4 steps matches a stored journey with 5 whose last step left the copy's scene by
  // this choice.
  return stored.history().size() == copy.history().size() + 1 && stored.history().back().scene == copy.sceneId() &&
         stored.history().back().choice == choice;
}

}  // namespace

LivingBibleStore::LivingBibleStore(std::filesystem::path root, Dependencies dependencies)
    : root_(std::move(root)), dependencies_(std::move(dependencies)) {
  // Callers may supply their own flush and id source; whatever is left unset gets the real one.
  if (!dependencies_.flush) dependencies_.flush = [](int fd) { return ::fsync(fd); };
  if (!dependencies_.newUuid) dependencies_.newUuid = [] { return platform::uuidV4(); };
}

std::filesystem::path LivingBibleStore::localRoot() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME counts as unset. With HOME=/home/u the result is
  // /home/u/.local/share/diro/living_bible; without HOME it is relative to the working directory.
  if (data && *data) return std::filesystem::path(data) / "diro" / "living_bible";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".local" / "share" / "diro" / "living_bible";
}

LivingBibleStore LivingBibleStore::local() { return LivingBibleStore(localRoot()); }

std::filesystem::path LivingBibleStore::file(std::string_view name) const {
  return root_ / (std::string(name) + ".json");
}

platform::Task<void> LivingBibleStore::write(std::string name, platform::OrderedJson json) {
  // The path, the serialized text and the flush function are captured as values, so the worker
  // does not touch the store itself.
  auto writing = platform::runOnWorker([target = file(name), text = json.dump(), flush = dependencies_.flush] {
    // Written whole beside the target and renamed over it: a failure leaves the old file.
    platform::writePrivateFile(target, platform::asBytes(text), flush);
  });
  co_await std::move(writing);
}

// A missing file gives nullopt while unusable content throws, so callers can tell a first run from
// damage.
platform::Task<std::optional<platform::OrderedJson>> LivingBibleStore::read(std::string name) {
  auto reading = platform::runOnWorker([path = file(name)] { return readWholeFile(path); });
  std::optional<std::string> text = co_await std::move(reading);
  if (!text) co_return std::nullopt;
  platform::OrderedJson json = platform::parseOrderedJson(*text, "The saved record");
  if (!json.is_object()) throw FormatError("Saved record is not an object.");
  co_return json;
}

// Does not enter queue_ itself, because choose and travel call it from within their own queued
// task; readJourney is the queued way in.
platform::Task<std::optional<BibleJourney>> LivingBibleStore::readStoredJourney(const BibleStory& story) {
  auto reading = read("journey");
  std::optional<platform::OrderedJson> json = co_await std::move(reading);
  if (!json) co_return std::nullopt;
  // DamagedRecord alone is reworded here; other exceptions pass through unchanged.
  try {
    co_return BibleJourney::fromJson(*json, story);
  } catch (const DamagedRecord&) {
    throw FormatError("Saved journey is damaged; its file has been preserved.");
  }
}

platform::Task<BibleJourney> LivingBibleStore::start(std::string name, const BibleStory& story) {
  return queue_.run([this, name = std::move(name), &story]() -> platform::Task<BibleJourney> {
    // The trimmed name is both checked and stored, so "  Pilgrim " is saved as "Pilgrim".
    const std::string trimmed(detail::trimWhitespace(name));
    if (!validTravellerName(trimmed)) {
      throw ArgumentError("Enter a name of 1\u201380 characters without control characters.");
    }
    // The new id makes copies of the former journey fail the id check in choose and travel.
    BibleJourney journey(story.version(), dependencies_.newUuid(), trimmed, story.startSceneId());
    // The journey it replaces is kept byte for byte, whatever the file holds.
    auto archiving = platform::runOnWorker([journeyFile = file("journey"),
                                            archive = root_ / "archives" / ("journey-" + dependencies_.newUuid() + ".json"),
                                            flush = dependencies_.flush] {
      // The old file is copied without being parsed, so a damaged journey can be archived too and
      // does not block a new start.
      std::optional<std::string> previous = readWholeFile(journeyFile);
      if (previous) platform::writePrivateFile(archive, platform::asBytes(*previous), flush);
    });
    // Archiving has to finish before the write below replaces the file. If it throws, the old
    // journey stays in place.
    co_await std::move(archiving);
    auto writing = write("journey", journey.toJson());
    co_await std::move(writing);
    co_return journey;
  });
}

platform::Task<std::optional<BibleJourney>> LivingBibleStore::readJourney(const BibleStory& story) {
  return queue_.run([this, &story]() { return readStoredJourney(story); });
}

platform::Task<BibleJourney> LivingBibleStore::choose(BibleJourney journey, const BibleStory& story,
                                                       std::string choice) {
  return queue_.run([this, journey = std::move(journey), &story,
                     choice = std::move(choice)]() -> platform::Task<BibleJourney> {
    auto reading = readStoredJourney(story);
    std::optional<BibleJourney> stored = co_await std::move(reading);
    if (!stored || stored->id() != journey.id()) {
      throw StateError("This journey changed. Reopen it before choosing.");
    }
    // The copy is current when both the step count and the scene agree; only then may a step be
    // added.
    if (sameStepCount(*stored, journey) && stored->sceneId() == journey.sceneId()) {
      const BibleScene& scene = story.scene(stored->sceneId());
      const BibleChoice* matched = nullptr;
      int matches = 0;
      // The loop counts instead of stopping at the first hit, so an id that is absent and one that
      // appears twice in the scene are both refused.
      for (const BibleChoice& candidate : scene.choices) {
        if (candidate.id == choice) {
          matched = &candidate;
          ++matches;
        }
      }
      if (matches != 1) throw StateError("This response is unavailable.");
      std::vector<JourneyStep> history = stored->history();
      // Records the scene left, the choice and the scene reached. recordedOneAhead later
      // recognizes a retry by the first two.
      history.push_back(JourneyStep{stored->sceneId(), matched->id, matched->next});
      std::vector<std::string> flags = stored->flags();
      if (matched->flag) flags.push_back(*matched->flag);  // the record keeps the first of repeats
      // The next journey is built from the stored record, with the caller's copy used just for
      // comparison.
      BibleJourney next(stored->contentVersion(), stored->id(), stored->name(), matched->next, std::move(history),
                        std::move(flags));
      auto writing = write("journey", next.toJson());
      // The caller gets the new journey only after the write has finished; a failed write throws
      // instead.
      co_await std::move(writing);
      co_return next;
    }
    // A retry after a lost reply: already recorded, nothing written again.
    if (recordedOneAhead(*stored, journey, choice)) co_return *stored;
    // Reached, for example, when the copy has 3 steps and the stored journey 5, or when the one
    // extra step was a different choice.
    throw StateError("This response belongs to an earlier encounter.");
  });
}

platform::Task<BibleJourney> LivingBibleStore::travel(BibleJourney journey, const BibleStory& story,
                                                       std::string sceneId) {
  return queue_.run([this, journey = std::move(journey), &story,
                     sceneId = std::move(sceneId)]() -> platform::Task<BibleJourney> {
    // Checked before the file is read. A scene id ending in "_talk" is refused as a destination
    // even if it belongs to a chapter.
    if (!story.chapterKeyForScene(sceneId) || sceneId.ends_with("_talk")) {
      throw StateError("This chapter encounter is unavailable.");
    }
    auto reading = readStoredJourney(story);
    std::optional<BibleJourney> stored = co_await std::move(reading);
    if (!stored || stored->id() != journey.id()) throw StateError("The active journey changed.");
    // The marker takes the place of a choice id in the history, so a travel step carries its
    // destination and can be recognized on a retry.
    const std::string marker = std::string(kTravelMarker) + sceneId;
    if (sameStepCount(*stored, journey) && stored->sceneId() == journey.sceneId()) {
      std::vector<JourneyStep> history = stored->history();
      history.push_back(JourneyStep{stored->sceneId(), marker, sceneId});
      // Travel raises no flags; those already stored carry over.
      BibleJourney next(stored->contentVersion(), stored->id(), stored->name(), sceneId, std::move(history),
                        stored->flags());
      auto writing = write("journey", next.toJson());
      co_await std::move(writing);
      co_return next;
    }
    // Repeating the same travel returns the stored journey without another write. Travel to a
    // different scene yields a different marker and is refused below.
    if (recordedOneAhead(*stored, journey, marker)) co_return *stored;
    throw StateError("This travel belongs to an earlier encounter.");
  });
}

// Unlike a journey, the record is not compared with the stored one: each save replaces the whole
// file.
platform::Task<void> LivingBibleStore::saveReader(BibleReaderRecord record) {
  return queue_.run([this, record = std::move(record)]() { return write("reader", record.toJson()); });
}

platform::Task<BibleReaderRecord> LivingBibleStore::readReader() {
  return queue_.run([this]() -> platform::Task<BibleReaderRecord> {
    auto reading = read("reader");
    std::optional<platform::OrderedJson> json = co_await std::move(reading);
    // No file yet gives a default record, whereas damage throws, so a caller does not mistake a
    // damaged record for a new one and save over it.
    if (!json) co_return BibleReaderRecord();
    try {
      co_return BibleReaderRecord::fromJson(*json);
    } catch (const DamagedRecord&) {
      throw FormatError("Saved reader record is damaged; its file has been preserved.");
    }
  });
}

}  // namespace diro::bible
