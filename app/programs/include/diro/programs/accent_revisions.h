#pragma once

// The Accénts workspace's one working operation, free of the toolkit: the local cleanup of a
// document's spacing and paragraphs, and the numbered revisions it records with undo, redo and
// a jump to any of them. Nothing here is stored; a page keeps its revisions for its own life.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::programs {

// `document` without white space at either end, then every run of spaces and tabs made one
// space, then every run of three or more line feeds made two (carriage returns and other white
// space stay). Nothing when no text is left once trimmed. The runs are joined in this order, so
// line feeds with a line of spaces between them stay two line feeds with one space between.
std::optional<std::string> diroAccentCleanup(std::string_view document);

// The revisions of one document: an ordered list that only a new revision grows and only a
// revision recorded after stepping back shortens, with one of them current (none before the
// first). The document before the first cleanup is never recorded.
class DiroAccentRevisions {
 public:
  // Drops the revisions after the current one, appends `text` (also when it equals the
  // current one) and makes it current.
  const std::string& record(std::string text);
  // The revision before the current one, made current; nothing at the first (or without any).
  std::optional<std::string> undo();
  // The revision after the current one, made current; nothing at the last.
  std::optional<std::string> redo();
  // Makes revision `index` (from 0) current and gives its text; nothing for an index outside
  // the list.
  std::optional<std::string> select(int index);

  const std::vector<std::string>& all() const { return revisions_; }
  // -1 while there is no revision.
  int current() const { return current_; }

 private:
  std::vector<std::string> revisions_;
  int current_ = -1;
};

}  // namespace diro::programs
