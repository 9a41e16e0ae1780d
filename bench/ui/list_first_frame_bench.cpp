// Time from building a list of N rows (an icon, a title and a subtitle each) to the first
// frame in which it is painted, in a 360 x 720 window that was already on screen: the
// ListView of diro_ui beside a Gtk::TreeView over a Gtk::ListStore of the same rows. Both
// include copying the rows into their model. The ListView's counters say how many row
// widgets are alive after that frame and how many rows meet the viewport. Then a new list of
// rows assigned to a shown list, which rebuilds only the rows that changed.
#include <diro/ui/list_view.h>
#include <diro/ui/scheduling.h>

#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Row {
  std::string icon;
  std::string title;
  std::string subtitle;
  bool operator==(const Row&) const = default;
};

std::vector<Row> makeRows(int count) {
  const char* icons[] = {"folder", "text-x-generic", "image-x-generic", "audio-x-generic"};
  std::vector<Row> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    rows.push_back({icons[i % 4], "Conversation " + std::to_string(i),
                    "Last message " + std::to_string(i * 7 % 1000) + " minutes ago"});
  }
  return rows;
}

// One row of a list: its icon, title and subtitle side by side.
std::unique_ptr<Gtk::Widget> rowWidget(const Row& row) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  box->pack_start(*Gtk::manage(new Gtk::Image(row.icon, Gtk::ICON_SIZE_MENU)), false, false);
  box->pack_start(*Gtk::manage(new Gtk::Label(row.title)), false, false);
  box->pack_start(*Gtk::manage(new Gtk::Label(row.subtitle)), false, false);
  return box;
}

// Runs the main loop until the window has painted a frame after this call.
void waitForPaintedFrame(Gtk::Window& window) {
  bool painted = false;
  diro::ui::addPostFrameCallback(window, [&painted] { painted = true; });
  while (!painted) g_main_context_iteration(nullptr, TRUE);
}

// A shown window to put each list into, so that only the list is measured.
class BenchWindow {
 public:
  BenchWindow() {
    window_.set_default_size(360, 720);
    window_.show_all();
    waitForPaintedFrame(window_);
  }
  Gtk::Window& window() { return window_; }

 private:
  Gtk::Window window_;
};

struct TreeColumns : Gtk::TreeModelColumnRecord {
  TreeColumns() {
    add(icon);
    add(title);
    add(subtitle);
  }
  Gtk::TreeModelColumn<Glib::ustring> icon;
  Gtk::TreeModelColumn<Glib::ustring> title;
  Gtk::TreeModelColumn<Glib::ustring> subtitle;
};

void BM_TreeViewFirstFrame(benchmark::State& state) {
  const std::vector<Row> rows = makeRows(static_cast<int>(state.range(0)));
  BenchWindow bench;
  TreeColumns columns;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto store = Gtk::ListStore::create(columns);
    for (const Row& row : rows) {
      Gtk::TreeRow tree = *store->append();
      tree[columns.icon] = row.icon;
      tree[columns.title] = row.title;
      tree[columns.subtitle] = row.subtitle;
    }
    Gtk::ScrolledWindow scrolled;
    Gtk::TreeView view(store);
    view.set_headers_visible(false);
    auto* icon = Gtk::manage(new Gtk::CellRendererPixbuf());
    view.insert_column("", *icon, -1);
    view.get_column(0)->add_attribute(icon->property_icon_name(), columns.icon);
    view.append_column("", columns.title);
    view.append_column("", columns.subtitle);
    scrolled.add(view);
    bench.window().add(scrolled);
    scrolled.show_all();
    waitForPaintedFrame(bench.window());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    bench.window().remove();
  }
}

void BM_ListViewFirstFrame(benchmark::State& state) {
  const std::vector<Row> rows = makeRows(static_cast<int>(state.range(0)));
  BenchWindow bench;
  int alive = 0;
  int inViewport = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    diro::ui::VectorListModel<Row> model([](const Row& row) { return row.title; }, rows);
    diro::ui::ListView list(model, [&model](int index) { return rowWidget(model.at(index)); });
    bench.window().add(list);
    list.show_all();
    waitForPaintedFrame(bench.window());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Rows of the cache area around the viewport are built between frames.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    alive = list.builtRowCount();
    inViewport = 0;
    for (int index = 0; index < model.count(); ++index) {
      Gtk::Widget* row = list.builtRow(index);
      if (!row) {
        if (index > alive) break;
        continue;
      }
      int x = 0;
      int y = 0;
      row->translate_coordinates(list, 0, 0, x, y);
      if (y < list.get_allocated_height() && y + row->get_allocated_height() > 0) ++inViewport;
    }
    bench.window().remove();
  }
  state.counters["rows_alive"] = alive;
  state.counters["rows_in_viewport"] = inViewport;
}

// A new list of rows handed to a shown list's model (assign) up to the frame that shows it:
// the first and the last row of the 30 on screen changed (a header and a footer), against the
// yardstick of the first row alone changed. "rows_built" counts the row widgets built for it.
void assignAndPaint(benchmark::State& state, bool footerToo) {
  std::vector<Row> rows = makeRows(30);
  BenchWindow bench;
  diro::ui::VectorListModel<Row> model([](const Row& row) { return row.title; }, rows);
  int built = 0;
  diro::ui::ListView list(model, [&model, &built](int index) {
    ++built;
    return rowWidget(model.at(index));
  });
  bench.window().add(list);
  list.show_all();
  waitForPaintedFrame(bench.window());
  int turn = 0;
  for (auto _ : state) {
    ++turn;
    std::vector<Row> next = rows;
    next.front().subtitle = "Header " + std::to_string(turn);
    if (footerToo) next.back().subtitle = "Footer " + std::to_string(turn);
    built = 0;
    const auto start = std::chrono::steady_clock::now();
    model.assign(std::move(next));
    waitForPaintedFrame(bench.window());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["rows_built"] = built;
  bench.window().remove();
}

void BM_ListAssignHeaderChanged(benchmark::State& state) { assignAndPaint(state, false); }
void BM_ListAssignHeaderAndFooterChanged(benchmark::State& state) { assignAndPaint(state, true); }
BENCHMARK(BM_ListAssignHeaderChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ListAssignHeaderAndFooterChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK(BM_TreeViewFirstFrame)->Arg(1000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ListViewFirstFrame)->Arg(1000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "The list benchmark needs a display; run it under Xvfb (scripts/bench.sh).\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
