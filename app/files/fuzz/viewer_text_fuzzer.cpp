// The file viewer's text as it reaches the reader: a file's bytes as the text loader decodes
// them, and pdftotext's output as the PDF loader takes it. Whatever the bytes, the text is one
// that the toolkit's text view takes whole (GLib's validator over its length: UTF-8 without
// NUL), no longer than three bytes per byte read, and text that was already such is unchanged.
#include <diro/files/file_system.h>
#include <diro/files/file_system_error.h>
#include <diro/files/pdf_text_file.h>

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void requireShowable(std::string_view read, const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) __builtin_trap();
  if (text.size() > 3 * read.size()) __builtin_trap();
  if (g_utf8_validate(read.data(), static_cast<gssize>(read.size()), nullptr) && text != read) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  requireShowable(bytes, diro::files::diroReaderText(diro::files::diroLenientUtf8(bytes)));
  try {
    requireShowable(bytes, diro::files::diroReaderText(diro::files::diroPdfTextFromOutput(bytes)));
  } catch (const diro::files::DiroFileSystemError&) {
    if (size <= diro::files::kDiroPdfTextLimit / 3) __builtin_trap();
  }
  return 0;
}
