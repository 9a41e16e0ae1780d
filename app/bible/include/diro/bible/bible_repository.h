#pragma once

// DiroBibleRepository: the second, plain Bible text ("assets/bible/bibledoc.json"), addressed
// by canonical book names: a root object of the 66 books, each an object of chapters ("1",
// "2", ...), each an object of verses ("1": text).
//
// load() reads the asset once and indexes it on a worker; concurrent callers share the one
// load, a failed load is forgotten so the next call reads again. The index keeps each
// chapter's text undecoded; a chapter is decoded when it is read, and the four chapters read
// most recently stay decoded.
//
//   co_await DiroBibleRepository::shared().load();
//   for (const DiroBibleVerse& verse : repository.verses("Psalm", 23)) ...

#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <list>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::bible {

struct DiroBibleVerse {
  int number = 0;
  std::string text;  // empty when the stored value is null

  bool operator==(const DiroBibleVerse&) const = default;
};

// The book index of a decoded text: book name to chapter number to the chapter's JSON text.
using DiroBibleChapterIndex = std::map<std::string, std::map<int, std::string>>;

class DiroBibleRepository {
 public:
  DiroBibleRepository() = default;
  DiroBibleRepository(const DiroBibleRepository&) = delete;
  DiroBibleRepository& operator=(const DiroBibleRepository&) = delete;

  // The one repository of the process.
  static DiroBibleRepository& shared();
  // The 66 canonical book names in canonical order, "Genesis" to "Revelation".
  static const std::vector<std::string>& books();

  // FormatError "Bible integrity check failed: <n> keys, <m> canonical books missing." when
  // the text does not hold exactly the 66 books; the shape's own FormatErrors otherwise.
  platform::Task<void> load();
  bool loaded() const { return index_ != nullptr; }

  // The chapter numbers of a book, ascending. StateError "Load the Bible repository before
  // reading it." before a load; FormatError "Bible book is unavailable: <book>".
  const std::vector<int>& chapters(const std::string& book);
  // The verses of a chapter, ascending; empty for a chapter or book the text lacks.
  // StateError before a load; FormatError "Bible chapter is unavailable: <book> <chapter>"
  // when the chapter is not an object of verses.
  std::vector<DiroBibleVerse> verses(const std::string& book, int chapter);

  // Indexes a whole text as load() does (the integrity check included).
  static DiroBibleChapterIndex indexText(std::string_view text);

 private:
  void requireLoaded() const;

  std::shared_ptr<const DiroBibleChapterIndex> index_;
  std::map<std::string, std::vector<int>> chapterLists_;
  // The decoded chapters, least recently read first.
  std::list<std::pair<std::string, std::vector<DiroBibleVerse>>> decoded_;
  platform::SharedPending<std::shared_ptr<const DiroBibleChapterIndex>> pending_;
};

}  // namespace diro::bible
