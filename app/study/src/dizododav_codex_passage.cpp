#include <diro/study/dizododav_codex_passage.h>

#include <diro/study/study_text.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <string_view>

namespace diro::study {
namespace {

using accounts::OstrelConquerorPassage;

// How many words before the keyword a window may reach back, and how many it holds at most.
constexpr std::size_t kLookBack = 75;
constexpr std::int64_t kWindowLimit = 200;
// Shorter paragraphs (captions, running heads, page numbers) are never cited.
constexpr std::size_t kUsableWords = 5;

bool isHeading(const std::string& type) {
  static const std::set<std::string, std::less<>> headings = {
      "heading",         "title",         "subtitle",        "chapter-title", "chapter_title",
      "chapter-heading", "chapter_heading", "section-heading", "section_heading", "h1",
      "h2",              "h3",            "h4",              "h5",            "h6"};
  return headings.contains(lowered(type));
}

// Scanned front matter of digitised books, which teaches nothing.
bool isFrontMatter(std::string_view paragraph) {
  std::string_view head = paragraph.substr(0, 64);
  // Lower-case whole code points only: drop a sequence cut at the end.
  while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0) == 0x80) head.remove_suffix(1);
  if (!head.empty() && static_cast<unsigned char>(head.back()) >= 0xC0) head.remove_suffix(1);
  const std::string lower = lowered(head);
  return lower.starts_with("digitized by") || lower.starts_with("catalog record:");
}

// A line feed, then white space holding another line feed.
bool blankLineAt(std::string_view text, std::size_t at) {
  if (text[at] != '\n') return false;
  const std::size_t run = whiteSpaceEnd(text, at + 1);
  return std::memchr(text.data() + at + 1, '\n', run - at - 1) != nullptr;
}

struct Paragraph {
  std::size_t start = 0;
  // Before the blank line that ends it (or the end of the text): trailing punctuation included.
  std::size_t end = 0;
  std::size_t wordCount = 0;
  // The index of its last word.
  std::size_t lastWord = 0;
  bool usable = false;
};

// From a non-space character up to a blank line or the end of the text.
std::vector<Paragraph> paragraphsOf(std::string_view text) {
  std::vector<Paragraph> found;
  std::size_t at = whiteSpaceEnd(text, 0);
  while (at < text.size()) {
    // Bytes inside a multi-byte character are never a line feed, so stepping by bytes is safe.
    std::size_t end = at + 1;
    while (end < text.size() && !blankLineAt(text, end)) ++end;
    found.push_back({.start = at, .end = end});
    at = whiteSpaceEnd(text, end);
  }
  return found;
}

// For each word, the index of the usable paragraph that holds its start, or none.
std::vector<std::optional<std::size_t>> usableParagraphOfWords(std::string_view text,
                                                               const std::vector<WordSpan>& words,
                                                               std::vector<Paragraph>& paragraphs) {
  std::vector<std::optional<std::size_t>> owner(words.size());
  std::size_t p = 0;
  for (std::size_t m = 0; m < words.size(); ++m) {
    while (p < paragraphs.size() && paragraphs[p].end <= words[m].start) ++p;
    if (p == paragraphs.size() || paragraphs[p].start > words[m].start) continue;
    owner[m] = p;
    ++paragraphs[p].wordCount;
    paragraphs[p].lastWord = m;
  }
  for (Paragraph& paragraph : paragraphs) {
    paragraph.usable = paragraph.wordCount >= kUsableWords &&
                       !isFrontMatter(text.substr(paragraph.start, paragraph.end - paragraph.start));
  }
  for (auto& index : owner) {
    if (index && !paragraphs[*index].usable) index.reset();
  }
  return owner;
}

struct Window {
  std::size_t paragraph = 0;
  std::size_t firstByte = 0;
  std::size_t endByte = 0;
  // In words of the block.
  std::int64_t start = 0;
  std::int64_t length = 0;
  std::string matchedTerm;
};

// The window of a block around its first keyword in a usable paragraph; none in a heading.
std::optional<Window> windowOf(std::string_view text, const std::vector<WordSpan>& words, bool heading,
                               const std::vector<std::string>& keywords) {
  std::vector<Paragraph> paragraphs = paragraphsOf(text);
  const std::vector<std::optional<std::size_t>> owner = usableParagraphOfWords(text, words, paragraphs);
  std::deque<std::size_t> recent;
  std::optional<Window> window;
  for (std::size_t m = 0; m < words.size(); ++m) {
    const std::optional<std::size_t> paragraph = owner[m];
    if (!paragraph) recent.clear();
    if (!window && !heading && paragraph) {
      std::string word = lowered(words[m].in(text));
      if (std::find(keywords.begin(), keywords.end(), word) != keywords.end()) {
        const std::size_t paragraphStart = paragraphs[*paragraph].start;
        while (!recent.empty() && words[recent.front()].start < paragraphStart) recent.pop_front();
        window = Window{.paragraph = *paragraph,
                        .firstByte = recent.empty() ? words[m].start : words[recent.front()].start,
                        .start = static_cast<std::int64_t>(m) - static_cast<std::int64_t>(recent.size()),
                        .length = static_cast<std::int64_t>(recent.size()),
                        .matchedTerm = std::move(word)};
      }
    }
    if (window) {
      // Nothing after the window's paragraph can change it.
      if (paragraph != window->paragraph) break;
      if (window->length < kWindowLimit) {
        ++window->length;
        window->endByte = words[m].end;
        if (window->length < kWindowLimit && m == paragraphs[*paragraph].lastWord) {
          window->endByte = paragraphs[*paragraph].end;
        }
      }
    }
    if (recent.size() == kLookBack) recent.pop_front();
    recent.push_back(m);
  }
  return window;
}

// The block's page: its number, else its "pageNumber" member as written; none when neither.
std::optional<std::string> pageOf(const codex::DiroCodexBlock& block) {
  if (block.number()) return std::to_string(*block.number());
  const platform::OrderedJson& source = block.source();
  const auto found = source.is_object() ? source.find("pageNumber") : source.end();
  if (found == source.end() || found->is_null()) return std::nullopt;
  return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

std::optional<OstrelConquerorPassage> dizododavCodexPassage(const std::string& entryId,
                                                            const codex::DiroCodexBook& book,
                                                            const std::vector<std::string>& keywords) {
  if (book.id() != entryId) throw FormatError("Published Codex book identity mismatch.");
  std::int64_t before = 0;
  for (const codex::DiroCodexChapter& chapter : book.chapters()) {
    std::size_t blockNumber = 0;
    for (const codex::DiroCodexBlock& block : chapter.blocks()) {
      ++blockNumber;
      const std::string& text = block.text();
      const std::vector<WordSpan> words = unicodeStudyWords(text);
      const std::optional<Window> window = windowOf(text, words, isHeading(block.type()), keywords);
      if (!window) {
        before += static_cast<std::int64_t>(words.size());
        continue;
      }
      const std::optional<std::string> page = pageOf(block);
      const bool wholeBlock = window->start == 0 && window->length == static_cast<std::int64_t>(words.size());
      OstrelConquerorPassage::Fields fields;
      fields.bookId = entryId;
      fields.title = book.title();
      fields.source = "Codex: " + entryId + "; chapter " + chapter.title() + " (" + chapter.id() + "); " +
                      (page ? "page " + *page + "; " : std::string()) + "block " + std::to_string(blockNumber);
      fields.matchedTerm = window->matchedTerm;
      fields.wordStart = before + window->start;
      fields.wordEnd = before + window->start + window->length;
      fields.text = wholeBlock ? text : text.substr(window->firstByte, window->endByte - window->firstByte);
      return OstrelConquerorPassage(std::move(fields));
    }
  }
  return std::nullopt;
}

}  // namespace diro::study
