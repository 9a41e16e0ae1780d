/*
 * Builds a book from its JSON object through the shared detail readers, with "Untitled" as the
 * fallback title and the chapter rules left to detail::chapters.
 */
#include <diro/codex/codex_records.h>

#include "codex_chapters.h"
#include "codex_json_readers.h"

namespace diro::codex {

DiroCodexBook DiroCodexBook::fromJson(const OrderedJson& object) {
  DiroCodexBook book;
  book.id_ = detail::stringOr(detail::member(object, "id"));
  book.title_ = detail::stringOr(detail::member(object, "title"), "Untitled");
  book.authors_ = detail::authors(object);
  book.chapters_ = detail::chapters(object);
  return book;
}

}  // namespace diro::codex
