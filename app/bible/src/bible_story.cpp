/*
 * Reads a branching story from JSON, checks it against a Bible, and finds scenes by id or by
 * chapter. fromJson settles the shape of the data and the uniqueness of scene ids; validate is a
 * separate call that checks verses, choices, tokens and whether each scene can be reached. Scenes
 * keep their file order beside an index from id to position, which addScene must extend in step.
 * Chapter scenes are held the same way, but setChapterScenes replaces them as a whole.
 */
#include <diro/bible/bible_story.h>

#include <diro/bible/elvar_text.h>

#include <diro/platform/errors.h>

#include <cstdio>
#include <regex>
#include <unordered_set>

namespace diro::bible {
namespace {

bool blank(std::string_view text) { return detail::trimWhitespace(text).empty(); }

// Every "{...}" (braces around one or more characters that are not braces) must be the name
// token; a lone brace or "{}" is plain text.
bool onlyKnownTokens(std::string_view text) {
  std::size_t at = 0;
  while ((at = text.find('{', at)) != std::string_view::npos) {
    std::size_t close = at + 1;
    while (close < text.size() && text[close] != '{' && text[close] != '}') ++close;
    // The last condition leaves "{}" as plain text. In "{a{b}" the first scan stops at the second
    // brace, so only "{b}" is compared with the name token.
    if (close < text.size() && text[close] == '}' && close > at + 1) {
      if (text.substr(at, close - at + 1) != kPlayerNameToken) return false;
      at = close + 1;
    } else {
      // Stays on the character that stopped the scan, because an inner opening brace may begin a
      // token itself.
      at = close;  // no match from here: go on from the next brace, if any
    }
  }
  return true;
}

BibleChoice readChoice(const platform::Json& choice) {
  BibleChoice read{platform::requireString(choice, "id"), platform::requireString(choice, "text"),
                   platform::requireString(choice, "next"), std::nullopt};
  // An absent flag and a null one both mean that the choice sets none; any other type than a
  // string is refused.
  auto flag = choice.find("flag");
  if (flag != choice.end() && !flag->is_null()) {
    if (!flag->is_string()) throw FormatError("The member \"flag\" must be a string.");
    read.flag = flag->get<std::string>();
  }
  return read;
}

}  // namespace

// Numbers are not padded, so book 1, chapter 2 gives "1:2". chapterIndex_ is searched with keys of
// this form.
std::string chapterKey(std::int64_t book, std::int64_t chapter) {
  return std::to_string(book) + ":" + std::to_string(chapter);
}

// Book 1, chapter 2 gives "b01_c002", the shape that chapterKeyForScene recognises. The widths are
// minimums; even two 20-character numbers need only 44 bytes with the terminator, so the buffer
// suffices.
std::string chapterSceneIdFor(std::int64_t book, std::int64_t chapter) {
  char id[48];
  std::snprintf(id, sizeof id, "b%02lld_c%03lld", static_cast<long long>(book), static_cast<long long>(chapter));
  return id;
}

std::string BiblePassage::label(const ElvarBible& bible) const {
  std::string text = bible.label(reference);
  // A single verse keeps the plain label; a passage from verse 3 to 5 gets an en dash and 5 added.
  if (endVerse != reference.verseNumber()) text += "\u2013" + std::to_string(endVerse);
  return text;
}

void BibleStory::addScene(BibleScene scene) {
  if (scene.id.empty() || sceneIndex_.contains(scene.id)) throw FormatError("Duplicate or empty scene");
  // Must come before the push: the current size is the position the new scene will take, and its
  // id is still there to copy.
  sceneIndex_.emplace(scene.id, scenes_.size());
  scenes_.push_back(std::move(scene));
}

void BibleStory::setChapterScenes(std::vector<std::pair<std::string, std::string>> chapterScenes) {
  chapterScenes_ = std::move(chapterScenes);
  chapterIndex_.clear();
  // emplace does not overwrite, so when a chapter key is repeated the first entry is the one
  // found.
  for (std::size_t i = 0; i < chapterScenes_.size(); ++i) chapterIndex_.emplace(chapterScenes_[i].first, i);
}

BibleStory BibleStory::fromJson(const platform::Json& story) {
  BibleStory read;
  for (const platform::Json& object : platform::requireArray(story, "scenes")) {
    BibleScene scene;
    scene.id = platform::requireString(object, "id");
    // Tested before the remaining members are read, so a bad id is reported ahead of other
    // problems in the same scene.
    if (scene.id.empty() || read.sceneIndex_.contains(scene.id)) throw FormatError("Duplicate or empty scene");
    const platform::Json& passage = platform::requireObjectMember(object, "passage");
    scene.title = platform::requireString(object, "title");
    scene.location = platform::requireString(object, "location");
    scene.speaker = platform::requireString(object, "speaker");
    scene.narration = platform::requireString(object, "narration");
    scene.dialogue = platform::requireString(object, "dialogue");
    scene.art = platform::requireString(object, "art");
    scene.passage = BiblePassage{ElvarReference(platform::requireInt(passage, "book"),
                                                platform::requireInt(passage, "chapter"),
                                                platform::requireInt(passage, "verse")),
                                 platform::requireInt(passage, "endVerse")};
    for (const platform::Json& choice : platform::requireArray(object, "choices")) {
      scene.choices.push_back(readChoice(choice));
    }
    read.addScene(std::move(scene));
  }
  read.version_ = platform::requireInt(story, "version");
  read.startSceneId_ = platform::requireString(story, "startSceneId");
  return read;
}

// Throws at the first problem it meets. The reachability walk at the end depends on the earlier
// checks having passed.
void BibleStory::validate(const ElvarBible& bible) const {
  if (version_ != 1 || !findScene(startSceneId_)) throw FormatError("Invalid story entry");
  for (const BibleScene& scene : scenes_) {
    const ElvarReference& first = scene.passage.reference;
    // Without this test a reversed passage would pass, because the loop below would not run at
    // all.
    if (scene.passage.endVerse < first.verseNumber()) throw FormatError("Reversed passage");
    // Every verse in the span must exist, not just its two ends: a passage from 3 to 5 looks up 3,
    // 4 and 5.
    for (std::int64_t verse = first.verseNumber(); verse <= scene.passage.endVerse; ++verse) {
      if (!bible.contains(ElvarReference(first.bookNumber(), first.chapterNumber(), verse))) {
        throw FormatError("Invalid source reference");
      }
    }
    if (scene.choices.size() < 2 || scene.choices.size() > 4 || blank(scene.speaker) ||
        blank(scene.narration) || blank(scene.dialogue)) {
      throw FormatError("Incomplete encounter");
    }
    // The views point into the scene's own choices, which outlive this set.
    std::unordered_set<std::string_view> choiceIds;
    for (const BibleChoice& choice : scene.choices) {
      if (choice.id.empty() || !choiceIds.insert(choice.id).second || !findScene(choice.next) ||
          blank(choice.text)) {
        throw FormatError("Invalid choice destination");
      }
    }
    bool tokensKnown = onlyKnownTokens(scene.narration) && onlyKnownTokens(scene.dialogue);
    for (const BibleChoice& choice : scene.choices) tokensKnown = tokensKnown && onlyKnownTokens(choice.text);
    if (!tokensKnown) throw FormatError("Unknown dialogue token");
  }
  // Walks the choices from the start scene. Marking scenes as reached ends the walk even when
  // choices lead in circles.
  std::vector<bool> reached(scenes_.size(), false);
  std::vector<std::size_t> stack{sceneIndex_.at(startSceneId_)};
  std::size_t count = 0;
  while (!stack.empty()) {
    const std::size_t at = stack.back();
    stack.pop_back();
    // A scene can be on the stack several times, once for each choice leading to it, but is
    // counted only once.
    if (reached[at]) continue;
    reached[at] = true;
    ++count;
    // Each destination was found in the check above, so at() has an entry for it.
    for (const BibleChoice& choice : scenes_[at].choices) stack.push_back(sceneIndex_.at(choice.next));
  }
  // If A and B lead only to each other and C stands apart, the walk from A counts 2 of 3 scenes
  // and the story is refused.
  if (count != scenes_.size()) throw FormatError("Unreachable encounters");
}

// Answers null for an unknown id; the pointer refers to the story's own scene, so it must not
// outlive the story.
const BibleScene* BibleStory::findScene(std::string_view id) const {
  auto found = sceneIndex_.find(std::string(id));
  return found == sceneIndex_.end() ? nullptr : &scenes_[found->second];
}

const BibleScene& BibleStory::scene(std::string_view id) const {
  if (const BibleScene* found = findScene(id)) return *found;
  throw FormatError("Encounter unavailable: " + std::string(id));
}

const std::string& BibleStory::chapterSceneId(std::int64_t book, std::int64_t chapter) const {
  auto found = chapterIndex_.find(chapterKey(book, chapter));
  if (found == chapterIndex_.end()) throw FormatError("Chapter encounter unavailable");
  return chapterScenes_[found->second].second;
}

std::optional<std::string> BibleStory::chapterKeyForScene(std::string_view sceneId) const {
  // Exactly two digits for the book and three for the chapter, with an optional "_talk" ending.
  // Being static, the pattern is compiled once.
  static const std::regex pattern(R"(^b(\d{2})_c(\d{3})(?:_talk)?$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(sceneId.begin(), sceneId.end(), match, pattern)) return std::nullopt;
  // Converting to numbers drops the padding: "b01_c002_talk" gives 1 and 2, hence the key "1:2".
  const std::string key = chapterKey(std::stoll(match[1].str()), std::stoll(match[2].str()));
  std::string_view chapterScene = sceneId;
  // Removes the five characters of "_talk", so a talk scene is compared under the id of its
  // chapter scene.
  if (chapterScene.ends_with("_talk")) chapterScene.remove_suffix(5);
  auto found = chapterIndex_.find(key);
  // The shape of the id is not enough; the story must also list this very scene for that chapter.
  if (found == chapterIndex_.end() || chapterScenes_[found->second].second != chapterScene) return std::nullopt;
  return key;
}

// Answers copies in story order, and an empty list when no passage starts in the book.
std::vector<BibleScene> BibleStory::encounters(std::int64_t book) const {
  std::vector<BibleScene> found;
  for (const BibleScene& scene : scenes_) {
    if (scene.passage.reference.bookNumber() == book) found.push_back(scene);
  }
  return found;
}

}  // namespace diro::bible
