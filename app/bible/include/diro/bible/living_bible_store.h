#pragma once

// The saved state of the Bible walk, in one private directory: the active journey (a named
// walk through the story, as the steps taken from its start scene) and the reader record
// (position, reading settings, bookmarks, highlights and notes).
//
// The stored journey is the authority: every change re-reads and replays the file against
// the story before writing, and a change made on an out-of-date copy is refused, while a retry
// of a change already recorded is answered from the file. All operations of one store run one
// at a time in call order; a failed one never blocks the next. Files are written whole and
// renamed into place, so a failure leaves the previous file.

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_reference.h>
#include <diro/platform/json.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::bible {

// A saved record whose content is malformed in a way no rule of its own names (a member of
// the wrong type, a step that is not an object). The store reports it with its own sentence.
class DamagedRecord : public std::runtime_error {
 public:
  DamagedRecord() : std::runtime_error("The saved record is malformed.") {}
};

// What a travel step records in place of a choice, followed by the scene travelled to.
inline constexpr std::string_view kTravelMarker = "@travel:";

struct JourneyStep {
  std::string scene;   // where the step starts
  std::string choice;  // a choice id of that scene, or kTravelMarker and the target scene id
  std::string next;    // where it leads
  platform::OrderedJson toJson() const;
  bool operator==(const JourneyStep&) const = default;
};

class BibleJourney {
 public:
  BibleJourney(std::int64_t contentVersion, std::string id, std::string name, std::string sceneId,
               std::vector<JourneyStep> history = {}, std::vector<std::string> flags = {});

  std::int64_t contentVersion() const { return contentVersion_; }
  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& sceneId() const { return sceneId_; }
  const std::vector<JourneyStep>& history() const { return history_; }
  // The story flags collected, in the order first collected.
  const std::vector<std::string>& flags() const { return flags_; }

  platform::OrderedJson toJson() const;
  // Replays the saved path through `story` instead of trusting it; the flags are recomputed.
  // FormatError with the first broken rule's message; DamagedRecord for other malformed
  // content.
  static BibleJourney fromJson(const platform::OrderedJson& json, const BibleStory& story);
  // The chapter keys of the current scene and of every step's scenes, without repeats.
  std::vector<std::string> visitedChapters(const BibleStory& story) const;

 private:
  std::int64_t contentVersion_;
  std::string id_;
  std::string name_;
  std::string sceneId_;
  std::vector<JourneyStep> history_;
  std::vector<std::string> flags_;
};

class BibleReaderRecord {
 public:
  struct Fields {
    ElvarReference position{1, 1, 1};
    double fontSize = 20;
    double lineHeight = 1.6;
    bool parchment = false;
    std::vector<std::string> bookmarks;
    std::vector<std::string> highlights;
    std::vector<std::pair<std::string, std::string>> notes;
  };

  BibleReaderRecord() : BibleReaderRecord(Fields{}) {}
  // A repeated bookmark, highlight or note key collapses into its first occurrence.
  explicit BibleReaderRecord(Fields fields);

  const ElvarReference& position() const { return fields_.position; }
  double fontSize() const { return fields_.fontSize; }
  double lineHeight() const { return fields_.lineHeight; }
  bool parchment() const { return fields_.parchment; }
  const std::vector<std::string>& bookmarks() const { return fields_.bookmarks; }
  const std::vector<std::string>& highlights() const { return fields_.highlights; }
  const std::vector<std::pair<std::string, std::string>>& notes() const { return fields_.notes; }
  const Fields& fields() const { return fields_; }

  // A new record from this one with `change` applied to a copy of its fields.
  BibleReaderRecord copyWith(const std::function<void(Fields&)>& change) const;

  platform::OrderedJson toJson() const;
  // FormatError "Reader record version unavailable" or "Reader settings invalid"; a malformed
  // position key fails as ElvarReference::fromKey does; DamagedRecord for other malformed
  // content.
  static BibleReaderRecord fromJson(const platform::OrderedJson& json);

 private:
  Fields fields_;
};

class LivingBibleStore {
 public:
  struct Dependencies {
    // Makes what was written to a file durable (fsync); tests make it fail.
    std::function<int(int fd)> flush;
    std::function<std::string()> newUuid;  // random version-4 UUIDs
  };

  explicit LivingBibleStore(std::filesystem::path root, Dependencies dependencies = {});
  // $XDG_DATA_HOME/diro/living_bible (when set and not empty), else
  // $HOME/.local/share/diro/living_bible, with "." for an unset HOME. Touches no file.
  static LivingBibleStore local();
  static std::filesystem::path localRoot();

  const std::filesystem::path& root() const { return root_; }

  // ArgumentError "Enter a name of 1–80 characters without control characters." for a bad
  // name; the journey it replaces is archived byte for byte first.
  // The story passed to an operation must outlive it (the screens hold it for their life).
  platform::Task<BibleJourney> start(std::string name, const BibleStory& story);
  platform::Task<std::optional<BibleJourney>> readJourney(const BibleStory& story);
  platform::Task<BibleJourney> choose(BibleJourney journey, const BibleStory& story, std::string choice);
  platform::Task<BibleJourney> travel(BibleJourney journey, const BibleStory& story, std::string sceneId);
  platform::Task<void> saveReader(BibleReaderRecord record);
  platform::Task<BibleReaderRecord> readReader();

 private:
  std::filesystem::path file(std::string_view name) const;
  platform::Task<void> write(std::string name, platform::OrderedJson json);
  platform::Task<std::optional<platform::OrderedJson>> read(std::string name);
  platform::Task<std::optional<BibleJourney>> readStoredJourney(const BibleStory& story);

  std::filesystem::path root_;
  Dependencies dependencies_;
  platform::SerialQueue queue_;
};

// True when the name (as given) is not blank, has at most 80 code points and no control
// character U+0000..U+001F or U+007F.
bool validTravellerName(std::string_view name);

}  // namespace diro::bible
