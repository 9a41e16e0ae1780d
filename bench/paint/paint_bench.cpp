// The paint program's two hot paths, each against a yardstick of the same work done plainly:
//  - drawing a 5,000-segment painting of crayon and pencil segments (the freehand renderer with
//    its dots and dashes) against plain cairo lines of the same segments, width and colour;
//  - its autosave (the document encoded and the whole preference file rewritten atomically)
//    against writing the same JSON text to a file of its own.
// The autosave runs 500 ms after every change, with the strokes and the undo history unbounded,
// so it is measured at 5,000 and at 50,000 segments.

#include <diro/paint/freehand_canvas_painter.h>
#include <diro/paint/ostrel_paint_store.h>
#include <diro/platform/private_files.h>

#include "../support/main_loop_stalls.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace diro;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A hand-drawn line of short segments wandering over the canvas: pencil and crayon in turn.
std::vector<paint::PaintStroke> painting(int segments) {
  std::vector<paint::PaintStroke> strokes;
  paint::PaintPoint at{100, 100};
  for (int i = 0; i < segments; ++i) {
    const double angle = i * 0.37;
    const paint::PaintPoint next{std::fmod(at.x + 6 * std::cos(angle) + kWidth, kWidth),
                                 std::fmod(at.y + 6 * std::sin(angle * 0.7) + kHeight, kHeight)};
    const bool crayon = (i / 250) % 2 == 0;
    strokes.push_back({.start = at, .end = next, .color = 0xFF3A6EA5, .size = crayon ? 9.0 : 1.0,
                       .opacity = crayon ? 1.0 : 0.7, .isEraser = false, .glossy = false,
                       .finish = crayon ? paint::PaintStrokeFinish::crayon : paint::PaintStrokeFinish::pencil});
    at = next;
  }
  return strokes;
}

struct Canvas {
  std::shared_ptr<cairo_surface_t> surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight),
                                           cairo_surface_destroy};
  std::shared_ptr<cairo_t> cr{cairo_create(surface.get()), cairo_destroy};
};

void PlainCairoLines(benchmark::State& state) {
  const std::vector<paint::PaintStroke> strokes = painting(5000);
  Canvas canvas;
  cairo_t* cr = canvas.cr.get();
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.11, 0.09, 0.08);
    cairo_paint(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const paint::PaintStroke& stroke : strokes) {
      cairo_set_source_rgba(cr, 0.23, 0.43, 0.65, stroke.opacity);
      cairo_set_line_width(cr, stroke.size);
      cairo_move_to(cr, stroke.start.x, stroke.start.y);
      cairo_line_to(cr, stroke.end.x, stroke.end.y);
      cairo_stroke(cr);
    }
    cairo_surface_flush(canvas.surface.get());
  }
}
BENCHMARK(PlainCairoLines)->Unit(benchmark::kMillisecond);

void FreehandCrayonAndPencil(benchmark::State& state) {
  const std::vector<paint::PaintStroke> strokes = painting(5000);
  Canvas canvas;
  const paint::DiroFreehandCanvasPainter painter(strokes, 0xFF1C1814, false, true);
  for (auto _ : state) {
    painter.paint(canvas.cr.get(), {kWidth, kHeight});
    cairo_surface_flush(canvas.surface.get());
  }
}
BENCHMARK(FreehandCrayonAndPencil)->Unit(benchmark::kMillisecond);

paint::DiroPaintDocument document(int segments) {
  return {.title = "Bench", .paletteName = "Ostrel RGB", .strokes = painting(segments), .canvasColor = 0xFF1C1814,
          .canvasSize = {kWidth, kHeight}, .pixelRatio = 1, .glossyBrush = false, .canvasFrame = false};
}

std::filesystem::path benchDirectory() {
  char pattern[] = "/tmp/paint-bench-XXXXXX";
  return mkdtemp(pattern);
}

void JsonToItsOwnFile(benchmark::State& state) {
  const std::filesystem::path directory = benchDirectory();
  const std::string text = paint::encodePaintDocument(document(static_cast<int>(state.range(0))));
  for (auto _ : state) platform::writePrivateFile(directory / "painting.json", text);
  state.counters["bytes"] = static_cast<double>(text.size());
  std::filesystem::remove_all(directory);
}
BENCHMARK(JsonToItsOwnFile)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The save as the page's timer starts it, from a main-loop callback, so that the main-loop
// meter sees the turn that runs it.
platform::Task<bool> saveFromTheLoop(paint::DiroOstrelPaintStore& store, const paint::DiroPaintDocument& painting) {
  co_await platform::yieldToMainLoop();
  platform::Task<bool> saving = store.save(paint::kDiroPaintAutosaveSlot, painting);
  co_return co_await std::move(saving);
}

void Autosave(benchmark::State& state) {
  const std::filesystem::path directory = benchDirectory();
  platform::PreferenceStore preferences(directory / "preferences.json");
  paint::DiroOstrelPaintStore store("bench", {.preferences = [&]() -> platform::Task<platform::PreferenceStore*> {
    co_return &preferences;
  }});
  const paint::DiroPaintDocument painting = document(static_cast<int>(state.range(0)));
  MainLoopStalls stalls;
  for (auto _ : state) {
    if (!platform::runUntilComplete(saveFromTheLoop(store, painting))) {
      state.SkipWithError("The autosave was not kept.");
      break;
    }
  }
  // CPU time is the main thread's: with the writes on a worker it is what the loop gives up.
  state.counters["longest main-loop step ms"] = stalls.longestMilliseconds();
  state.counters["file bytes"] = static_cast<double>(std::filesystem::file_size(directory / "preferences.json"));
  std::filesystem::remove_all(directory);
}
BENCHMARK(Autosave)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
