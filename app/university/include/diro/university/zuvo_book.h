#pragma once

// A book for the book reader: a flat list of text blocks (some of them headings) and a table of
// contents whose sections start at blocks. The university's books ship as JSON assets, one per
// edition ("assets/zuvo_books/<edition>.json"); the news reader builds its own from an article.
//
//   ZuvoBook book = ZuvoBook::fromJson(parseJsonObject(asset));

#include <diro/platform/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace diro::university {

struct ZuvoBookBlock {
  std::string text;
  bool heading = false;
  bool operator==(const ZuvoBookBlock&) const = default;
};

struct ZuvoBookSection {
  std::string title;
  // The index of the block where the section starts.
  std::int64_t block = 0;
  bool operator==(const ZuvoBookSection&) const = default;
};

struct ZuvoBook {
  // Names the reader's saved place and bookmarks ("zuvo_scroll_" + readingId, ...).
  std::string readingId;
  std::string title;
  std::vector<ZuvoBookBlock> blocks;
  std::vector<ZuvoBookSection> sections;
  bool operator==(const ZuvoBook&) const = default;

  // FormatError "Invalid book edition" (a version other than 1, a reading id or title that is
  // not text, "blocks" or "sections" not a list of objects), "Empty book block" (a block whose
  // text is missing or blank), "Empty book" (no blocks) or "Invalid contents target" (a section
  // without a text title or an integer block inside the book).
  static ZuvoBook fromJson(const platform::Json& object);
};

}  // namespace diro::university
