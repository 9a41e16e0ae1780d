/*
 * Tidies a document's blanks and keeps the results as a linear history. The cleanup trims first,
 * gives nullopt if nothing is left, then joins blanks and last line feeds. The history is a vector
 * with a current index: recording cuts what lies after it, while undo, redo and select only move
 * it.
 */
#include <diro/programs/accent_revisions.h>

#include <diro/platform/text_helpers.h>

namespace diro::programs {
namespace {

// Every run of spaces and tabs as one space.
std::string joinBlanks(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c != ' ' && c != '\t') {
      joined.push_back(c);
      continue;
    }
    joined.push_back(' ');
    while (at + 1 < text.size() && (text[at + 1] == ' ' || text[at + 1] == '\t')) ++at;
  }
  return joined;
}

// Every run of three or more line feeds as two.
std::string joinParagraphBreaks(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '\n') {
      joined.push_back(text[at++]);
      continue;
    }
    std::size_t run = 0;
    while (at < text.size() && text[at] == '\n') {
      ++run;
      ++at;
    }
    // Four feeds become two; one or two stay as they are.
    joined.append(run >= 3 ? 2 : run, '\n');
  }
  return joined;
}

}  // namespace

std::optional<std::string> diroAccentCleanup(std::string_view document) {
  const std::string_view trimmed = platform::diroTrimSpaceAndMark(document);
  if (trimmed.empty()) return std::nullopt;
  return joinParagraphBreaks(joinBlanks(trimmed));
}

const std::string& DiroAccentRevisions::record(std::string text) {
  // With index 0 current out of three, this keeps one and drops two.
  revisions_.resize(static_cast<std::size_t>(current_ + 1));
  revisions_.push_back(std::move(text));
  current_ = static_cast<int>(revisions_.size()) - 1;
  // The reference lasts only until the next record, which may reallocate the vector.
  return revisions_.back();
}

std::optional<std::string> DiroAccentRevisions::undo() {
  // Covers the first revision and an empty history alike.
  if (current_ <= 0) return std::nullopt;
  return revisions_[static_cast<std::size_t>(--current_)];
}

std::optional<std::string> DiroAccentRevisions::redo() {
  if (current_ + 1 >= static_cast<int>(revisions_.size())) return std::nullopt;
  return revisions_[static_cast<std::size_t>(++current_)];
}

std::optional<std::string> DiroAccentRevisions::select(int index) {
  if (index < 0 || index >= static_cast<int>(revisions_.size())) return std::nullopt;
  // Later revisions stay, so redo continues from here.
  current_ = index;
  return revisions_[static_cast<std::size_t>(index)];
}

}  // namespace diro::programs
