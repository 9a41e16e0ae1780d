/*
 * Shows the wallpaper of a destination for the current time of day and changes it as periods pass.
 * A refresh reads the clock into now_, picks the path, loads the picture in a coroutine and sets a
 * timer for the next boundary, whose firing refreshes again. Resuming the application takes the
 * same route. A load that has been superseded is dropped by its lifetime ticket, and drawing uses
 * only the last finished result.
 */
#include <diro/dashboard/living_wallpaper_view.h>

#include <diro/platform/asset_bundle.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>

#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>

#include <algorithm>
#include <exception>

namespace diro::dashboard {
namespace {

// Unpacks 0xAARRGGBB into cairo's 0 to 1 range: 0xFF5A1025 has red 0x5A, 90 / 255 or about 0.35,
// and full alpha.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, std::uint32_t argb) {
  cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                      (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

void addStop(const Cairo::RefPtr<Cairo::LinearGradient>& gradient, double offset, std::uint32_t argb) {
  gradient->add_color_stop_rgba(offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

std::shared_ptr<GTimeZone> zoneFor(const std::string& identifier) {
  GTimeZone* zone = identifier.empty() ? g_time_zone_new_local() : g_time_zone_new_identifier(identifier.c_str());
  // An unknown identifier is refused rather than replaced by another zone, which would show the
  // wrong period.
  if (zone == nullptr) throw ArgumentError("timeZone", identifier, "Unknown time zone");
  return std::shared_ptr<GTimeZone>(zone, &g_time_zone_unref);
}

Glib::RefPtr<Gdk::Pixbuf> decodePicture(const std::string& bytes) {
  auto loader = Gdk::PixbufLoader::create();
  loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
  loader->close();
  Glib::RefPtr<Gdk::Pixbuf> picture = loader->get_pixbuf();
  if (!picture) throw FormatError("The picture holds no image.");
  return picture;
}

}  // namespace

DiroLivingWallpaperView::DiroLivingWallpaperView(DiroLivingWallpaperOptions options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : platform::systemClock()),
      zone_(zoneFor(options_.timeZone)) {
  // Refuses an id that has no wallpaper before anything is shown.
  DiroLivingWallpaper::assetForPeriod(options_.destinationId, DiroLivingTimePeriod::dawn);
  ui::setKey(area_, "living-wallpaper-" + options_.destinationId);
  area_.signal_draw().connect(sigc::mem_fun(*this, &DiroLivingWallpaperView::draw));
  add(area_);
  failure_.set_halign(Gtk::ALIGN_CENTER);
  failure_.set_valign(Gtk::ALIGN_CENTER);
  ui::setOwnLook(failure_, "color: #FFFFFF;");
  // Keeps a show_all on a parent from revealing the failure label; only a failed load shows it.
  failure_.set_no_show_all(true);
  add_overlay(failure_);
  set_overlay_pass_through(failure_, true);
  area_.show();
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    if (state == ui::AppLifecycleState::resumed) refresh();
  });
  // now_ must be set first: both calls below read it.
  now_ = diroLocalDateTimeAt(clock_.now(), zone_.get());
  scheduleBoundary();
  rebuild();
}

DiroLivingWallpaperView::~DiroLivingWallpaperView() {
  // The listener and the timer call back through this, so both are stopped before the members go.
  lifecycleChanges_ = {};
  boundary_.cancel();
}

void DiroLivingWallpaperView::setDestinationId(std::string id) {
  // Called only for its exception: a refused id leaves the current destination untouched. The
  // timer stays as it is, since the boundaries are the same for all destinations.
  DiroLivingWallpaper::assetForPeriod(id, DiroLivingTimePeriod::dawn);
  options_.destinationId = std::move(id);
  ui::setKey(area_, "living-wallpaper-" + options_.destinationId);
  rebuild();
}

void DiroLivingWallpaperView::refresh() {
  now_ = diroLocalDateTimeAt(clock_.now(), zone_.get());
  rebuild();
  scheduleBoundary();
}

void DiroLivingWallpaperView::scheduleBoundary() {
  boundary_.cancel();
  auto next = diroInstantOf(DiroLivingWallpaper::nextBoundary(now_), zone_.get());
  // A boundary already passed gives a wait of zero. Rounding down to milliseconds may fire
  // slightly early; refresh then finds the old period still running and sets a short timer again.
  auto wait = std::max(platform::Milliseconds(0),
                       std::chrono::duration_cast<platform::Milliseconds>(next - clock_.now()));
  boundary_ = clock_.startTimer(wait, [this] { refresh(); });
}

void DiroLivingWallpaperView::rebuild() {
  path_ = DiroLivingWallpaper::assetFor(options_.destinationId, now_);
  if (path_ == loadedPath_) return;
  lifetime_.nextGeneration();  // a slower load of an older picture must not land after this one
  lifetime_.spawn(loadPicture(path_), "Loading the living wallpaper");
}

// The path is taken by value because path_ may change while the read is suspended.
platform::Task<void> DiroLivingWallpaperView::loadPicture(std::string path) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  Glib::RefPtr<Gdk::Pixbuf> picture;
  std::string error;
  try {
    std::string bytes = co_await platform::AssetBundle::read(path);
    ticket.check();
    picture = decodePicture(bytes);
  } catch (const platform::GuardLost&) {
    // Passed on, not recorded as a failure, so an outdated load changes nothing on screen.
    throw;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (const Glib::Error& failure) {
    error = failure.what();
  }
  // A failed read skips the check inside the try; this one keeps an outdated failure from
  // replacing a newer picture.
  ticket.check();
  // Set on failure too, so rebuild does not try the same path again until another has been loaded.
  loadedPath_ = path;
  failed_ = !picture;
  if (picture) {
    picture_ = picture;
    failure_.hide();
  } else {
    picture_.reset();
    g_debug("%s", ("Living wallpaper failed: " + path + ": " + error).c_str());
    failure_.show();
  }
  area_.queue_draw();
}

bool DiroLivingWallpaperView::draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = area_.get_allocated_width();
  const double height = area_.get_allocated_height();
  setSource(cr, 0xFF241238);
  cr->paint();
  if (failed_) {
    setSource(cr, 0xFF5A1025);
    cr->paint();
  } else if (picture_ && width > 0 && height > 0) {
    const double sx = width / picture_->get_width();
    const double sy = height / picture_->get_height();
    // For a 1600x900 picture in 800x600 the ratios are 0.5 and 0.667. Cover takes the larger,
    // giving about 1067x600 with the sides clipped; otherwise 800x450 is centred, with the ground
    // showing above and below.
    const double scale = options_.fit == DiroWallpaperFit::cover ? std::max(sx, sy) : std::min(sx, sy);
    const double w = picture_->get_width() * scale;
    const double h = picture_->get_height() * scale;
    cr->save();
    cr->rectangle(0, 0, width, height);
    cr->clip();
    cr->translate((width - w) / 2, (height - h) / 2);
    cr->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
    cr->paint();
    // Drops the clip and scaling, so the gradient below is measured in widget units again.
    cr->restore();
  }
  auto shade = Cairo::LinearGradient::create(0, 0, 0, height);
  addStop(shade, 0.0, 0x00000000);
  addStop(shade, 0.55, 0x00000000);
  // The shade darkens from 55% of the height: alpha 0x18, about 9%, at 72%, then about 97% at the
  // bottom edge. It also covers the failure ground.
  addStop(shade, 0.72, 0x18000000);
  addStop(shade, 1.0, 0xF8000000);
  cr->set_source(shade);
  cr->paint();
  return true;
}

}  // namespace diro::dashboard
