#pragma once

// The chapter index of the second Bible text, made by a small strict reader of JSON text that
// records positions and never builds values: for every book, where each chapter's object lies
// in the text (from its "{" to just past its "}"). Only the root's and the books' members are
// read as keys; a chapter's object is held to its bracket and string structure and decoded
// when it is read. Positions count bytes of the UTF-8 text.
//
// Every refusal is a FormatError with a fixed sentence ("Bible JSON key is duplicated: Ruth").

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace diro::bible {

struct DiroBibleChapterRange {
  std::size_t start = 0;  // at the chapter object's "{"
  std::size_t end = 0;    // just past its "}"
};

// Book name to chapter number (ascending) to the chapter's range.
using DiroBibleChapterIndex = std::map<std::string, std::map<int, DiroBibleChapterRange>>;

// Indexes a whole text: one root object of books, each an object of chapters keyed by a
// decimal number of at least 1, each an object. Whitespace only around the root.
DiroBibleChapterIndex indexBibleChapters(std::string_view text);

}  // namespace diro::bible
