// The public library's replies read by the Codex client: the same bytes answer every fetch (a
// catalogue of restored books or artifacts, a search page, a book), decoded as the HTTPS
// fetcher decodes them. Each read either gives records or fails with a FormatError.
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_records.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace diro::codex;
using diro::platform::Task;

namespace {

template <class T>
std::optional<T> readOrRefuse(Task<T> task) {
  try {
    return diro::platform::runUntilComplete(std::move(task));
  } catch (const diro::FormatError&) {
    return std::nullopt;
  }
}

void touch(const DiroCodexBook& book) {
  for (const DiroCodexChapter& chapter : book.chapters()) {
    for (const DiroCodexBlock& block : chapter.blocks()) (void)block.text();
    (void)conciseCodexTitle(chapter.title());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DiroCodexLibrary library([&bytes](std::string, std::optional<OrderedJson>, std::size_t) -> Task<OrderedJson> {
    // As the HTTPS fetcher decodes a body.
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
      throw diro::FormatError("The public library reply is not valid UTF-8.");
    }
    OrderedJson value = diro::platform::parseOrderedJson(bytes, "The public library reply");
    if (!value.is_object()) throw diro::FormatError("Expected a JSON object.");
    co_return value;
  });
  std::vector<DiroCodexEntry> entries;
  for (auto list : {&DiroCodexLibrary::restored, &DiroCodexLibrary::artifacts}) {
    if (auto found = readOrRefuse((library.*list)())) entries.insert(entries.end(), found->begin(), found->end());
  }
  if (auto page = readOrRefuse(library.search("grace", 0))) {
    if (page->results.size() > 20 || page->nextOffset != static_cast<std::int64_t>(page->results.size())) __builtin_trap();
    entries.insert(entries.end(), page->results.begin(), page->results.end());
  }
  for (const DiroCodexEntry& entry : entries) {
    (void)entry.displayTitle();
    if (auto book = readOrRefuse(library.read(entry))) touch(*book);
  }
  return 0;
}
