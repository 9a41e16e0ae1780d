/*
 * Derives the colour style of a Dream area from its position in the id list and lays that style
 * over a base theme. Both families share one calculation: a family's base colour plus the position
 * times a signed step. The public functions pick the family; areaTheme then applies the style to a
 * copy of the base theme, which also carries the style itself as an extension.
 */
#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>

#include <diro_engine/errors.h>

#include <algorithm>
#include <string>

namespace diro::dashboard {
namespace {

using ui::Argb;

// A field's base value in each family and its signed step per area position.
struct AreaColor {
  Argb dream, awake;
  std::int64_t step;
};

constexpr AreaColor kSurface{0xFF17243A, 0xFF173A36, +0x010101};
constexpr AreaColor kAccent{0xFFE0B84F, 0xFF54DBBA, -0x030201};
constexpr AreaColor kHeading{0xFFF1D58A, 0xFF93E8D4, -0x010100};
constexpr AreaColor kInk{0xFFF6F0E2, 0xFFE0F8F2, -0x000101};
constexpr AreaColor kRule{0xFF64748B, 0xFF51999E, +0x010001};
// The steps leave the top byte alone, so the selection keeps alpha 0x30 and the focus colour below
// keeps 0x50 in each area.
constexpr AreaColor kSelection{0x30E0B84F, 0x3054DBBA, +0x010100};
constexpr AreaColor kFocus{0x50E0B84F, 0x5054DBBA, -0x010000};
constexpr AreaColor kSuccess{0xFF73B58C, 0xFF6FB98D, +0x000100};
constexpr AreaColor kWarning{0xFFE7A84B, 0xFF57DBBB, -0x010000};
constexpr AreaColor kError{0xFFFF8075, 0xFFF5987F, -0x000100};

// Besides the family, the position in kDiroAreaIds alone decides the colours, so reordering that
// list recolours the areas. An unlisted id throws instead of falling back to some area.
std::size_t areaIndex(std::string_view areaId) {
  const auto found = std::find(kDiroAreaIds.begin(), kDiroAreaIds.end(), areaId);
  if (found == kDiroAreaIds.end()) throw ArgumentError("area", std::string(areaId), "unknown Dream area");
  return static_cast<std::size_t>(found - kDiroAreaIds.begin());
}

// At position 2 in the dream family the surface is 0xFF17243A + 2 * 0x010101 = 0xFF19263C, while
// the accent's negative step takes it down to 0xFFDAB44D.
DiroDreamAreaStyle styleAt(std::string_view areaId, bool awake) {
  const auto i = static_cast<std::int64_t>(areaIndex(areaId));
  // Sums on the 32-bit value: no channel leaves its byte for the ten positions.
  auto at = [i, awake](const AreaColor& c) { return static_cast<Argb>((awake ? c.awake : c.dream) + i * c.step); };
  DiroDreamAreaStyle s;
  s.surface = at(kSurface);
  s.accent = at(kAccent);
  s.heading = at(kHeading);
  s.ink = at(kInk);
  s.rule = at(kRule);
  s.selection = at(kSelection);
  s.focus = at(kFocus);
  s.success = at(kSuccess);
  s.warning = at(kWarning);
  s.error = at(kError);
  return s;
}

ui::ThemeData areaVariant(const ui::ThemeData& base, const DiroDreamAreaStyle& s) {
  ui::ThemeData t = base;
  // The success and warning colours are set on no theme field below; they travel in this extension
  // only.
  t.extensions = base.extensionsReplacing(std::make_shared<const DiroDreamAreaStyle>(s));
  t.card.color = s.surface;
  t.card.surfaceTint = 0x00000000;
  t.iconTheme.color = s.accent;
  t.primaryIconTheme.color = s.accent;
  t.listTile.iconColor = s.accent;
  t.listTile.textColor = s.ink;
  t.listTile.selectedColor = s.heading;
  t.listTile.selectedTileColor = s.selection;
  t.divider.color = s.rule;
  t.divider.thickness = 0.5;
  t.progressIndicator.color = s.accent;
  t.progressIndicator.linearTrackColor = ui::withOpacity(s.rule, 0.45);
  t.textTheme.titleMedium.color = s.heading;
  t.textTheme.bodyMedium.color = s.ink;
  t.focusColor = s.focus;
  ui::InputDecorationTheme& input = t.inputDecoration;
  input.iconColor = input.prefixIconColor = input.suffixIconColor = s.accent;
  // Starts from the base's error style so that its other settings survive the recolouring; a
  // default style stands in when there is none.
  ui::TextStyle error = input.errorStyle.value_or(ui::TextStyle{});
  error.color = s.error;
  input.errorStyle = error;
  return t;
}

}  // namespace

bool DiroDreamAreaStyle::equals(const ui::ThemeExtension& other) const {
  const auto* o = dynamic_cast<const DiroDreamAreaStyle*>(&other);
  return o && *o == *this;
}

std::shared_ptr<const ui::ThemeExtension> DiroDreamAreaStyle::lerp(const std::shared_ptr<const ui::ThemeExtension>& self,
                                                                   const ui::ThemeExtension* other, double t) const {
  const auto* o = dynamic_cast<const DiroDreamAreaStyle*>(other);
  // Styles switch rather than blend: at t = 0.49 the result is still self, at 0.5 it is a copy of
  // the other style. A null or foreign extension leaves self in place.
  if (!o || t < 0.5) return self;
  return std::make_shared<const DiroDreamAreaStyle>(*o);
}

DiroDreamAreaStyle DiroDreamKiss1250::areaStyle(std::string_view areaId) { return styleAt(areaId, false); }
DiroDreamAreaStyle DiroAwakeThemes::areaStyle(std::string_view areaId) { return styleAt(areaId, true); }

ui::ThemeData DiroDreamKiss1250::areaTheme(std::string_view areaId, const ui::ThemeData& base) {
  return areaVariant(base, areaStyle(areaId));
}

ui::ThemeData DiroAwakeThemes::areaTheme(std::string_view areaId, const ui::ThemeData& base) {
  return areaVariant(base, areaStyle(areaId));
}

}  // namespace diro::dashboard
