#pragma once

// The story of the Bible walk: scenes tied to passages of the Elvar Bible, each with a place, a
// speaker, words addressed to the traveller ("{playerName}") and two to four choices leading to
// other scenes. The records are immutable and may be built on a worker and handed over whole.
//
// The story the walk plays is the complete campaign: the hand-written scenes of the story
// asset joined with one encounter (and its conversation) for every chapter of the Bible.
//
//   std::shared_ptr<const BibleStory> story = co_await BibleStory::load(bible);
//   const BibleScene& scene = story->scene(story->chapterSceneId(43, 2));

#include <diro/bible/elvar_bible.h>
#include <diro/bible/elvar_reference.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace diro::bible {

inline constexpr std::string_view kPlayerNameToken = "{playerName}";

struct BiblePassage {
  ElvarReference reference{1, 1, 1};  // book, chapter and first verse
  std::int64_t endVerse = 0;

  // "Genesis 1:1–31"; the first verse's label alone when the passage is one verse.
  std::string label(const ElvarBible& bible) const;
};

struct BibleChoice {
  std::string id;
  std::string text;
  std::string next;
  std::optional<std::string> flag;
};

struct BibleScene {
  std::string id;
  std::string title;
  std::string location;
  std::string speaker;
  std::string narration;
  std::string dialogue;
  std::string art;
  BiblePassage passage;
  std::vector<BibleChoice> choices;
};

class BibleStory {
 public:
  static constexpr std::int64_t kCampaignChapters = 1197;

  // Reads a decoded story object; the chapter index stays empty. Does not validate: a member
  // that is missing or of another type is a FormatError, an empty or repeated scene id is
  // "Duplicate or empty scene".
  static BibleStory fromJson(const platform::Json& story);

  // The complete campaign from the story asset and the three chapter encounter packs of the
  // asset bundle, built and validated on a worker. Nothing is cached: each call builds anew.
  static platform::Task<std::shared_ptr<const BibleStory>> load(std::shared_ptr<const ElvarBible> bible);
  // The complete campaign from the decoded story object and the chapter encounters of all
  // packs in pack order; validated. FormatError with the rule's message otherwise.
  static BibleStory withChapters(const platform::Json& story, const std::vector<platform::Json>& entries,
                                 const ElvarBible& bible);

  std::int64_t version() const { return version_; }
  const std::string& startSceneId() const { return startSceneId_; }
  // Every scene in the order listed.
  const std::vector<BibleScene>& scenes() const { return scenes_; }
  // Chapter key ("43:2") to the chapter's encounter scene id, in Bible order; empty unless the
  // story is the complete campaign.
  const std::vector<std::pair<std::string, std::string>>& chapterScenes() const { return chapterScenes_; }
  bool hasCompleteCampaign() const { return std::int64_t(chapterScenes_.size()) == kCampaignChapters; }

  // Checks the story against itself and the Bible; FormatError with the first broken rule's
  // message.
  void validate(const ElvarBible& bible) const;

  // FormatError "Encounter unavailable: <id>".
  const BibleScene& scene(std::string_view id) const;
  const BibleScene* findScene(std::string_view id) const;
  // FormatError "Chapter encounter unavailable".
  const std::string& chapterSceneId(std::int64_t book, std::int64_t chapter) const;
  // The chapter key of a chapter scene or of its conversation scene ("b09_c017_talk" gives
  // "9:17") when the chapter index names exactly that chapter scene; nothing otherwise.
  std::optional<std::string> chapterKeyForScene(std::string_view sceneId) const;
  // The scenes whose passage lies in `book`, in scene order.
  std::vector<BibleScene> encounters(std::int64_t book) const;

 private:
  BibleStory() = default;
  void addScene(BibleScene scene);
  void setChapterScenes(std::vector<std::pair<std::string, std::string>> chapterScenes);

  std::int64_t version_ = 0;
  std::string startSceneId_;
  std::vector<BibleScene> scenes_;
  std::unordered_map<std::string, std::size_t> sceneIndex_;
  std::vector<std::pair<std::string, std::string>> chapterScenes_;
  std::unordered_map<std::string, std::size_t> chapterIndex_;
};

// "43:2".
std::string chapterKey(std::int64_t book, std::int64_t chapter);
// "b43_c002".
std::string chapterSceneIdFor(std::int64_t book, std::int64_t chapter);

}  // namespace diro::bible
