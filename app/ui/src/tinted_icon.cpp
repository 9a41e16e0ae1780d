#include <diro/ui/tinted_icon.h>

#include "icon_raster_cache.h"

#include <gdkmm/general.h>
#include <giomm/memoryinputstream.h>
#include <gtkmm/icontheme.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::ui {

namespace {

// The freedesktop icon that stands in for a Material glyph the theme does not have by name.
const std::map<std::string_view, std::string_view>& standIns() {
  static const std::map<std::string_view, std::string_view> icons = {
      {"account_circle", "avatar-default-symbolic"},   {"apps", "view-app-grid-symbolic"},
      {"auto_stories", "accessories-dictionary-symbolic"}, {"bubble_chart", "emblem-shared-symbolic"},
      {"calculate", "accessories-calculator-symbolic"}, {"calendar_month", "x-office-calendar-symbolic"},
      {"camera_alt", "camera-photo-symbolic"},         {"chat_bubble_outline", "chat-message-new-symbolic"},
      {"church", "user-home-symbolic"},                {"edit_note", "document-edit-symbolic"},
      {"explore", "find-location-symbolic"},           {"favorite_border", "emblem-favorite-symbolic"},
      {"fitness_center", "emoji-activities-symbolic"}, {"flashlight_on", "media-flash-symbolic"},
      {"folder", "folder-symbolic"},                   {"graphic_eq", "audio-x-generic-symbolic"},
      {"insights", "power-profile-performance-symbolic"}, {"inventory_2", "package-x-generic-symbolic"},
      {"language", "web-browser-symbolic"},            {"local_fire_department", "starred-symbolic"},
      {"mail_outline", "mail-unread-symbolic"},        {"menu_book", "accessories-dictionary-symbolic"},
      {"mic_none", "audio-input-microphone-symbolic"}, {"move_to_inbox", "mail-send-receive-symbolic"},
      {"navigation", "mark-location-symbolic"},        {"newspaper", "x-office-document-symbolic"},
      {"nightlight_round", "night-light-symbolic"},    {"palette", "applications-graphics-symbolic"},
      {"people_outline", "system-users-symbolic"},     {"play_circle_outline", "media-playback-start-symbolic"},
      {"public", "network-workgroup-symbolic"},        {"radio", "audio-speakers-symbolic"},
      {"school", "help-contents-symbolic"},            {"science", "applications-science-symbolic"},
      {"self_improvement", "weather-clear-night-symbolic"}, {"settings_suggest", "preferences-system-symbolic"},
      {"shopping_bag", "system-software-install-symbolic"}, {"sports_esports", "applications-games-symbolic"},
      {"storefront", "system-software-install-symbolic"}, {"terminal", "utilities-terminal-symbolic"},
      {"video_collection", "folder-videos-symbolic"},  {"videocam", "camera-video-symbolic"},
      {"work_outline", "x-office-address-book-symbolic"}, {"workspace_premium", "starred-symbolic"},
  };
  return icons;
}


// Whether the toolkit takes the file for a symbolic icon, which it recolours.
bool isSymbolicFile(const std::string& file) {
  for (const char* ending : {"-symbolic.svg", "-symbolic-ltr.svg", "-symbolic-rtl.svg"}) {
    if (file.ends_with(ending)) return true;
  }
  return false;
}

// The width and height an SVG file's root element states in whole pixels ("16", "16px"), as
// the renderer reads them; nullopt for any other form, which the renderer is then asked for.
std::optional<std::pair<int, int>> statedSvgSize(std::string_view svg) {
  const std::size_t open = svg.find("<svg");
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = svg.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = svg.substr(open, close - open);
  auto attribute = [&](std::string_view name) -> std::optional<int> {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
      // The whole attribute name only ("width", not "stroke-width").
      const char before = tag[at - 1];
      if (before != ' ' && before != '\n' && before != '\t' && before != '\r') continue;
      std::size_t value = at + name.size();
      if (tag.substr(value, 2) != "=\"" && tag.substr(value, 2) != "='") continue;
      const char quote = tag[value + 1];
      value += 2;
      const std::size_t end = tag.find(quote, value);
      if (end == std::string_view::npos) return std::nullopt;
      std::string_view text = tag.substr(value, end - value);
      if (text.ends_with("px")) text.remove_suffix(2);
      if (text.empty() || text.size() > 5) return std::nullopt;
      int number = 0;
      for (char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
      }
      return number;
    }
    return std::nullopt;
  };
  const std::optional<int> width = attribute("width");
  const std::optional<int> height = attribute("height");
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

// A symbolic SVG file with every fill made opaque white, as the toolkit recolours a symbolic
// icon: its rect, circle and path fills and its warning, error and success parts, nothing else
// (a stroke keeps its colour). `width` and `height` are the file's own size.
std::string whitenedSymbolic(const std::string& fileBytes, int width, int height) {
  const std::string white = "rgb(255,255,255)";
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(fileBytes.data()), fileBytes.size());
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                    "<svg version=\"1.1\"\n"
                    "     xmlns=\"http://www.w3.org/2000/svg\"\n"
                    "     xmlns:xi=\"http://www.w3.org/2001/XInclude\"\n"
                    "     width=\"" + std::to_string(width) + "\"\n"
                    "     height=\"" + std::to_string(height) + "\">\n"
                    "  <style type=\"text/css\">\n"
                    "    rect,circle,path {\n      fill: " + white + " !important;\n    }\n"
                    "    .warning {\n      fill: " + white + " !important;\n    }\n"
                    "    .error {\n      fill: " + white + " !important;\n    }\n"
                    "    .success {\n      fill: " + white + " !important;\n    }\n"
                    "  </style>\n"
                    "  <xi:include href=\"data:text/xml;base64," + encoded + "\"/>\n"
                    "</svg>";
  g_free(encoded);
  return svg;
}

// The icon's SVG file rendered at its size, once: a symbolic icon rendered in opaque white gives
// its coverage as its alpha (the toolkit draws a symbolic icon as one group, so its colour's
// alpha multiplies the whole, as a tint of the coverage does); nullopt when it cannot be rendered
// or a part of it keeps a colour of its own, which is then drawn as the toolkit draws it. The
// toolkit's own symbolic loading renders the file three times (at its size, at its own size for
// that size, then recoloured); this one reads the file's size without drawing it.
std::optional<IconRaster> render(const std::string& file, int pixelSize) {
  const bool symbolic = isSymbolicFile(file);
  Glib::RefPtr<Gdk::Pixbuf> pixbuf;
  try {
    if (!symbolic) {
      pixbuf = Gdk::Pixbuf::create_from_file(file, pixelSize, pixelSize, true);
    } else {
      gchar* bytes = nullptr;
      gsize length = 0;
      if (!g_file_get_contents(file.c_str(), &bytes, &length, nullptr)) return std::nullopt;
      const std::string source(bytes, length);
      g_free(bytes);
      std::optional<std::pair<int, int>> size = statedSvgSize(source);
      if (!size) {
        // A size in other units, or none: the SVG renderer's own reading.
        int width = 0, height = 0;
        if (!gdk_pixbuf_get_file_info(file.c_str(), &width, &height)) return std::nullopt;
        size = std::pair{width, height};
      }
      if (size->first < 1 || size->second < 1) return std::nullopt;
      const std::string svg = whitenedSymbolic(source, size->first, size->second);
      auto stream = Gio::MemoryInputStream::create();
      stream->add_data(svg.data(), static_cast<gssize>(svg.size()));
      pixbuf = Gdk::Pixbuf::create_from_stream_at_scale(stream, pixelSize, pixelSize, true);
    }
  } catch (const Glib::Error&) {
    return std::nullopt;
  }
  if (!pixbuf || pixbuf->get_n_channels() != 4 || !pixbuf->get_has_alpha() || pixbuf->get_bits_per_sample() != 8) {
    return std::nullopt;
  }
  IconRaster raster{symbolic ? IconRasterKind::coverage : IconRasterKind::rgba, pixbuf->get_width(),
                    pixbuf->get_height(), {}};
  raster.pixels.reserve(std::size_t(raster.width) * raster.height * (symbolic ? 1 : 4));
  for (int y = 0; y < raster.height; ++y) {
    const guint8* row = pixbuf->get_pixels() + std::size_t(y) * pixbuf->get_rowstride();
    if (!symbolic) {
      raster.pixels.insert(raster.pixels.end(), row, row + std::size_t(raster.width) * 4);
      continue;
    }
    for (int x = 0; x < raster.width; ++x) {
      const guint8* p = row + x * 4;
      if (p[3] != 0 && (p[0] != 255 || p[1] != 255 || p[2] != 255)) return std::nullopt;
      raster.pixels.push_back(p[3]);
    }
  }
  return raster;
}

// An SVG icon's rendering, from the user's cache when it has one for the file as it is now, else
// rendered and stored; nullopt for other files, which load as the toolkit loads them.
std::optional<IconRaster> svgRaster(Gtk::IconInfo& info, int pixelSize) {
  const std::string file = info.get_filename();
  if (!file.ends_with(".svg")) return std::nullopt;
  // Taken before rendering: a file changed meanwhile does not match its entry next time.
  const std::optional<IconSourceStamp> stamp = stampOfIconFile(file);
  const std::optional<IconRasterCache> cache = stamp ? IconRasterCache::user() : std::nullopt;
  if (cache) {
    if (std::optional<IconRaster> kept = cache->find(file, pixelSize, *stamp)) return kept;
  }
  std::optional<IconRaster> raster = render(file, pixelSize);
  // A failed write costs the next start a rendering, nothing more.
  if (raster && cache) cache->store(file, pixelSize, *stamp, *raster);
  return raster;
}

Glib::RefPtr<Gdk::Pixbuf> pixbufOf(const IconRaster& raster, Argb colour) {
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, raster.width, raster.height);
  const std::size_t rowBytes = std::size_t(raster.width) * 4;
  for (int y = 0; y < raster.height; ++y) {
    guint8* row = pixbuf->get_pixels() + std::size_t(y) * pixbuf->get_rowstride();
    if (raster.kind == IconRasterKind::rgba) {
      std::copy_n(raster.pixels.data() + y * rowBytes, rowBytes, row);
      continue;
    }
    const std::uint8_t* coverage = raster.pixels.data() + std::size_t(y) * raster.width;
    for (int x = 0; x < raster.width; ++x) {
      guint8* p = row + x * 4;
      p[0] = redOf(colour);
      p[1] = greenOf(colour);
      p[2] = blueOf(colour);
      p[3] = static_cast<guint8>((coverage[x] * alphaOf(colour) + 127) / 255);
    }
  }
  return pixbuf;
}

int holds = 0;
// The icons made while held, in the order they were made; one that goes leaves the list.
std::vector<TintedIcon*>& heldIcons() {
  static std::vector<TintedIcon*> icons;
  return icons;
}

}  // namespace

TintedIconHold::TintedIconHold() { ++holds; }

TintedIconHold::~TintedIconHold() {
  if (--holds > 0) return;
  std::vector<TintedIcon*> icons = std::move(heldIcons());
  heldIcons().clear();
  for (TintedIcon* icon : icons) {
    icon->held_ = false;
    icon->load();
  }
}

bool TintedIconHold::active() { return holds > 0; }

std::string iconNameOf(const DiroMaterialIcon& icon) {
  auto theme = Gtk::IconTheme::get_default();
  if (icon.glyph.empty()) return "applications-system-symbolic";
  for (const std::string& name : {icon.glyph + "-symbolic", icon.glyph}) {
    if (theme->has_icon(name)) return name;
  }
  if (auto found = standIns().find(icon.glyph); found != standIns().end() && theme->has_icon(std::string(found->second))) {
    return std::string(found->second);
  }
  return "applications-system-symbolic";
}

TintedIcon::TintedIcon(std::string name, int pixelSize, Argb colour)
    : name_(std::move(name)), pixelSize_(pixelSize), colour_(colour) {
  start();
}

TintedIcon::TintedIcon(std::string name, int pixelSize, StyleColour)
    : name_(std::move(name)), pixelSize_(pixelSize), colour_(0), followsStyle_(true) {
  colour_ = styleColourNow();
  start();
}

void TintedIcon::start() {
  set_size_request(pixelSize_, pixelSize_);
  if (TintedIconHold::active()) {
    held_ = true;
    heldIcons().push_back(this);
    return;
  }
  load();
}

TintedIcon::~TintedIcon() {
  if (held_) std::erase(heldIcons(), this);
}

void TintedIcon::setColour(Argb colour) {
  if (!followsStyle_) tint(colour);
}

void TintedIcon::tint(Argb colour) {
  if (colour == colour_) return;
  colour_ = colour;
  if (held_) return;
  if (!raster_) {
    // An icon of its style's colour that is not kept is the image's icon name, coloured by GTK.
    if (!followsStyle_) load();
  } else if (raster_->kind == IconRasterKind::coverage) {
    setRaster(*raster_);
  }  // a full-colour icon does not take the colour
}

Argb TintedIcon::styleColourNow() {
  const Gdk::RGBA colour = get_style_context()->get_color(get_state_flags());
  auto byte = [](double channel) { return Argb(std::lround(std::clamp(channel, 0.0, 1.0) * 255)); };
  return byte(colour.get_alpha()) << 24 | byte(colour.get_red()) << 16 | byte(colour.get_green()) << 8 |
         byte(colour.get_blue());
}

// A change of the widget's state (or an ancestor's) that changes its colour restyles it.
void TintedIcon::on_style_updated() {
  Gtk::Image::on_style_updated();
  if (followsStyle_) tint(styleColourNow());
}

void TintedIcon::setRaster(const IconRaster& raster) {
  Glib::RefPtr<Gdk::Pixbuf> pixbuf = pixbufOf(raster, colour_);
  // GTK dims a full-colour image for an insensitive widget but not a symbolic icon, whose
  // insensitive colour is its style's; an image of a surface is drawn without that effect.
  if (followsStyle_ && raster.kind == IconRasterKind::coverage) {
    set(Gdk::Cairo::create_surface_from_pixbuf(pixbuf, 1));
  } else {
    set(pixbuf);
  }
}

bool TintedIcon::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Drawn by GTK as the image it holds, with the theme's icon effect where GTK applies one.
  if (followsStyle_) return Gtk::Image::on_draw(cr);
  Glib::RefPtr<Gdk::Pixbuf> pixbuf = get_pixbuf();
  if (!pixbuf) return true;
  picture_.paint(cr, pixbuf, (get_allocated_width() - pixbuf->get_width()) / 2,
                 (get_allocated_height() - pixbuf->get_height()) / 2);
  return true;
}

void TintedIcon::on_unrealize() {
  // The picture may live beside the window's pixels.
  picture_.drop();
  Gtk::Image::on_unrealize();
}

void TintedIcon::load() {
  Glib::RefPtr<Gtk::IconTheme> theme = Gtk::IconTheme::get_default();
  Gtk::IconInfo info = theme->lookup_icon(name_, pixelSize_, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info && !followsStyle_) info = theme->lookup_icon("image-missing", pixelSize_, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (std::optional<IconRaster> raster = info ? svgRaster(info, pixelSize_) : std::nullopt) {
    raster_ = std::make_unique<const IconRaster>(std::move(*raster));
    setRaster(*raster_);
    return;
  }
  raster_.reset();
  if (followsStyle_) {
    set_pixel_size(pixelSize_);
    set_from_icon_name(name_, Gtk::ICON_SIZE_BUTTON);
    return;
  }
  if (!info) {
    clear();
    return;
  }
  Gdk::RGBA ink;
  ink.set_rgba(redOf(colour_) / 255.0, greenOf(colour_) / 255.0, blueOf(colour_) / 255.0, alphaOf(colour_) / 255.0);
  bool symbolic = false;
  try {
    set(info.load_symbolic(ink, ink, ink, ink, symbolic));
  } catch (const Glib::Error&) {
    clear();
  }
}

}  // namespace diro::ui
