// The Raruro Zovid reader's measuring of a chapter (every verse laid out in the reading style
// at the list's width, one layout at a time) for the longest chapter, Psalm 119 of 176
// verses, against the yardstick of one layout of the whole chapter's text joined into one.

#include <diro/bible/elvar_bible.h>
#include <diro/bible/pages/living_bible/reader_layout.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/task.h>
#include <diro/ui/styled_text.h>

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <pangomm/init.h>
#include <pangomm/layout.h>

#include <filesystem>

namespace {

using namespace diro;

const std::vector<bible::ElvarVerse>& psalm119() {
  static std::shared_ptr<const bible::ElvarBible> bible = [] {
    platform::AssetBundle::setRootForTesting(
        std::filesystem::path(DIRO_ELVAR_ASSET).parent_path().parent_path().parent_path());
    return platform::runUntilComplete(bible::ElvarBible::load(), std::chrono::seconds(60));
  }();
  return bible->chapter(19, 119);
}

Glib::RefPtr<Pango::Context> context() {
  static Glib::RefPtr<Pango::Context> made = [] {
    Pango::init();
    return Glib::wrap(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  }();
  return made;
}

bible::reader::ChapterLayout phoneLayout() {
  ui::TextStyle text{.fontFamily = "Libre Caslon Display", .size = 20, .weight = 400, .height = 1.6,
                     .fallbackFamily = "serif", .inherit = false};
  ui::TextStyle note{.size = 14, .height = 1.4};
  return {.width = 360, .text = text, .note = note, .textScale = 1};
}

void BM_MeasureChapter(benchmark::State& state) {
  const auto& verses = psalm119();
  const bible::reader::ChapterLayout layout = phoneLayout();
  for (auto _ : state) {
    benchmark::DoNotOptimize(bible::reader::chapterOffsets(context(), verses, nullptr, layout));
  }
  state.SetLabel(std::to_string(verses.size()) + " verses");
}
BENCHMARK(BM_MeasureChapter)->Unit(benchmark::kMillisecond);

// The yardstick: the same text, in the same style and width, as one layout.
void BM_YardstickOneLayout(benchmark::State& state) {
  const auto& verses = psalm119();
  const bible::reader::ChapterLayout layout = phoneLayout();
  std::string joined;
  for (const bible::ElvarVerse& verse : verses) joined += bible::reader::verseLine(verse) + "\n";
  const Pango::AttrList attributes = ui::textStyleAttributes(layout.text, layout.textScale);
  const double width = layout.width - 2 * bible::reader::kListPaddingSide - layout.optionsWidth;
  for (auto _ : state) benchmark::DoNotOptimize(bible::reader::textHeight(context(), joined, attributes, width));
}
BENCHMARK(BM_YardstickOneLayout)->Unit(benchmark::kMillisecond);

}  // namespace
