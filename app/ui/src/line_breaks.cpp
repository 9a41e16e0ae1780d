#include <diro/ui/line_breaks.h>

#include <pango/pango.h>

#include <vector>

namespace diro::ui {
namespace {

constexpr std::string_view kZeroWidthSpace = "\u200B";

}  // namespace

std::string withLineBreaks(std::string_view text) {
  // A run longer than the limit takes more bytes than that.
  if (text.size() <= static_cast<std::size_t>(kLongestUnbrokenRun) || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string(text);
  }
  const glong characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
  std::vector<PangoLogAttr> attributes(static_cast<std::size_t>(characters) + 1);
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), attributes.data(),
                      static_cast<int>(attributes.size()));

  std::string result;
  bool changed = false;
  // The byte offsets of the cluster starts of the run so far (the run begins at the first).
  std::vector<std::size_t> clusters;
  std::size_t copied = 0;
  auto endRun = [&](std::size_t end) {
    if (clusters.size() > static_cast<std::size_t>(kLongestUnbrokenRun)) {
      if (!changed) result.reserve(text.size() + text.size() / 8);
      changed = true;
      result.append(text.substr(copied, clusters.front() - copied));
      for (std::size_t i = 0; i < clusters.size(); ++i) {
        const std::size_t from = clusters[i];
        const std::size_t to = i + 1 < clusters.size() ? clusters[i + 1] : end;
        if (i > 0 && i % kUnbrokenRunPiece == 0) result.append(kZeroWidthSpace);
        result.append(text.substr(from, to - from));
      }
      copied = end;
    }
    clusters.clear();
  };
  const char* start = text.data();
  const char* at = start;
  for (glong i = 0; i < characters; ++i, at = g_utf8_next_char(at)) {
    const PangoLogAttr& here = attributes[static_cast<std::size_t>(i)];
    const std::size_t offset = static_cast<std::size_t>(at - start);
    if (here.is_line_break || here.is_mandatory_break || here.is_white) endRun(offset);
    // White space ends a run and belongs to none; a run starts at the next character.
    if (here.is_white) continue;
    if (clusters.empty() || here.is_cursor_position) clusters.push_back(offset);
  }
  endRun(text.size());
  if (!changed) return std::string(text);
  result.append(text.substr(copied));
  return result;
}

}  // namespace diro::ui
