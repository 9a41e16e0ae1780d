/*
 * Builds study modules and a tiny Bible in memory for tests. Records are first dumped to bytes,
 * the manifest takes its digest and count from them, and both then pass through the library's own
 * parsers, so a fixture that breaks a rule throws here instead of yielding a half-valid module.
 */
#include "study_fixture.h"

#include <diro/platform/crypto.h>

namespace diro::study::testing {

using platform::Json;

std::string recordsFile(const Json& records) {
  return Json{{"schema", kStudyRecordsSchema}, {"records", records}}.dump();
}

Json manifestJson(const std::string& id, StudyModuleType type, const std::string& recordsBytes,
                  std::size_t recordCount) {
  return Json{{"schema", kStudyModuleSchema},
              {"id", id},
              {"title", "Module " + id},
              {"type", std::string(nameOf(type))},
              {"language", "en"},
              {"version", "1"},
              {"license", "Test licence"},
              {"attribution", "Test attribution"},
              {"sourceUrl", "https://study.example.test/" + id},
              {"referenceSystem", "elvar"},
              {"sha256", platform::sha256Hex(recordsBytes)},
              {"recordCount", recordCount}};
}

StudyModule makeModule(const std::string& id, StudyModuleType type, const Json& records,
                       const std::string& referenceSystem, const std::optional<std::string>& asset) {
  // The digest covers these exact bytes, so this one string must serve both the manifest and
  // fromBytes; records dumped with other spacing would fail the integrity check.
  const std::string bytes = recordsFile(records);
  Json manifest = manifestJson(id, type, bytes, records.size());
  manifest["referenceSystem"] = referenceSystem;
  if (asset) manifest["asset"] = *asset;
  return StudyModule::fromBytes(StudyModuleManifest::fromJson(manifest), bytes);
}

Json record(const std::string& id, Json members) {
  Json entry{{"id", id}, {"definition", "Definition of " + id}};
  // Given members overwrite the defaults, so a "definition" passed in replaces the generated one.
  for (auto& [key, value] : members.items()) entry[key] = value;
  return entry;
}

std::shared_ptr<const bible::ElvarBible> tinyBible(const std::vector<TinyBook>& books) {
  std::vector<bible::ElvarBook> built;
  for (const TinyBook& book : books) {
    // Each book has chapter 1 only, so the third text of book 1 becomes 1:1:3.
    bible::ElvarChapter chapter{1, {}};
    std::int64_t verse = 1;
    for (const std::string& text : book.verses) {
      chapter.verses.emplace_back(bible::ElvarReference(book.number, 1, verse++), text);
    }
    built.emplace_back(book.number, book.name, std::vector<bible::ElvarChapter>{std::move(chapter)});
  }
  return std::make_shared<const bible::ElvarBible>(std::move(built));
}

}  // namespace diro::study::testing
