#pragma once

// StudyRepository: the one shared store of study data in the application. It holds the
// Elvar Bible and the study modules resident in memory (the packaged ones, pinned, and those
// downloaded through the study library, at most six in all) and answers the study look-ups:
// verse search, the exact-word concordance over the whole Bible, lexicon look-up by word or
// Strong's number, a module's records for a verse or a query, and the alignment of a module's
// verse numbering with the Elvar numbering.
//
//   std::shared_ptr<StudyRepository> repository = co_await StudyRepository::load();
//   StudyConcordance lord = co_await repository->concordance("Lord");
//
// Main loop only; decoding, the verse search and the concordance index run on workers.

#include <diro/bible/elvar_bible.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/study/study_module.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace diro::study {

inline constexpr const char* kStudyCatalogAsset = "assets/bible/study_catalog.json";

struct StudyConcordance {
  // How many verses contain the word.
  std::int64_t total = 0;
  // At most the limit asked for, in Bible order.
  std::vector<bible::ElvarVerse> verses;
};

struct StudyLexeme {
  StudyRecord record;
};

// A piece of a text: a study word or the run between two words.
struct StudySegment {
  std::string text;
  bool isWord = false;
};

// Hashes texts and views alike, so the index is searched without making strings.
struct StudyWordHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view word) const noexcept { return std::hash<std::string_view>{}(word); }
};

// Word -> indexes into ElvarBible::verses(), in Bible order, each verse once.
using StudyConcordanceIndex =
    std::unordered_map<std::string, std::vector<std::uint32_t>, StudyWordHash, std::equal_to<>>;

class StudyRepository : public std::enable_shared_from_this<StudyRepository> {
 public:
  static constexpr std::size_t kResidentLimit = 6;
  static constexpr std::size_t kEntryLimit = 30;

  // Where a load reads from; production reads the Elvar edition, the packaged catalogue from
  // the asset bundle and the records files through the study asset reader.
  struct Sources {
    std::function<platform::Task<std::shared_ptr<const bible::ElvarBible>>()> bible;
    std::function<platform::Task<std::string>(std::string)> readCatalog;
    std::function<platform::Task<std::string>(std::string)> readAsset;
    static Sources production();
  };

  // One shared load: callers arriving while it runs await it; a success is kept for good, a
  // failure reaches its callers and the next call starts again from the Bible.
  class Loader {
   public:
    explicit Loader(Sources sources) : sources_(std::move(sources)) {}
    platform::Task<std::shared_ptr<StudyRepository>> load();

   private:
    platform::Task<std::shared_ptr<StudyRepository>> loadOnce();

    Sources sources_;
    platform::SharedPending<std::shared_ptr<StudyRepository>> pending_;
    std::shared_ptr<StudyRepository> loaded_;
  };

  // The application's repository (Loader over Sources::production()). A catalogue that is not
  // an object of schema "tamblo.dizododav.catalog.v1" with a "modules" array fails with
  // FormatError "Divizivir library catalog is invalid."; an element that is not an object
  // with TypeError-like FormatError, one without "asset" with StateError; manifests, records
  // and the asset reader fail with their own errors.
  static platform::Task<std::shared_ptr<StudyRepository>> load();

  // ArgumentError "Resident resource limit must retain bundled resources." when more than six
  // of the modules are packaged (manifest with an asset).
  StudyRepository(std::shared_ptr<const bible::ElvarBible> bible, std::vector<StudyModule> modules);

  const bible::ElvarBible& bible() const { return *bible_; }
  const std::shared_ptr<const bible::ElvarBible>& sharedBible() const { return bible_; }
  // The resident modules: packaged ones in catalogue order first, later ones as added.
  std::vector<StudyModule> modules() const { return modules_; }
  // Least recently used first.
  const std::vector<std::string>& useOrder() const { return useOrder_; }

  // The resident module with that id, marked used; nothing (and no change) when absent.
  std::optional<StudyModule> selectModule(const std::string& id);
  // Makes a module resident, in place of a resident one with its id, marks it used and
  // evicts the least recently used unpinned modules beyond six.
  void add(StudyModule module);

  // At most `limit` verses of the Bible's search; nothing for a blank query or one longer
  // than 500 UTF-16 units.
  platform::Task<std::vector<bible::ElvarVerse>> search(std::string query, std::int64_t limit);
  // The verses holding the exact word (trimmed, lower-cased). The index is built on a worker
  // on first use and kept; a failed build is retried by the next call.
  platform::Task<StudyConcordance> concordance(std::string word, std::int64_t limit = 40);
  // Lexicon records of the resident lexicon `moduleId` matching a word or a Strong's number
  // (g25, G0025, h430), at most `limit`, in record order.
  std::vector<StudyLexeme> lexicon(std::string_view query, const std::string& moduleId,
                                   std::int64_t limit = 30) const;

  // At most 30 records of the module for the verse or the query.
  std::vector<StudyRecord> resourceEntries(const StudyModule& module, std::string_view query,
                                           const std::optional<bible::ElvarReference>& reference) const;
  // The verse key the module's records use for this look-up, by its reference system.
  std::optional<std::string> sourceReferenceFor(const StudyModule& module, std::string_view query,
                                                const std::optional<bible::ElvarReference>& reference) const;
  // The verse key written in the query ("1:1:1", "First Kings 2:3"), or nothing.
  std::optional<std::string> explicitSourceReference(std::string_view query) const;
  // The line shown above a module's entries about its verse numbering, or nothing.
  std::optional<std::string> resourceReferenceNotice(const StudyModule& module, std::string_view query,
                                                     const std::optional<bible::ElvarReference>& reference) const;

  // Words and the runs between them, alternating; joined they give the text back.
  static std::vector<StudySegment> segments(std::string_view text);
  // The concordance index of a Bible's verses (what the worker builds).
  static StudyConcordanceIndex buildConcordanceIndex(const std::vector<std::string>& verseTexts);

 private:
  void touch(const std::string& id);
  void evict();
  platform::Task<std::shared_ptr<const StudyConcordanceIndex>> concordanceIndex();

  std::shared_ptr<const bible::ElvarBible> bible_;
  std::vector<StudyModule> modules_;
  std::set<std::string> pinned_;
  std::vector<std::string> useOrder_;
  platform::SharedPending<std::shared_ptr<const StudyConcordanceIndex>> pendingIndex_;
  std::shared_ptr<const StudyConcordanceIndex> index_;
};

}  // namespace diro::study
