#include <diro/ui/application_fonts.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <system_error>

namespace diro::ui {

bool addApplicationFonts(const std::filesystem::path& directory) {
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) return false;
  FcConfig* config = FcConfigGetCurrent();
  if (!FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(directory.c_str()))) return false;
  // Pango keeps its own view of the font configuration: tell it the set changed.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  return true;
}

}  // namespace diro::ui
