// Paginating a chapter of about 400 reader pages (a phone's text box, 328 x 560 logical pixels)
// with codexReadingPages, and the yardstick: one Pango layout of the whole chapter's text at the
// same width. Both measure with the packaged Noto Serif so the figures do not depend on the
// machine's fonts.

#include <diro/codex/codex_reading_pages.h>

#include <benchmark/benchmark.h>

namespace {

using diro::codex::DiroCodexBlock;
using diro::codex::DiroCodexTypesetter;

constexpr double kWidth = 328;
constexpr double kHeight = 560;

const DiroCodexTypesetter& typesetter() {
  static const auto noto =
      DiroCodexTypesetter::withOnlyFont("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
  return *noto;
}

// Paragraphs of 40 to 160 words, with a heading every 25 paragraphs.
const std::vector<DiroCodexBlock>& chapter() {
  static const std::vector<DiroCodexBlock> blocks = [] {
    static const char* words[] = {"and", "the", "light", "shone", "upon", "waters", "of",
                                  "morning", "grace", "remained", "with", "them", "through",
                                  "every", "season", "unto", "generations"};
    std::vector<DiroCodexBlock> made;
    unsigned seed = 7;
    for (int paragraph = 0; paragraph < 260; ++paragraph) {
      if (paragraph % 25 == 0) {
        made.push_back(DiroCodexBlock::fromJson(
            {{"type", "heading"}, {"text", "Part " + std::to_string(paragraph / 25 + 1)}}));
      }
      std::string text;
      const int count = 40 + static_cast<int>((seed = seed * 1103515245 + 12345) % 121);
      for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245 + 12345;
        text += (i ? " " : "") + std::string(words[(seed >> 16) % 17]);
      }
      made.push_back(DiroCodexBlock::fromJson({{"type", "paragraph"}, {"text", text + "."}}));
    }
    return made;
  }();
  return blocks;
}

void BM_PaginateChapter(benchmark::State& state) {
  std::size_t pages = 0;
  for (auto _ : state) {
    auto cut = diro::codex::codexReadingPages(chapter(), 0xff000000, [](double size) { return size; },
                                              kHeight, kWidth, typesetter());
    pages = cut.size();
    benchmark::DoNotOptimize(cut);
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PaginateChapter)->Unit(benchmark::kMillisecond);

void BM_OneLayoutOfTheWholeChapter(benchmark::State& state) {
  std::string text;
  for (const DiroCodexBlock& block : chapter()) text += diro::codex::codexBlockText(block) + "\n";
  diro::codex::DiroCodexLayoutRequest request;
  request.text = text;
  request.maxLines = 1 << 30;
  request.width = kWidth;
  for (auto _ : state) {
    auto laidOut = typesetter().layout(request);
    benchmark::DoNotOptimize(laidOut->height());
  }
}
BENCHMARK(BM_OneLayoutOfTheWholeChapter)->Unit(benchmark::kMillisecond);

}  // namespace
