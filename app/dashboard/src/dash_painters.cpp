#include <diro/dashboard/dash_painters.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace diro::dashboard {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A pool of light: a radial gradient centred at an alignment (-1..1 across the box) with a
// radius that is a fraction of the box's shorter side, from `inner` at the centre to the same
// colour at opacity 0 at the radius and beyond.
struct LightPool {
  double alignX;
  double alignY;
  double radius;
  ui::Argb inner;
};

// Paints the pools over the box, first to last, as cairo's radial gradients would (sampled at
// pixel centres, padded beyond the radius). Cairo's general two-circle radial gradient costs a
// quadratic solve per pixel and one full-box composite per pool, which made the ambient light
// most of the shell's first frame; these pools share one centre and radius 0 at it, so the
// distance alone gives each pixel's colour. All pools are mixed into one image per pixel and
// that image is composited once. Both stops of a pool share their colour, so interpolating in
// premultiplied or straight alpha gives the same result.
void paintLightPools(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height,
                     std::initializer_list<LightPool> pools) {
  const int columns = static_cast<int>(std::ceil(width));
  const int rows = static_cast<int>(std::ceil(height));
  if (columns <= 0 || rows <= 0) return;
  struct Resolved {
    float cx, cy, inverseRadius, red, green, blue, alpha;
  };
  std::vector<Resolved> resolved;
  for (const LightPool& pool : pools) {
    const double radius = pool.radius * std::min(width, height);
    if (radius <= 0 || ui::alphaOf(pool.inner) == 0) continue;
    resolved.push_back({static_cast<float>(width / 2 + pool.alignX * width / 2),
                        static_cast<float>(height / 2 + pool.alignY * height / 2), static_cast<float>(1 / radius),
                        ui::redOf(pool.inner) / 255.0f, ui::greenOf(pool.inner) / 255.0f,
                        ui::blueOf(pool.inner) / 255.0f, ui::alphaOf(pool.inner) / 255.0f});
  }
  if (resolved.empty()) return;
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, columns, rows);
  image->flush();
  unsigned char* data = image->get_data();
  const int stride = image->get_stride();
  // One row at a time, pool by pool, so that the compiler can work on many pixels at once.
  std::vector<float> red(columns), green(columns), blue(columns), alpha(columns), centreX(columns);
  for (int x = 0; x < columns; ++x) centreX[x] = x + 0.5f;
  for (int y = 0; y < rows; ++y) {
    std::fill(red.begin(), red.end(), 0.0f);
    std::fill(green.begin(), green.end(), 0.0f);
    std::fill(blue.begin(), blue.end(), 0.0f);
    std::fill(alpha.begin(), alpha.end(), 0.0f);
    for (const Resolved& pool : resolved) {
      const float dy = y + 0.5f - pool.cy;
      const float dy2 = dy * dy;
      float* __restrict r = red.data();
      float* __restrict g = green.data();
      float* __restrict b = blue.data();
      float* __restrict al = alpha.data();
      const float* __restrict cx = centreX.data();
      for (int x = 0; x < columns; ++x) {
        const float dx = cx[x] - pool.cx;
        const float distance = std::sqrt(dx * dx + dy2) * pool.inverseRadius;
        const float t = distance < 1 ? distance : 1;
        const float a = pool.alpha * (1 - t);
        r[x] = pool.red * a + (1 - a) * r[x];
        g[x] = pool.green * a + (1 - a) * g[x];
        b[x] = pool.blue * a + (1 - a) * b[x];
        al[x] = a + (1 - a) * al[x];
      }
    }
    // Premultiplied ARGB, rounded to the nearest level; the values stay within 0..1.
    auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < columns; ++x) {
      pixel[x] = static_cast<std::uint32_t>(alpha[x] * 255 + 0.5f) << 24 |
                 static_cast<std::uint32_t>(red[x] * 255 + 0.5f) << 16 |
                 static_cast<std::uint32_t>(green[x] * 255 + 0.5f) << 8 |
                 static_cast<std::uint32_t>(blue[x] * 255 + 0.5f);
    }
  }
  image->mark_dirty();
  cr->set_source(image, 0, 0);
  cr->rectangle(0, 0, width, height);
  cr->fill();
}

void line(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0, double x1, double y1) {
  cr->move_to(x0, y0);
  cr->line_to(x1, y1);
  cr->stroke();
}

}  // namespace

void AmbientLightPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  cr->save();
  paintLightPools(cr, w, h,
                  {{-0.8, -0.7, 1.15, ui::withOpacity(accent, night ? 0.12 : 0.16)},
                   {0.7, -0.15, 0.85, ui::withOpacity(primary, night ? 0.24 : 0.13)},
                   {-0.6, -0.95, 0.95, ui::withOpacity(ui::kWhite, night ? 0.055 : 0.42)}});
  setSource(cr, ui::withOpacity(primary, night ? 0.11 : 0.055));
  cr->set_line_width(0.17 * std::min(w, h));
  cr->move_to(-0.15 * w, 0.64 * h);
  cr->curve_to(0.22 * w, -0.12 * h, 0.65 * w, 1.2 * h, 1.12 * w, 0.17 * h);
  cr->stroke();
  cr->restore();
}

namespace {

// The weave of one colour and size, drawn once: a surface under a moving child (a loader
// turning for as long as a load waits) is drawn again every frame, and computing the weave
// each time kept the processor busy for as long as the page was on screen.
struct WeaveKey {
  ui::Argb thread;
  bool night;
  double width;
  double height;
  bool operator==(const WeaveKey&) const = default;
};

using KeptWeaves = std::vector<std::pair<WeaveKey, Cairo::RefPtr<Cairo::ImageSurface>>>;

KeptWeaves& keptWeaves() {
  // Drawing happens on the main thread only; a few sizes are in use at once (one per card).
  static KeptWeaves kept;
  return kept;
}

Cairo::RefPtr<Cairo::ImageSurface> cachedWeave(const WeaveKey& key,
                                               const std::function<Cairo::RefPtr<Cairo::ImageSurface>()>& draw) {
  KeptWeaves& kept = keptWeaves();
  for (auto entry = kept.begin(); entry != kept.end(); ++entry) {
    if (entry->first == key) {
      std::rotate(kept.begin(), entry, entry + 1);  // most recently used first
      return kept.front().second;
    }
  }
  constexpr std::size_t kKeptWeaves = 8;
  if (kept.size() == kKeptWeaves) kept.pop_back();
  kept.insert(kept.begin(), {key, draw()});
  return kept.front().second;
}

void composite(const Cairo::RefPtr<Cairo::Context>& cr, const Cairo::RefPtr<Cairo::ImageSurface>& image, double w, double h) {
  cr->save();
  cr->set_source(image, 0, 0);
  cr->rectangle(0, 0, w, h);
  cr->fill();
  cr->restore();
}

}  // namespace

void LinenWeavePainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  if (std::ceil(w) <= 0 || std::ceil(h) <= 0) return;
  composite(cr, cachedWeave(WeaveKey{thread, night, w, h}, [&] { return weave(w, h); }), w, h);
}

void LinenWeavePainter::paintWithoutKeeping(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  if (std::ceil(w) <= 0 || std::ceil(h) <= 0) return;
  composite(cr, weave(w, h), w, h);
}

bool LinenWeavePainter::kept(double w, double h) const {
  const WeaveKey key{thread, night, w, h};
  return std::any_of(keptWeaves().begin(), keptWeaves().end(), [&](const auto& entry) { return entry.first == key; });
}

Cairo::RefPtr<Cairo::ImageSurface> LinenWeavePainter::weave(double w, double h) const {
  // Hundreds of hairlines across the whole box: stroked with cairo, every opacity's threads
  // cost a scan of the whole box, several times the rest of the backdrop. The threads are
  // straight bands a fraction of a pixel wide, so each pixel's coverage is the length of the
  // band inside it, measured at the pixel's centre (the slope across one pixel is at most
  // 0.45 / width). Threads of one colour meet only where horizontal crosses vertical; there
  // they combine as layers painted one over another would (1 - product of 1 - opacity), which
  // gives the same result in any order. The white highlights go over the threads.
  const int columns = static_cast<int>(std::ceil(w));
  const int rows = static_cast<int>(std::ceil(h));
  auto opacityOf = [](ui::Argb colour) { return ui::alphaOf(colour) / 255.0f; };
  float horizontalOpacity[5];
  for (int shade = 0; shade < 5; ++shade) {
    horizontalOpacity[shade] = opacityOf(ui::withOpacity(thread, (night ? 0.024 : 0.028) + shade * 0.002));
  }
  const float verticalOpacity = opacityOf(ui::withOpacity(thread, night ? 0.020 : 0.024));
  const float highlightOpacity = opacityOf(ui::withOpacity(ui::kWhite, night ? 0.022 : 0.13));
  constexpr float kThreadHalfWidth = 0.2f;
  constexpr float kHighlightHalfWidth = 0.175f;
  const float width = static_cast<float>(w);
  const float height = static_cast<float>(h);
  // The length of [low, high] inside [cell, cell + 1].
  auto inside = [](float low, float high, float cell) {
    return std::max(0.0f, std::min(high, cell + 1) - std::max(low, cell));
  };

  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, columns, rows);
  image->flush();
  unsigned char* data = image->get_data();
  const int stride = image->get_stride();
  std::vector<float> threadKept(columns), whiteKept(columns);
  for (int row = 0; row < rows; ++row) {
    std::fill(threadKept.begin(), threadKept.end(), 1.0f);
    std::fill(whiteKept.begin(), whiteKept.end(), 1.0f);
    const float top = static_cast<float>(row);
    // Horizontal threads: a line from (0, y) to (w, y + 0.45); those near this row.
    const int firstThread = std::max(0, static_cast<int>(std::floor((top - 1.2f) / 2.2f)));
    for (int i = firstThread; i * 2.2 < h && i * 2.2f < top + 1.5f; ++i) {
      const float y = i * 2.2f + (i % 3) * 0.18f;
      const float opacity = horizontalOpacity[i % 5];
      for (int x = 0; x < columns; ++x) {
        const float centre = y + 0.45f * (x + 0.5f) / width;
        const float cover = inside(centre - kThreadHalfWidth, centre + kThreadHalfWidth, top) *
                            std::min(1.0f, width - x);
        threadKept[x] *= 1 - opacity * cover;
      }
    }
    // Vertical threads and every third one's highlight, at this row's centre.
    const float rowCover = std::min(1.0f, height - top);
    const float across = (top + 0.5f) / height;
    auto band = [&](std::vector<float>& kept, float centre, float halfWidth, float opacity) {
      const int first = std::max(0, static_cast<int>(std::floor(centre - halfWidth)));
      const int last = std::min(columns - 1, static_cast<int>(std::floor(centre + halfWidth)));
      for (int x = first; x <= last; ++x) {
        kept[x] *= 1 - opacity * inside(centre - halfWidth, centre + halfWidth, static_cast<float>(x)) * rowCover;
      }
    };
    for (int i = 0; i * 2.8 < w; ++i) {
      const float x = i * 2.8f + (i % 4) * 0.13f;
      band(threadKept, x + 0.35f * across, kThreadHalfWidth, verticalOpacity);
      if (i % 3 == 0) band(whiteKept, x + 0.65f + 0.35f * across, kHighlightHalfWidth, highlightOpacity);
    }
    const float red = ui::redOf(thread) / 255.0f;
    const float green = ui::greenOf(thread) / 255.0f;
    const float blue = ui::blueOf(thread) / 255.0f;
    auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    for (int x = 0; x < columns; ++x) {
      const float threadAlpha = 1 - threadKept[x];
      const float white = 1 - whiteKept[x];
      const float under = threadAlpha * (1 - white);  // the threads' share left under the white
      auto level = [](float value) { return static_cast<std::uint32_t>(value * 255 + 0.5f); };
      pixel[x] = level(white + under) << 24 | level(white + red * under) << 16 |
                 level(white + green * under) << 8 | level(white + blue * under);
    }
  }
  image->mark_dirty();
  return image;
}

std::vector<std::pair<double, double>> GlassGrainPainter::dots(double w, double h) {
  std::vector<std::pair<double, double>> result;
  for (int r = 0; r * 6 < h; ++r) {
    for (int c = 0; c * 7 < w; ++c) {
      result.emplace_back(c * 7 + ((r * 13 + c * 7) % 5), r * 6 + ((r * 3 + c * 11) % 4));
    }
  }
  return result;
}

void GlassGrainPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  cr->save();
  setSource(cr, ui::withOpacity(grain, night ? 0.035 : 0.026));
  for (const auto& [x, y] : dots(w, h)) cr->rectangle(x, y, 0.6, 0.6);
  cr->fill();
  cr->restore();
}

void SurfaceEdgePainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  cr->save();
  roundedRectangle(cr, 0.5, 0.5, w - 1, h - 1, radii);
  setSource(cr, ui::withOpacity(border, 0.65));
  cr->set_line_width(0.7);
  cr->stroke();
  setSource(cr, rim);
  cr->set_line_width(0.8);
  line(cr, radii.topLeft, 1, w - radii.topRight, 1);
  cr->restore();
}

namespace {

struct ShadowStyle {
  double offsetY;
  double blur;
};
constexpr ShadowStyle kDeepShadow{12, 30};
constexpr ShadowStyle kNearShadow{1, 3};
constexpr int kShadowSteps = 8;

// The rounded shape, offset down, spread over `blur` in fading steps.
void softShadow(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, const CornerRadii& radii,
                ui::Argb colour, ShadowStyle style) {
  const double alpha = ui::alphaOf(colour) / 255.0;
  for (int step = kShadowSteps; step >= 1; --step) {
    const double spread = style.blur / 2 * step / kShadowSteps;
    CornerRadii grown{radii.topLeft + spread, radii.topRight + spread, radii.bottomRight + spread,
                      radii.bottomLeft + spread};
    roundedRectangle(cr, -spread, style.offsetY - spread, w + 2 * spread, h + 2 * spread, grown);
    setSource(cr, ui::withOpacity(colour, alpha / kShadowSteps));
    cr->fill();
  }
}

}  // namespace

SurfaceShadowPainter::Reach SurfaceShadowPainter::reach() {
  int left = 0, top = 0, bottom = 0;
  for (const ShadowStyle& style : {kDeepShadow, kNearShadow}) {
    const double spread = style.blur / 2;
    left = std::max(left, static_cast<int>(std::ceil(spread)));
    top = std::max(top, static_cast<int>(std::ceil(spread - style.offsetY)));
    bottom = std::max(bottom, static_cast<int>(std::ceil(spread + style.offsetY)));
  }
  return {left, top, left, bottom};
}

void SurfaceShadowPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  softShadow(cr, w, h, radii, deep, kDeepShadow);
  softShadow(cr, w, h, radii, near, kNearShadow);
}

void KeptSurfaceShadows::paint(const Cairo::RefPtr<Cairo::Context>& cr, const SurfaceShadowPainter& painter,
                               int width, int height, int scale, const MakeSurface& make) {
  const SurfaceShadowPainter::Reach reach = SurfaceShadowPainter::reach();
  // Whole pixels on every side, so that the picture's pixels lie on the target's and each fill
  // is antialiased exactly as it would be painted in place.
  const int pictureWidth = reach.left + std::max(width, 0) + reach.right;
  const int pictureHeight = reach.top + std::max(height, 0) + reach.bottom;
  if (static_cast<long>(pictureWidth) * pictureHeight * scale * scale > kMaxPixels) {
    drop();
    painter.paint(cr, width, height);
    return;
  }
  const Key key{painter, width, height, scale};
  if (!picture_ || !(*key_ == key)) {
    picture_ = make(pictureWidth, pictureHeight);
    auto layer = Cairo::Context::create(picture_);
    layer->translate(reach.left, reach.top);
    painter.paint(layer, width, height);
    key_ = key;
    ++renders_;
  }
  cr->save();
  cr->set_source(picture_, -reach.left, -reach.top);
  cr->rectangle(-reach.left, -reach.top, pictureWidth, pictureHeight);
  cr->fill();
  cr->restore();
}

void KeptSurfaceShadows::drop() {
  picture_.clear();
  key_.reset();
}

}  // namespace diro::dashboard
