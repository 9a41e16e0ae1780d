/*
 * Derives a book's chapters from whichever form its JSON offers. chapters prefers a declared list,
 * then headings found in the page texts, then pages grouped by chapter id, and last a single
 * content string. The heading route is skipped once a page carries a usable chapter id, and it
 * returns nothing when the headings are too few, which hands the pages on to the grouping.
 */
#include "codex_chapters.h"

#include "codex_json_readers.h"
#include "codex_text.h"

#include <glib.h>

#include <algorithm>
#include <set>

namespace diro::codex::detail {

namespace {

// Copies the page, so its other members travel with the block; a null text leaves the page's own
// text in place.
OrderedJson pageBlock(const OrderedJson& page, const std::string* text = nullptr) {
  OrderedJson block = page;
  block["type"] = "page";
  if (text) block["text"] = *text;
  return block;
}

OrderedJson chapterObject(std::string id, std::string title, OrderedJson blocks) {
  OrderedJson chapter = OrderedJson::object();
  chapter["id"] = std::move(id);
  chapter["title"] = std::move(title);
  chapter["blocks"] = std::move(blocks);
  return chapter;
}

// "front-matter" -> "Front Matter", "page-12" -> "Page 12", "chapter-iv" -> "Chapter Iv".
std::string titleFromId(const std::string& id) {
  if (id == "front-matter") return "Front Matter";
  std::string title;
  std::size_t start = 0;
  while (true) {
    std::size_t dash = id.find('-', start);
    if (start > 0) title += ' ';
    title += firstUpper(id.substr(start, dash == std::string::npos ? dash : dash - start));
    if (dash == std::string::npos) return title;
    start = dash + 1;
  }
}

// The first non-null of the page's "number", its "pageNumber" and `fallback`, as text.
std::string pageNumberText(const OrderedJson& page, std::size_t fallback) {
  for (const char* key : {"number", "pageNumber"}) {
    const OrderedJson& value = member(page, key);
    if (!value.is_null()) return textForm(value);
  }
  return std::to_string(fallback);
}

// Pages with the same string chapterId share a key. Others get "page-" and their own number, which
// normally makes each a chapter of its own.
std::string pageKey(const OrderedJson& page, std::size_t position) {
  const OrderedJson& chapterId = member(page, "chapterId");
  if (chapterId.is_string()) return chapterId.get<std::string>();
  return "page-" + pageNumberText(page, position);
}

// Stricter than pageKey: a blank id still groups pages there, but here it does not stop the search
// for headings.
bool hasChapterId(const OrderedJson& page) {
  const OrderedJson& chapterId = member(page, "chapterId");
  return chapterId.is_string() && !trimmed(chapterId.get<std::string>()).empty();
}

// Joins neighbours only, to keep the reading order: pages with ids a, a, b, a give three chapters,
// the last with id a again.
std::vector<DiroCodexChapter> groupedPages(const std::vector<OrderedJson>& pages) {
  std::vector<DiroCodexChapter> chapters;
  std::size_t index = 0;
  while (index < pages.size()) {
    const OrderedJson& first = pages[index];
    const std::string key = pageKey(first, index + 1);
    OrderedJson blocks = OrderedJson::array();
    std::size_t next = index;
    // The first page matches its own key, so next moves at least one step and the outer loop ends.
    while (next < pages.size() && pageKey(pages[next], next + 1) == key) {
      blocks.push_back(pageBlock(pages[next]));
      ++next;
    }
    const OrderedJson& chapterId = member(first, "chapterId");
    // The fallback number counts chapters, not pages. After two pages with id "a", an unnumbered
    // third page has the key "page-3" but gets the id "page-2", and without titles of its own the
    // title "Page 2".
    std::string id = chapterId.is_string() ? chapterId.get<std::string>()
                                           : "page-" + pageNumberText(first, chapters.size() + 1);
    std::string title = stringOr(member(first, "chapterTitle"), stringOr(member(first, "title")));
    if (title.empty()) title = titleFromId(id);
    chapters.push_back(
        DiroCodexChapter::fromJson(chapterObject(std::move(id), std::move(title), std::move(blocks))));
    index = next;
  }
  return chapters;
}

}  // namespace

std::vector<DiroCodexChapter> chaptersFromPageHeadings(const std::vector<OrderedJson>& pages) {
  std::vector<std::optional<ChapterHeadingLine>> headings(pages.size());
  std::set<std::string> labels;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string text = stringOr(member(pages[i], "text"));
    // A limit of two is enough to tell a single heading from several. Pages with several, or with
    // a contents line, are likely to list chapters rather than start one, so they supply no
    // heading.
    std::vector<ChapterHeadingLine> lines = chapterHeadingLines(text, 2);
    if (lines.size() != 1 || hasContentsLine(text)) continue;
    headings[i] = std::move(lines[0]);
    labels.insert(upperCased(headings[i]->label));
  }
  // One label alone may be a header repeated on each page and does not divide the book. Labels are
  // compared in upper case, so "Chapter 1" and "CHAPTER 1" count once.
  if (labels.size() < 2) return {};

  struct Current {
    std::string id;
    std::string title;
    OrderedJson blocks = OrderedJson::array();
  };
  // Collects the text before the first heading; finish drops it if there is none.
  Current current{"front-matter", "Front Matter"};
  std::vector<DiroCodexChapter> result;
  auto append = [&current](const OrderedJson& page, const std::string& piece) {
    if (!piece.empty()) current.blocks.push_back(pageBlock(page, &piece));
  };
  // Moves the blocks out, so current has to be replaced before more is appended.
  auto finish = [&current, &result] {
    if (current.blocks.empty()) return;
    result.push_back(DiroCodexChapter::fromJson(
        chapterObject(current.id, current.title, std::move(current.blocks))));
  };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::string text = stringOr(member(pages[i], "text"));
    if (headings[i]) {
      std::string id = collapsedWhitespace(lowerCased(headings[i]->label), "-");
      // A heading that repeats the current chapter's label, as on a following page, starts nothing
      // new and the page's text stays whole.
      if (id != current.id) {
        // The order matters: text before the heading still belongs to the old chapter, which must
        // be finished before current is replaced. For "end of one\nChapter 2" with the heading at
        // 11, the first 11 bytes go to the old chapter and the rest opens the new one.
        append(pages[i], text.substr(0, headings[i]->start));
        finish();
        current = Current{std::move(id), conciseCodexTitle(trimmed(headings[i]->whole))};
        text = text.substr(headings[i]->start);
      }
    }
    append(pages[i], text);
  }
  finish();
  return result;
}

std::vector<DiroCodexChapter> chapters(const OrderedJson& book) {
  std::vector<DiroCodexChapter> found;
  std::vector<OrderedJson> declared = maps(member(book, "chapters"));
  if (!declared.empty()) {
    for (std::size_t i = 0; i < declared.size(); ++i) {
      found.push_back(DiroCodexChapter::fromJson(declared[i], "chapter-" + std::to_string(i + 1)));
    }
    return found;
  }
  std::vector<OrderedJson> pages = maps(member(book, "pages"));
  if (std::none_of(pages.begin(), pages.end(), hasChapterId)) {
    found = chaptersFromPageHeadings(pages);
    if (!found.empty()) return found;
  }
  found = groupedPages(pages);
  const OrderedJson& content = member(book, "content");
  // Reached with no chapters when the book has no pages. If content is not a string either, the
  // result stays empty.
  if (found.empty() && content.is_string()) {
    OrderedJson paragraph = OrderedJson::object();
    paragraph["type"] = "paragraph";
    paragraph["text"] = content;
    OrderedJson blocks = OrderedJson::array();
    blocks.push_back(std::move(paragraph));
    found.push_back(DiroCodexChapter::fromJson(
        chapterObject("content", stringOr(member(book, "title"), "Book"), std::move(blocks))));
  }
  return found;
}

}  // namespace diro::codex::detail
