// The Elvar edition and the texts read against it. Any bytes: decoded as an edition under their
// own digest (as a sealed asset would be), trimmed and lower-cased as the model's text helpers
// do, read as a verse key, and typed as a reference or a search into a small Bible. Each
// either answers or refuses with its FormatError or ArgumentError; nothing crashes.
#include <diro/bible/elvar_bible.h>
#include <diro/bible/elvar_text.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

using namespace diro::bible;

namespace {

std::shared_ptr<const ElvarBible> smallBible() {
  std::vector<ElvarBook> books;
  // Numbered in order from 1, as every edition is.
  const char* names[] = {"Genesis", "Psalms", "Song of Songs", "John", "1 John"};
  std::int64_t number = 0;
  for (const char* name : names) {
    ++number;
    std::vector<ElvarChapter> chapters;
    for (std::int64_t chapter = 1; chapter <= 3; ++chapter) {
      std::vector<ElvarVerse> verses;
      for (std::int64_t verse = 1; verse <= 16; ++verse) {
        verses.emplace_back(ElvarReference(number, chapter, verse),
                            std::string(name) + " speaks of light, Ärger and ǅ in verse " + std::to_string(verse));
      }
      chapters.push_back(ElvarChapter{chapter, std::move(verses)});
    }
    books.emplace_back(number, name, std::move(chapters));
  }
  return std::make_shared<const ElvarBible>(std::move(books));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::shared_ptr<const ElvarBible> bible = smallBible();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)detail::decodeElvar(text, diro::platform::sha256Hex(text));
  } catch (const diro::FormatError&) {
  }
  const std::string_view trimmed = detail::trimWhitespace(text);
  if (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size()) __builtin_trap();
  (void)detail::lowerCase(text);
  (void)detail::bookAlias(text);
  try {
    (void)ElvarReference::fromKey(text);
  } catch (const diro::FormatError&) {
  } catch (const diro::ArgumentError&) {
  }
  if (const auto reference = bible->resolveReference(text)) {
    if (!bible->contains(*reference)) __builtin_trap();
    (void)bible->label(*reference);
  }
  for (const ElvarVerse& verse : bible->search(text)) {
    if (!bible->contains(verse.reference())) __builtin_trap();
  }
  return 0;
}
