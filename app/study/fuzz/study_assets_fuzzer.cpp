// The files the study asset reader hands over, as the study library uses them: a records file
// decoded under the packaged catalogue's manifest of each kind it ships (a lexicon, a topical
// concordance), then the look-ups the study page makes with what the records themselves hold
// (a word of a gloss, an original word, an alias, a Strong's number, a verse). Every input
// is decoded or refused with a FormatError or an ArgumentError, and no look-up gives more than
// its limit or a record of another module.
#include <diro/bible/elvar_bible.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/study/study_module.h>
#include <diro/study/study_repository.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace diro::study;
using diro::platform::Json;

namespace {

std::shared_ptr<const diro::bible::ElvarBible> oneVerseBible() {
  static const auto bible = [] {
    diro::bible::ElvarChapter chapter{3, {}};
    chapter.verses.emplace_back(diro::bible::ElvarReference(43, 3, 16), "For God so loved the world.");
    std::vector<diro::bible::ElvarBook> books;
    books.emplace_back(43, "John", std::vector<diro::bible::ElvarChapter>{std::move(chapter)});
    return std::make_shared<const diro::bible::ElvarBible>(std::move(books));
  }();
  return bible;
}

std::optional<StudyModule> decoded(std::string_view bytes, StudyModuleType type, std::size_t count) {
  const std::string id = type == StudyModuleType::lexicon ? "greek-lexicon" : "topical-concordance";
  const Json manifest{{"schema", kStudyModuleSchema},
                      {"id", id},
                      {"title", "Packaged"},
                      {"type", std::string(nameOf(type))},
                      {"language", "en"},
                      {"version", "1"},
                      {"license", "Stand-in data"},
                      {"attribution", "Stand-ins"},
                      {"sourceUrl", "https://study.orvonix.example/modules/" + id},
                      {"referenceSystem", "elvar"},
                      {"sha256", diro::platform::sha256Hex(bytes)},
                      {"recordCount", count},
                      {"asset", "assets/bible/study_" + id + ".json"}};
  try {
    return StudyModule::fromBytes(StudyModuleManifest::fromJson(manifest), bytes);
  } catch (const diro::FormatError&) {
  } catch (const diro::ArgumentError&) {
  }
  return std::nullopt;
}

void lookUp(StudyRepository& repository, const StudyModule& module, const std::string& query) {
  const auto lexemes = repository.lexicon(query, module.manifest().id());
  if (lexemes.size() > 30) __builtin_trap();
  for (const StudyLexeme& lexeme : lexemes) {
    if (module.manifest().type() != StudyModuleType::lexicon) __builtin_trap();
    (void)lexeme;
  }
  if (repository.resourceEntries(module, query, std::nullopt).size() > StudyRepository::kEntryLimit) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Json document = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  std::size_t count = 0;
  if (document.is_object() && document.contains("records") && document["records"].is_array()) {
    count = document["records"].size();
  }
  for (StudyModuleType type : {StudyModuleType::lexicon, StudyModuleType::concordance}) {
    std::optional<StudyModule> module = decoded(bytes, type, count);
    if (!module) continue;
    if (module->records().size() != count) __builtin_trap();
    StudyRepository repository(oneVerseBible(), {*module});
    std::size_t asked = 0;
    for (const StudyRecord& record : module->records()) {
      if (++asked > 8) break;
      for (const std::string* query : {&record.id(), &record.original(), &record.transliteration(), &record.gloss()}) {
        lookUp(repository, *module, *query);
      }
      for (const std::string& alias : record.aliases()) lookUp(repository, *module, alias);
    }
    for (const char* query : {"g26", "H0430", "John 3:16", "love"}) lookUp(repository, *module, query);
  }
  return 0;
}
