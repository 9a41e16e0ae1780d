// Measuring a book of 2,000 blocks for the book reader (every block laid out on its own at the
// reader's width, as the reader does before its list builds a row) beside one Pango layout of
// the same text joined by line feeds at the same width and style: the ratio of the two is what
// laying blocks out one by one costs over laying the whole text out once.
#include <diro/ui/styled_text.h>
#include <diro/university/pages/zuvo_book_layout.h>

#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <cstdio>
#include <string>

namespace {

using diro::university::ZuvoBook;

constexpr double kWidth = 360;
constexpr double kFontSize = 20;

ZuvoBook longBook(int blocks) {
  const char* sentences[] = {"A plan written down is easier to keep than a plan held in mind.",
                             "Small amounts set aside each week grow into a cushion for later.",
                             "Interest rewards the patient saver and charges the hurried borrower.",
                             "Knowing where the money went is the first step to deciding where it goes."};
  ZuvoBook book{"bench:0123456789abcdef", "A long book", {}, {}};
  for (int index = 0; index < blocks; ++index) {
    std::string text;
    for (int sentence = 0; sentence < 2 + index % 5; ++sentence) text += std::string(sentences[(index + sentence) % 4]) + " ";
    book.blocks.push_back({text, index % 40 == 0});
  }
  return book;
}

// A widget for the font and direction that layouts take.
Gtk::Label& context() {
  static Gtk::Label label;
  return label;
}

void BM_MeasureBlockByBlock(benchmark::State& state) {
  const ZuvoBook book = longBook(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<int> offsets = diro::university::measureZuvoBlockOffsets(context(), book, kWidth, kFontSize, 1.0);
    benchmark::DoNotOptimize(offsets.back());
  }
}
BENCHMARK(BM_MeasureBlockByBlock)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_OneLayoutOfTheJoinedText(benchmark::State& state) {
  const ZuvoBook book = longBook(static_cast<int>(state.range(0)));
  std::string joined;
  for (const auto& block : book.blocks) joined += block.text + "\n";
  const diro::ui::TextStyle style = diro::university::zuvoBlockStyle({"", false}, kFontSize);
  for (auto _ : state) {
    Glib::RefPtr<Pango::Layout> layout = diro::ui::styledLayout(
        context(), joined, style, 1.0, kWidth - 2 * diro::university::kZuvoBlockHorizontalPadding);
    int width = 0, height = 0;
    layout->get_size(width, height);
    benchmark::DoNotOptimize(height);
  }
}
BENCHMARK(BM_OneLayoutOfTheJoinedText)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "The book benchmark needs a display; run it under Xvfb (scripts/bench.sh).\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
