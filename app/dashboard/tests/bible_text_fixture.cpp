/*
 * Builds a small Bible text as ordered JSON, nested by book, chapter and verse number as string
 * keys, and saves it under a bundle root. One function fills the document and dumps it to a
 * string; the other writes that string to disk.
 */
#include "bible_text_fixture.h"

#include <diro/bible/bible_repository.h>
#include <diro/platform/json.h>

#include <fstream>

namespace diro::dashboard {

std::string bibleTextFixture() {
  platform::OrderedJson document = platform::OrderedJson::object();
  for (const std::string& book : bible::DiroBibleRepository::books()) {
    document[book] = {{"1", {{"1", book + " one."}}}};
  }
  // Assigning by chapter key adds to the book's object, so the chapter 1 put in by the loop stays.
  document["Genesis"]["2"] = {{"1", "Genesis two."}};
  for (const char* chapter : {"2", "24"}) document["Psalm"][chapter] = {{"1", std::string("Psalm ") + chapter + "."}};
  platform::OrderedJson psalm23 = platform::OrderedJson::object();
  for (int verse = 1; verse <= 40; ++verse) {
    psalm23[std::to_string(verse)] = "The shepherd's verse " + std::to_string(verse) + " walks beside still waters.";
  }
  document["Psalm"]["23"] = psalm23;
  for (const char* chapter : {"21", "22"}) document["Revelation"][chapter] = {{"1", "Revelation end."}};
  return document.dump();
}


void writeBibleTextFixture(const std::filesystem::path& bundleRoot) {
  // An output stream does not create folders, so they have to exist before it opens.
  std::filesystem::create_directories(bundleRoot / "assets/bible");
  std::ofstream(bundleRoot / "assets/bible/bibledoc.json", std::ios::binary | std::ios::trunc) << bibleTextFixture();
}

}  // namespace diro::dashboard
