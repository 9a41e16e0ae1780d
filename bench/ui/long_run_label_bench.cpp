// A paragraph of N characters in a wrapping label, from making the label to the first frame
// that shows it, in a column of a 360 x 720 window that was already on screen (a scrolled
// column, as a page's). The yardstick is a GTK label of ordinary words that wraps by words,
// then characters (as the kit's wrappingLabel made its labels before); beside it the same
// label with one unbroken run of N characters (a résumé's text taken from a PDF), and the
// kit's wrappingLabel with each of the two texts. N is 1,000 and 8,000: the limits of a field
// and of the longest fields (summary, skills, description) of the application profile.
#include <diro/ui/column_parts.h>
#include <diro/ui/scheduling.h>

#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::string words(int count) {
  const std::string sentence = "Led a team of nine through a migration of the billing system. ";
  std::string text;
  while (static_cast<int>(text.size()) < count) text += sentence;
  text.resize(static_cast<std::size_t>(count));
  return text;
}

std::string oneRun(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('a' + i * 7 % 26);
  return text;
}

void waitForPaintedFrame(Gtk::Window& window) {
  bool painted = false;
  diro::ui::addPostFrameCallback(window, [&painted] { painted = true; });
  while (!painted) g_main_context_iteration(nullptr, TRUE);
}

// A wrapping GTK label, as the kit made one before it placed breaks in long runs.
Gtk::Label& plainWrappingLabel(const std::string& text) {
  auto* made = Gtk::make_managed<Gtk::Label>(text);
  made->set_xalign(0);
  made->set_line_wrap(true);
  made->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  return *made;
}

void paragraphToFirstFrame(benchmark::State& state, const std::string& text, bool plain) {
  Gtk::Window window;
  window.set_default_size(360, 720);
  Gtk::ScrolledWindow scrolled;
  scrolled.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  scrolled.add(column);
  window.add(scrolled);
  window.show_all();
  waitForPaintedFrame(window);
  int lines = 0;
  for (auto _ : state) {
    // The label's own box goes, with the label, at the end of the iteration.
    Gtk::Box holder;
    const auto start = std::chrono::steady_clock::now();
    Gtk::Label& label = plain ? plainWrappingLabel(text) : diro::ui::wrappingLabel(text);
    holder.pack_start(label);
    column.pack_start(holder, Gtk::PACK_SHRINK);
    holder.show_all();
    waitForPaintedFrame(window);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    lines = label.get_layout()->get_line_count();
    column.remove(holder);
  }
  state.counters["lines"] = lines;
}

void BM_GtkLabelOfWords(benchmark::State& state) {
  paragraphToFirstFrame(state, words(static_cast<int>(state.range(0))), true);
}
void BM_GtkLabelOfOneRun(benchmark::State& state) {
  paragraphToFirstFrame(state, oneRun(static_cast<int>(state.range(0))), true);
}
void BM_WrappingLabelOfWords(benchmark::State& state) {
  paragraphToFirstFrame(state, words(static_cast<int>(state.range(0))), false);
}
void BM_WrappingLabelOfOneRun(benchmark::State& state) {
  paragraphToFirstFrame(state, oneRun(static_cast<int>(state.range(0))), false);
}

BENCHMARK(BM_GtkLabelOfWords)->Arg(1000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// Seconds an iteration at 8,000 characters.
BENCHMARK(BM_GtkLabelOfOneRun)->Arg(1000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WrappingLabelOfWords)->Arg(1000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WrappingLabelOfOneRun)->Arg(1000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "The label benchmark needs a display; run it under Xvfb (scripts/bench.sh).\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
