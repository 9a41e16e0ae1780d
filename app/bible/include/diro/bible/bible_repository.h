#pragma once

// DiroBibleRepository: the second, plain Bible text ("assets/bible/bibledoc.json"), addressed
// by canonical book names: a root object of the 66 books, each an object of chapters ("1",
// "2", ...), each an object of verses ("1": text).
//
// load() reads the asset once; on a worker it checks the text is UTF-8 and records where each
// chapter's object lies (bible_chapter_index.h), never building a tree of the whole text;
// then it checks that all 66 canonical books are there. Concurrent callers share the one
// load, a failed load is forgotten so the next call reads again. A chapter is decoded when it
// is read, and the four chapters read most recently stay decoded.
//
//   co_await DiroBibleRepository::shared().load();
//   for (const DiroBibleVerse& verse : repository.verses("Psalm", 23)) ...

#include <diro/bible/bible_chapter_index.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <functional>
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

class DiroBibleRepository {
 public:
  // Where the raw text comes from; by default the bundle's "assets/bible/bibledoc.json".
  using TextSource = std::function<platform::Task<std::string>()>;

  DiroBibleRepository() = default;
  explicit DiroBibleRepository(TextSource source) : source_(std::move(source)) {}
  DiroBibleRepository(const DiroBibleRepository&) = delete;
  DiroBibleRepository& operator=(const DiroBibleRepository&) = delete;

  // The one repository of the process.
  static DiroBibleRepository& shared();
  // The 66 canonical book names in canonical order, "Genesis" to "Revelation".
  static const std::vector<std::string>& books();

  // FormatError "Bible integrity check failed: <n> keys, <m> canonical books missing." when
  // the text does not hold exactly the 66 books; the shape's own FormatErrors otherwise;
  // GuardLost when the repository is destroyed before the load ends.
  platform::Task<void> load();
  bool loaded() const { return text_ != nullptr; }

  // The chapter numbers of a book, ascending. StateError "Load the Bible repository before
  // reading it." before a load; FormatError "Bible book is unavailable: <book>".
  const std::vector<int>& chapters(const std::string& book);
  // The verses of a chapter, ascending; empty for a chapter or book the text lacks.
  // StateError before a load; FormatError "Bible chapter is unavailable: <book> <chapter>"
  // when the chapter is not an object of verses, the decoder's FormatError when its text is
  // not JSON (nothing is kept, so the next read decodes again).
  std::vector<DiroBibleVerse> verses(const std::string& book, int chapter);

  // How many chapters have been decoded since the repository was made (cache misses).
  std::size_t decodedChapterCount() const { return decodings_; }

  // The whole text and its index, as the worker hands them back.
  struct Indexed {
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const DiroBibleChapterIndex> index;
  };
  // The loaded text and its index (StateError before a load). Neither ever changes once
  // loaded, so a worker may read every chapter from them with decodeBibleChapter.
  Indexed indexed() const;

 private:
  void requireLoaded() const;

  std::shared_ptr<const std::string> text_;
  std::shared_ptr<const DiroBibleChapterIndex> index_;
  std::size_t decodings_ = 0;
  std::map<std::string, std::vector<int>> chapterLists_;
  // The decoded chapters, least recently read first.
  std::list<std::pair<std::string, std::vector<DiroBibleVerse>>> decoded_;
  platform::SharedPending<Indexed> pending_;
  TextSource source_;
  // A page's own repository may go while its load still runs; the load then ends with
  // GuardLost instead of storing into it.
  platform::Lifetime lifetime_;
};

// The verses of the chapter object that `range` marks in `text`, ascending; the errors of
// DiroBibleRepository::verses. Reads nothing else, so any thread may call it.
std::vector<DiroBibleVerse> decodeBibleChapter(std::string_view text, DiroBibleChapterRange range,
                                               const std::string& book, int chapter);

}  // namespace diro::bible
