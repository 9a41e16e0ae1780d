// pdftotext's output as a course reading takes it: the tool's bytes made text, then cut into
// the reader's pages. Whatever the bytes: at least one page, none empty, each one text that the
// toolkit shows whole (GLib's validator over its length: UTF-8 without NUL); without a form
// feed, no page is longer than the page length in UTF-16 code units.
#include <diro/university/zuvo_reading_pages.h>

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::size_t utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    units += g_utf8_get_char(at) >= 0x10000 ? 2 : 1;
  }
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = diro::university::zuvoToolText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) __builtin_trap();
  const std::vector<std::string> pages = diro::university::zuvoPaginate(text);
  if (pages.empty()) __builtin_trap();
  const bool formFeeds = text.find('\f') != std::string::npos;
  for (const std::string& page : pages) {
    if (page.empty()) __builtin_trap();
    if (!g_utf8_validate(page.data(), static_cast<gssize>(page.size()), nullptr)) __builtin_trap();
    if (!formFeeds && utf16Length(page) > static_cast<std::size_t>(diro::university::kZuvoPageLength)) __builtin_trap();
  }
  return 0;
}
