#pragma once

// How a book object's chapters are found: declared chapters, chapters derived from "CHAPTER"
// headings in bare pages, consecutive pages grouped by chapter id, or the whole "content".

#include <diro/codex/codex_records.h>

#include <vector>

namespace diro::codex::detail {

std::vector<DiroCodexChapter> chapters(const OrderedJson& book);
// Empty when fewer than two distinct heading labels are found.
std::vector<DiroCodexChapter> chaptersFromPageHeadings(const std::vector<OrderedJson>& pages);

}  // namespace diro::codex::detail
