#pragma once

// A book for the paged reader: its blocks of text in order (some of them headings) and the
// sections of its table of contents, each starting at a block.

#include <cstddef>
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
  std::size_t firstBlock = 0;
  bool operator==(const ZuvoBookSection&) const = default;
};

struct ZuvoBook {
  // Names the reader's saved place and bookmarks ("zuvo_scroll_" + readingId, ...).
  std::string readingId;
  std::string title;
  std::vector<ZuvoBookBlock> blocks;
  std::vector<ZuvoBookSection> sections;
  bool operator==(const ZuvoBook&) const = default;
};

}  // namespace diro::university
