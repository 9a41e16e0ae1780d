// The complete campaign: the story asset's own scenes joined with one encounter and one
// conversation for every chapter, chained into one road from Genesis 1 to the ending.

#include <diro/bible/bible_story.h>

#include <diro/bible/elvar_text.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <array>
#include <unordered_map>

namespace diro::bible {
namespace {

constexpr const char* kStoryAsset = "assets/bible/living_bible_story.json";
// load() reads these after the story and joins their entries into one list. The scenes later
// follow the order of the Bible's books, so the order of entries within the packs does not shape
// the road.
constexpr std::array<const char*, 3> kPackAssets = {
    "assets/bible/living_bible_books_01_18.json",
    "assets/bible/living_bible_books_19_39.json",
    "assets/bible/living_bible_books_40_66.json",
};

// An extra choice on one chapter's scene. Its next holds a scene id that the chapter road does not
// build, so the story asset has to supply that scene.
struct PersonalChoice {
  std::int64_t book, chapter;
  const char* text;
  const char* next;
};

// The lookup takes the first row that matches, so a second row for the same chapter would never be
// offered. Keep the array size equal to the number of rows: a larger size would add rows with null
// text.
constexpr std::array<PersonalChoice, 16> kPersonalChoices = {{
    {1, 1, "Stand beside Kaelo at the first light", "creation"},
    {1, 2, "Walk among the trees with Adam and Eve", "adam"},
    {1, 3, "Hear the serpent call your name", "serpent"},
    {1, 6, "Help Noah beside the ark", "noah"},
    {1, 7, "Stay with Noah through the storm", "ark"},
    {1, 8, "Watch the dove return with Noah", "waters"},
    {1, 9, "Stand with Noah beneath the bow", "rainbow"},
    {9, 17, "Face Goliath\u2019s challenge", "goliath"},
    {9, 22, "Find refuge beside David", "refuge"},
    {10, 7, "Visit David in the royal hall", "palace"},
    {27, 3, "Answer Nebuchadnezzar\u2019s demand", "babylon"},
    {27, 10, "Meet Archangel Michael", "michael"},
    {42, 1, "Sit beside Mary in Nazareth", "mary"},
    {43, 1, "Spend the day beside Kaelo", "galilee"},
    {43, 2, "Stand with Mary at the wedding", "cana"},
    {66, 12, "Follow Michael into the vision", "michael_dragon"},
}};

// Shared by the last chapter's onward choice and the ending scene, so the link and its target
// cannot drift apart.
constexpr const char* kEndingId = "journey_ending";

// A read of an entry that went wrong in a way no rule names.
struct EntryDataError {};

// Accepts whole numbers only: a missing member, a string or 3.0 is refused. The error carries no
// text, and withChapters turns it into a FormatError.
std::int64_t entryInt(const platform::Json& entry, const char* key) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_number_integer()) throw EntryDataError{};
  // A value above INT64_MAX is held as unsigned and would turn negative in the conversion below,
  // so it is refused first.
  if (found->is_number_unsigned() && found->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) throw EntryDataError{};
  return found->get<std::int64_t>();
}

// The members that must hold text, in the order they are checked.
constexpr std::array<const char*, 8> kTextMembers = {"title",     "location", "speaker",          "art",
                                                     "narration", "dialogue", "responseDialogue", "portalLabel"};

// One chapter's entry after readEntry has checked it. The portal members name the chapter its
// thematic choice leads to.
struct ChapterEncounter {
  std::int64_t book, chapter, endVerse;
  std::string title, location, speaker, art, narration, dialogue, responseDialogue, portalLabel;
  std::int64_t portalBook, portalChapter;
};

// Asks for verse 1 first, so that chapter() is called just for a chapter the text has. The pointer
// leads into the bible and lasts no longer than it does.
const std::vector<ElvarVerse>* findChapter(const ElvarBible& bible, std::int64_t book, std::int64_t chapter) {
  if (!bible.contains(ElvarReference(book, chapter, 1))) return nullptr;
  return &bible.chapter(book, chapter);
}

// The checks run in a fixed order and the first failure decides the message. recorded holds the
// chapters accepted so far, which is how a second entry for the same chapter is caught.
ChapterEncounter readEntry(const platform::Json& entry, const ElvarBible& bible,
                           const std::unordered_map<std::string, ChapterEncounter>& recorded) {
  if (!entry.is_object()) throw EntryDataError{};
  ChapterEncounter read{};
  read.book = entryInt(entry, "book");
  read.chapter = entryInt(entry, "chapter");
  const std::vector<ElvarVerse>* verses = findChapter(bible, read.book, read.chapter);
  if (!verses || recorded.contains(chapterKey(read.book, read.chapter))) {
    throw FormatError("Duplicate, invalid, or incomplete chapter encounter");
  }
  read.endVerse = entryInt(entry, "endVerse");
  // The entry must end exactly where the chapter does. For a chapter of 31 verses, both 30 and 32
  // are refused.
  if (read.endVerse != verses->back().reference().verseNumber()) {
    throw FormatError("Duplicate, invalid, or incomplete chapter encounter");
  }
  // Paired with kTextMembers by position. If the two orders differ, texts land in the wrong
  // members and no check notices.
  std::array<std::string*, 8> targets = {&read.title,     &read.location, &read.speaker,          &read.art,
                                         &read.narration, &read.dialogue, &read.responseDialogue, &read.portalLabel};
  for (std::size_t i = 0; i < kTextMembers.size(); ++i) {
    auto found = entry.find(kTextMembers[i]);
    // Text made of spaces counts as missing. Trimming serves this test alone; the text is stored
    // as written.
    if (found == entry.end() || !found->is_string() || detail::trimWhitespace(found->get_ref<const std::string&>()).empty()) {
      throw FormatError(std::string("Chapter encounter has no ") + kTextMembers[i]);
    }
    *targets[i] = found->get<std::string>();
  }
  if (read.dialogue.find(kPlayerNameToken) == std::string::npos ||
      read.responseDialogue.find(kPlayerNameToken) == std::string::npos) {
    throw FormatError("Chapter conversation must address the named traveler");
  }
  read.portalBook = entryInt(entry, "portalBook");
  read.portalChapter = entryInt(entry, "portalChapter");
  // This proves just that the target exists. Whether it differs from the chapter itself and from
  // the next one is checked in withChapters, where the next chapter is known.
  if (!bible.contains(ElvarReference(read.portalBook, read.portalChapter, 1))) {
    throw FormatError("Chapter portal has no source destination");
  }
  return read;
}

platform::Json choiceJson(std::string id, std::string text, std::string next) {
  return platform::Json{{"id", std::move(id)}, {"text", std::move(text)}, {"next", std::move(next)}};
}

// Builds both the encounter and the talk scene of a chapter. Place, speaker, art and passage come
// from the entry, and the passage runs from verse 1 to the chapter's last verse.
platform::Json sceneJson(const std::string& id, const std::string& title, const ChapterEncounter& e,
                         const std::string& narration, const std::string& dialogue, platform::Json choices) {
  return platform::Json{
      {"id", id},
      {"title", title},
      {"location", e.location},
      {"speaker", e.speaker},
      {"narration", narration},
      {"dialogue", dialogue},
      {"art", e.art},
      {"passage", {{"book", e.book}, {"chapter", e.chapter}, {"verse", 1}, {"endVerse", e.endVerse}}},
      {"choices", std::move(choices)},
  };
}

// Belongs to no chapter entry, so its passage is fixed. Its choices lead to the first chapter and
// to the scenes "mary" and "galilee", which must come from the story asset.
platform::Json endingScene() {
  return platform::Json{
      {"id", kEndingId},
      {"title", "The last page, an open road"},
      {"location", "Beside the river of life"},
      {"speaker", "Kaelo Zozazi"},
      {"narration",
       "The river runs clear before you. Behind you lie gardens, wilderness roads, royal halls, troubled seas, "
       "letters, and visions. Kaelo stands beside you as the final page opens. There is time to rest here, and "
       "room to return to any part of the journey."},
      {"dialogue",
       "{playerName}, I am glad you came with me. You have a place beside me at this last page, just as you did "
       "at the first light. Rest for a moment. You can return to the beginning, revisit the people you met, or "
       "remain here and read the promise again."},
      {"art", "heaven"},
      {"passage", {{"book", 66}, {"chapter", 22}, {"verse", 1}, {"endVerse", 21}}},
      {"choices", platform::Json::array({choiceJson("ending-beginning", "Return to the first morning", "b01_c001"),
                                         choiceJson("ending-mary", "Visit Mary in Nazareth", "mary"),
                                         choiceJson("ending-companion", "Walk beside Kaelo in Galilee", "galilee")})},
  };
}

// Returns null for a chapter without a row, and that chapter then keeps its three usual choices.
const PersonalChoice* personalChoiceFor(std::int64_t book, std::int64_t chapter) {
  for (const PersonalChoice& choice : kPersonalChoices) {
    if (choice.book == book && choice.chapter == chapter) return &choice;
  }
  return nullptr;
}

}  // namespace

// Works on copies and leaves its inputs unchanged. Each chapter adds two scenes and the ending
// adds one, so a text of three chapters would add 2 * 3 + 1 = 7 scenes to the asset's own. The
// result is validated against the bible before it is returned.
BibleStory BibleStory::withChapters(const platform::Json& story, const std::vector<platform::Json>& entries,
                                    const ElvarBible& bible) {
  // The chapter index: every chapter exactly once.
  std::unordered_map<std::string, ChapterEncounter> byChapter;
  for (const platform::Json& entry : entries) {
    try {
      ChapterEncounter read = readEntry(entry, bible, byChapter);
      byChapter.emplace(chapterKey(read.book, read.chapter), std::move(read));
    } catch (const EntryDataError&) {
      throw FormatError("Invalid chapter encounter data");
    }
  }
  // readEntry has refused unknown and repeated chapters, so equal counts mean full coverage. The
  // at() lookups below rely on this.
  if (std::int64_t(byChapter.size()) != bible.chapterCount()) {
    throw FormatError("Campaign does not cover every Bible chapter");
  }

  // The scenes: the asset's own, then each chapter's encounter and conversation on the road.
  platform::Json scenes = platform::requireArray(story, "scenes");
  std::vector<std::pair<std::string, std::string>> chapterScenes;
  chapterScenes.reserve(byChapter.size());
  const std::vector<ElvarBook>& books = bible.books();
  for (std::size_t b = 0; b < books.size(); ++b) {
    const ElvarBook& book = books[b];
    for (std::size_t c = 0; c < book.chapters().size(); ++c) {
      const std::int64_t chapter = book.chapters()[c].number;
      const ChapterEncounter& e = byChapter.at(chapterKey(book.bookNumber(), chapter));
      const std::string id = chapterSceneIdFor(book.bookNumber(), chapter);
      chapterScenes.emplace_back(chapterKey(book.bookNumber(), chapter), id);

      std::string onward, onwardLabel;
      // The last chapter has no successor. It is handled here because books.at(b + 1) would throw
      // past the last book.
      if (book.bookNumber() == 66 && chapter == 22) {
        onward = kEndingId;
        onwardLabel = "Walk into the final promise";
      } else {
        // Takes the next chapter of the same book, or the first chapter of the next book. After
        // Genesis 50 this gives Exodus 1 and the label "Continue to Exodus 1".
        const ElvarBook& target = c + 1 < book.chapters().size() ? book : books.at(b + 1);
        const std::int64_t targetChapter = c + 1 < book.chapters().size() ? book.chapters()[c + 1].number
                                                                           : target.chapters().front().number;
        onward = chapterSceneIdFor(target.bookNumber(), targetChapter);
        onwardLabel = "Continue to " + target.name() + " " + std::to_string(targetChapter);
      }
      const std::string portal = chapterSceneIdFor(e.portalBook, e.portalChapter);
      // A portal to the chapter itself would go nowhere, and one to the next chapter would repeat
      // the continue choice. For Genesis 1, portals to Genesis 1 and Genesis 2 are both refused.
      if (portal == id || portal == onward) throw FormatError("A thematic choice must lead to a different Bible road");

      platform::Json choices = platform::Json::array({choiceJson(id + "-continue", onwardLabel, onward),
                                                      choiceJson(id + "-talk", "Speak further with " + e.speaker, id + "_talk"),
                                                      choiceJson(id + "-portal", e.portalLabel, portal)});
      if (const PersonalChoice* personal = personalChoiceFor(book.bookNumber(), chapter)) {
        choices.push_back(choiceJson(id + "-personal", personal->text, personal->next));
      }
      scenes.push_back(sceneJson(id, e.title, e, e.narration, e.dialogue, std::move(choices)));
      // The talk scene offers the same way onward and the same portal, plus a way back to the
      // encounter, so talking does not take the traveler off the road.
      scenes.push_back(sceneJson(
          id + "_talk", "A personal conversation", e,
          e.speaker + " turns toward you and makes room for your response. The conversation continues at your own pace.",
          e.responseDialogue,
          platform::Json::array({choiceJson(id + "-talk-onward", onwardLabel, onward),
                                 choiceJson(id + "-talk-return", "Stay with " + e.title, id),
                                 choiceJson(id + "-talk-portal", e.portalLabel, portal)})));
    }
  }
  scenes.push_back(endingScene());

  // The welcome choice puts the whole road at the start.
  const std::string& startId = platform::requireString(story, "startSceneId");
  bool welcomed = false;
  for (platform::Json& scene : scenes) {
    auto id = scene.find("id");
    // A scene without a text id is passed over here. The first scene with the start id gets the
    // welcome choice, and if there is none the story is refused after the loop.
    if (id == scene.end() || !id->is_string() || id->get_ref<const std::string&>() != startId) continue;
    platform::Json& choices = scene.at("choices");
    if (!choices.is_array()) throw FormatError("Invalid story entry");
    // Inserted at the front so that it is the first choice offered. Its target must equal the id
    // chapterSceneIdFor gives for book 1, chapter 1.
    choices.insert(choices.begin(), choiceJson("welcome-complete-road", "Begin the complete Bible journey", "b01_c001"));
    welcomed = true;
    break;
  }
  if (!welcomed) throw FormatError("Invalid story entry");

  // The copy keeps the story's other members, such as startSceneId, and replaces just the scenes.
  platform::Json complete = story;
  complete["scenes"] = std::move(scenes);
  BibleStory built = fromJson(complete);
  // Set before validate, so that the check sees the finished story. The pairs link each chapter
  // key to its encounter scene, not to its talk scene.
  built.setChapterScenes(std::move(chapterScenes));
  built.validate(bible);
  return built;
}

// Takes the bible as a shared pointer by value and copies it into the worker's function, so the
// text stays alive until the story is built.
platform::Task<std::shared_ptr<const BibleStory>> BibleStory::load(std::shared_ptr<const ElvarBible> bible) {
  auto reads = platform::AssetBundle::readAll({kStoryAsset, kPackAssets[0], kPackAssets[1], kPackAssets[2]});
  std::vector<std::string> texts = co_await std::move(reads);
  // Parsing and building run on a worker, away from the calling thread. Index 0 is the story and
  // the packs follow, so the order of the list passed to readAll matters.
  auto build = platform::runOnWorker([texts = std::move(texts), bible] {
    const platform::Json story = platform::parseJsonObject(texts[0], "The Bible story");
    std::vector<platform::Json> entries;
    for (std::size_t i = 1; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      // Kept in a named local because the loop below walks an array that belongs to it.
      platform::Json pack = platform::parseJsonObject(text, "A chapter encounter pack");
      for (const platform::Json& entry : platform::requireArray(pack, "chapters")) {
        if (!entry.is_object()) throw FormatError("Invalid chapter encounter data");
        entries.push_back(entry);
      }
    }
    return std::make_shared<const BibleStory>(withChapters(story, entries, *bible));
  });
  co_return co_await std::move(build);
}

}  // namespace diro::bible
