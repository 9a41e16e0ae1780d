// A painting as the slot store reads it back from the preferences file: any text either
// decodes into a document that writes back to the same document, or is refused with the
// decoder's FormatError; nothing crashes.
#include <diro/paint/paint_document.h>
#include <diro/platform/errors.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace diro::paint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DiroPaintDocument document;
  try {
    document = decodePaintDocument(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const diro::FormatError&) {
    return 0;
  }
  // What is kept is what the next load reads: a second round must not change it.
  if (decodePaintDocument(encodePaintDocument(document)) != document) __builtin_trap();
  return 0;
}
