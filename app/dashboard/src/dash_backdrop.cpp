#include <diro/dashboard/dash_backdrop.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>

#include <algorithm>
#include <cmath>

namespace diro::dashboard {
namespace {

constexpr double kShadowReach = 30 + 12;  // blur plus offset of the deeper shadow

void addStop(const Cairo::RefPtr<Cairo::Gradient>& gradient, double offset, ui::Argb colour) {
  gradient->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

}  // namespace

DiroDashThemeData diroDashMaterialTheme(const Gtk::Widget& widget) {
  if (const DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(widget)) {
    return DiroDashThemeData(presentation->visualStyle(), presentation->night());
  }
  if (auto extension = ui::Theme::extensionOf<DiroDashThemeData>(widget)) return *extension;
  return DiroDashThemeData();
}

DiroDashMaterialWatch::DiroDashMaterialWatch(Gtk::Widget& widget, std::function<void()> changed)
    : widget_(widget), changed_(std::move(changed)) {
  moved_ = widget_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { follow(); });
}

void DiroDashMaterialWatch::follow() {
  presentation_.cancel();
  theme_.cancel();
  auto redraw = [this] {
    if (changed_) {
      changed_();
    } else {
      widget_.queue_draw();
    }
  };
  if (DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(widget_)) {
    presentation_ = presentation->listen(redraw);
  }
  if (ui::ThemeHost* host = ui::ThemeHost::maybeOf(widget_)) theme_ = host->listen(redraw);
  if (changed_) changed_();
}

DiroDashBackdrop::DiroDashBackdrop() {
  set_visible_window(false);
  set_above_child(false);
  ui::setKey(*this, "diro-dash-backdrop");
}

AmbientLightPainter DiroDashBackdrop::ambientPainter() const {
  const DiroDashPalette& p = diroDashMaterialTheme(*this).palette();
  return {p.primary, p.accent, diroDashMaterialTheme(*this).night};
}

std::optional<LinenWeavePainter> DiroDashBackdrop::weavePainter() const {
  const DiroDashThemeData theme = diroDashMaterialTheme(*this);
  if (theme.visualStyle != DiroDashVisualStyle::royalLinen) return std::nullopt;
  return LinenWeavePainter{theme.palette().ink, theme.night};
}

DiroDashBackdrop::~DiroDashBackdrop() { deferredLayer_.disconnect(); }

DiroDashBackdrop::LayerKey DiroDashBackdrop::currentKey() const {
  return {diroDashMaterialTheme(*this), get_allocated_width(), get_allocated_height()};
}

void DiroDashBackdrop::paintBase(const Cairo::RefPtr<Cairo::Context>& cr, const LayerKey& key) const {
  const DiroDashPalette& p = key.theme.palette();
  auto gradient = Cairo::LinearGradient::create(0, 0, key.width, key.height);
  addStop(gradient, 0, ui::mix(p.background, p.surface, 0.26));
  addStop(gradient, 0.5, p.background);
  addStop(gradient, 1, ui::mix(p.background, p.accent, key.theme.night ? 0.14 : 0.10));
  cr->set_source(gradient);
  cr->paint();
}

void DiroDashBackdrop::paintLayer(const LayerKey& key) {
  const int width = std::max(key.width, 1);
  const int height = std::max(key.height, 1);
  // Kept beside the window's own pixels (an X pixmap, on the display server's side): a layer
  // in this process's memory costs its megabyte here, and on its way to the window it fills
  // pages of a shared-memory pool as well.
  if (Glib::RefPtr<Gdk::Window> window = get_window()) {
    layer_ = window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, width, height);
  } else {
    layer_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  }
  auto layer = Cairo::Context::create(layer_);
  paintBase(layer, key);
  ambientPainter().paint(layer, key.width, key.height);
  if (auto weave = weavePainter()) weave->paintWithoutKeeping(layer, key.width, key.height);
  layerKey_ = key;
  ++layerPaints_;
}

bool DiroDashBackdrop::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const LayerKey key = currentKey();
  cr->save();
  // Only its own area: a parent without a window of its own may hand it a wider clip.
  cr->rectangle(0, 0, key.width, key.height);
  cr->clip();
  if (!layer_) {
    // The textured layer is tens of milliseconds of per-pixel work: the first frame shows the
    // base gradient alone and the texture follows once the loop is idle after it, so the page
    // appears without waiting for it. Later changes of look or size repaint it at once.
    paintBase(cr, key);
    if (!deferredLayer_.connected()) {
      deferredLayer_ = Glib::signal_idle().connect(
          [this] {
            paintLayer(currentKey());
            queue_draw();
            return false;
          },
          Glib::PRIORITY_DEFAULT_IDLE);
    }
  } else {
    // The textured layer is painted once per look and size, never for what moves above it.
    if (!(*layerKey_ == key)) paintLayer(key);
    cr->set_source(layer_, 0, 0);
    cr->paint();
  }
  cr->restore();
  return Gtk::EventBox::on_draw(cr);
}

DiroDashSurface::DiroDashSurface(Options options) : options_(options) {
  set_visible_window(false);
  ui::setKey(*this, "diro-dash-surface");
}

DiroDashSurface::~DiroDashSurface() { weaveSoon_.disconnect(); }

bool DiroDashSurface::blursBehind() const {
  return options_.frost && diroDashMaterialTheme(*this).visualStyle == DiroDashVisualStyle::cloudWhite;
}

ui::Argb DiroDashSurface::baseColor() const {
  return options_.color.value_or(diroDashMaterialTheme(*this).palette().surface);
}

ui::Argb DiroDashSurface::rimColor() const {
  const DiroDashThemeData theme = diroDashMaterialTheme(*this);
  return theme.night ? ui::mix(theme.palette().border, ui::kWhite, 0.12) : ui::withOpacity(ui::kWhite, 0.88);
}

SurfaceShadowPainter DiroDashSurface::shadowPainter() const {
  const DiroDashThemeData theme = diroDashMaterialTheme(*this);
  const DiroDashPalette& p = theme.palette();
  return {ui::withOpacity(p.ink, theme.night ? 0.13 : 0.08), ui::withOpacity(p.primary, theme.night ? 0.10 : 0.04),
          options_.borderRadius};
}

void DiroDashSurface::on_unrealize() {
  // The kept shadows and fill may live beside the window's pixels.
  shadows_.drop();
  fill_.drop();
  Gtk::EventBox::on_unrealize();
}

void DiroDashSurface::on_add(Gtk::Widget* child) {
  child->set_margin_start(static_cast<int>(options_.insets.left));
  child->set_margin_top(static_cast<int>(options_.insets.top));
  child->set_margin_end(static_cast<int>(options_.insets.right));
  child->set_margin_bottom(static_cast<int>(options_.insets.bottom));
  Gtk::EventBox::on_add(child);
}

void DiroDashSurface::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::EventBox::on_size_allocate(allocation);
  // The shadows reach past the panel: draw into a clip that holds them.
  Gtk::Allocation clip(allocation.get_x() - static_cast<int>(kShadowReach),
                       allocation.get_y() - static_cast<int>(kShadowReach),
                       allocation.get_width() + 2 * static_cast<int>(kShadowReach),
                       allocation.get_height() + 2 * static_cast<int>(kShadowReach));
  set_clip(clip);
}

void DiroDashSurface::paintFill(const Cairo::RefPtr<Cairo::Context>& cr, const FillKey& key, bool kept) {
  const double w = key.width;
  const double h = key.height;
  const CornerRadii& radii = key.radii;
  cr->save();
  roundedRectangle(cr, 0, 0, w, h, radii);
  cr->clip();
  if (key.frosted) {
    // GTK 3 cannot sample what lies behind a widget; a veil of the base colour stands in for
    // the sigma-12 frost so the glass reads as frosted over busy backgrounds.
    setSource(cr, ui::withOpacity(key.base, 0.35));
    cr->paint();
  }
  auto fill = Cairo::LinearGradient::create(0, 0, w, h);
  if (key.glass) {
    addStop(fill, 0, ui::withOpacity(key.base, key.night ? 0.70 : 0.66));
    addStop(fill, 0.5, ui::withOpacity(key.base, key.night ? 0.48 : 0.42));
    addStop(fill, 1, ui::withOpacity(key.base, key.night ? 0.61 : 0.54));
  } else {
    addStop(fill, 0, ui::withOpacity(key.base, 0.97));
    addStop(fill, 1, ui::mix(key.base, key.softAccent, 0.14));
  }
  cr->set_source(fill);
  cr->paint();
  if (key.glass) {
    GlassGrainPainter{key.ink, key.night}.paint(cr, w, h);
  } else if (key.woven && kept) {
    LinenWeavePainter{key.ink, key.night}.paintWithoutKeeping(cr, w, h);
  } else if (key.woven) {
    LinenWeavePainter{key.ink, key.night}.paint(cr, w, h);
  }
  roundedRectangle(cr, 0.4, 0.4, w - 0.8, h - 0.8, radii);
  setSource(cr, key.rim);
  cr->set_line_width(0.8);
  cr->stroke();
  cr->restore();
}

bool DiroDashSurface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const DiroDashThemeData theme = diroDashMaterialTheme(*this);
  const DiroDashPalette& p = theme.palette();
  const bool glass = theme.visualStyle == DiroDashVisualStyle::cloudWhite;
  const CornerRadii& radii = options_.borderRadius;

  shadows_.paint(cr, shadowPainter(), get_allocated_width(), get_allocated_height(), get_scale_factor(),
                 [this](int width, int height) -> Cairo::RefPtr<Cairo::Surface> {
                   // Beside the window's pixels, as the backdrop's layer, when there is a window.
                   if (Glib::RefPtr<Gdk::Window> window = get_window()) {
                     return window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, width, height);
                   }
                   return Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
                 });

  if (!glass && !woven_ && !weaveSoon_.connected()) {
    weaveSoon_ = Glib::signal_idle().connect(
        [this] {
          woven_ = true;
          queue_draw();
          return false;
        },
        Glib::PRIORITY_DEFAULT_IDLE);
  }
  const FillKey key{baseColor(), p.softAccent, p.ink, rimColor(), theme.night, glass, blursBehind(), woven_,
                    get_allocated_width(), get_allocated_height(), radii};
  double scale = 1, unusedScale = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr->cobj()), &scale, &unusedScale);
  // The fill is kept as a picture of the kind of surface it is painted onto, painted again only
  // when its look or size changes: the light moving over a still page repaints the surfaces
  // under it many times a second, and the gradient, the weave and the rim cost a scan of the
  // repainted part each, where the picture costs one.
  if (key.width > 0 && key.height > 0 &&
      static_cast<long>(key.width) * key.height * scale * scale <= KeptSurfaceShadows::kMaxPixels) {
    fill_.paint(cr, key, key.width, key.height, 0, 0,
                [&](const Cairo::RefPtr<Cairo::Context>& painter) { paintFill(painter, key, true); });
  } else {
    paintFill(cr, key, false);
  }

  Gtk::EventBox::on_draw(cr);
  SurfaceEdgePainter{p.border, rimColor(), radii}.paint(cr, w, h);
  return false;
}

}  // namespace diro::dashboard
