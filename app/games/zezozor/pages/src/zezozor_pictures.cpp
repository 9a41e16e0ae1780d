/*
 * Loads the sprite sheet, the reserve picture and the font from the asset bundle, turning encoded
 * picture bytes into Cairo surfaces for the painters.
 */
#include <diro/games/zezozor/pages/zezozor_pictures.h>

#include <diro/platform/asset_bundle.h>
#include <diro/ui/application_fonts.h>

#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>

#include <filesystem>
#include <optional>

namespace diro::games {
namespace {

// The first frame of an encoded picture; the decoder is released before this returns.
ZezozorPicture decoded(const std::string& bytes) {
  auto loader = Gdk::PixbufLoader::create();
  loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
  // Closing ends the decoding and raises an error for incomplete data, so it comes before the
  // frame is fetched.
  loader->close();
  Glib::RefPtr<Gdk::Pixbuf> frame = loader->get_pixbuf();
  if (!frame || frame->get_width() <= 0 || frame->get_height() <= 0) {
    throw std::runtime_error("The picture has no frame.");
  }
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, frame->get_width(), frame->get_height());
  auto cr = Cairo::Context::create(surface);
  // Painting through Cairo converts the pixbuf's straight alpha to the premultiplied form of
  // ARGB32.
  Gdk::Cairo::set_source_pixbuf(cr, frame, 0, 0);
  cr->paint();
  surface->flush();
  return surface;
}

}  // namespace

// All or nothing: if the reserve picture fails, the finished sprite sheet is dropped too, and the
// caller receives empty pictures rather than an exception.
platform::Task<ZezozorPictures> loadZezozorPictures() {
  ZezozorPictures pictures;
  try {
    const std::string sheet = co_await platform::AssetBundle::read(kZezozorSpriteSheetAsset);
    pictures.spriteSheet = decoded(sheet);
    const std::string reserve = co_await platform::AssetBundle::read(kZezozorReserveAsset);
    pictures.reserve = decoded(reserve);
  } catch (...) {
    // Whatever was decoded goes; the vector drawings stand in.
    co_return ZezozorPictures{};
  }
  co_return pictures;
}

bool loadZezozorFont() {
  // Runs once per process, so a failure is remembered as well and not tried again.
  static const bool loaded = [] {
    const std::filesystem::path file = platform::AssetBundle::root() / kZezozorFontAsset;
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ui::addApplicationFonts(file.parent_path());
  }();
  return loaded;
}

}  // namespace diro::games
