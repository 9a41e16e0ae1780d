/*
 * Reads the built story and chapter packs that lie beside the file named by DIRO_ELVAR_ASSET, and
 * joins them with the edition into one campaign shared by the tests.
 */
#include "story_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace diro::bible::testing {
namespace {

platform::Json readAsset(const char* name) {
  const std::filesystem::path path = std::filesystem::path(DIRO_ELVAR_ASSET).parent_path() / name;
  std::ifstream in(path, std::ios::binary);
  // Fails with the full path, so an asset that was not built is easy to spot.
  if (!in) throw std::runtime_error("The built asset is missing: " + path.string());
  return platform::parseJson(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace

platform::Json shippedStoryJson() { return readAsset("living_bible_story.json"); }

std::vector<platform::Json> shippedChapterEntries() {
  std::vector<platform::Json> entries;
  for (const char* pack : {"living_bible_books_01_18.json", "living_bible_books_19_39.json",
                           "living_bible_books_40_66.json"}) {
    // Needs a name: before C++23, looping over at() of a temporary would leave a dangling
    // reference.
    const platform::Json packJson = readAsset(pack);
    for (const platform::Json& entry : packJson.at("chapters")) entries.push_back(entry);
  }
  return entries;
}

const std::shared_ptr<const BibleStory>& shippedCampaign() {
  // Built on the first call; if that throws, the next call tries again.
  static const std::shared_ptr<const BibleStory> story = std::make_shared<const BibleStory>(
      BibleStory::withChapters(shippedStoryJson(), shippedChapterEntries(), *shippedElvar()));
  return story;
}

}  // namespace diro::bible::testing
