#pragma once

// The awake theme family: the area, calls-page, Codex and craft variants of the awake
// appearance, and DiroAwakeFlair, which turns dream colours and craft styles into their awake
// twins.

#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/craft_lanes.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/widget.h>

#include <memory>
#include <string_view>

namespace diro::dashboard {

class DiroAwakeThemes {
 public:
  static constexpr ui::Argb kCallPrimary = 0xFF82C39C;

  static ui::ThemeData areaTheme(std::string_view areaId, const ui::ThemeData& base);
  static DiroDreamAreaStyle areaStyle(std::string_view areaId);
  static ui::ThemeData callCenterTheme(const ui::ThemeData& base) { return base_(base, kCallPrimary); }
  static ui::ThemeData base_(const ui::ThemeData& base, ui::Argb primary);
  // The awake Codex reading theme; `artifacts` for the artifacts collection.
  static ui::ThemeData codexTheme(const ui::ThemeData& base, bool artifacts);
  // codexTheme over the touch-friendly variant of `base`.
  static ui::ThemeData codexSurfaceTheme(const ui::ThemeData& base, bool artifacts);

  // The awake variant of a craft lane; the very base for an unknown lane.
  static std::shared_ptr<const ui::ThemeData> craftTheme(std::string_view laneId,
                                                         const std::shared_ptr<const ui::ThemeData>& base);
  // The base with a craft registry, computed once per base object (a cache of its own).
  static std::shared_ptr<const ui::ThemeData> italianFoundation(const std::shared_ptr<const ui::ThemeData>& base);
  // The awake lane of an id, or null.
  static const DiroItalianKissLane* awakeLane(std::string_view laneId);
};

class DiroAwakeFlair {
 public:
  static bool isAwake(const Gtk::Widget& context);
  // The awake twin of a dream craft style, cached per style object.
  static std::shared_ptr<const DiroItalianCraftStyle> craftStyle(const std::shared_ptr<const DiroItalianCraftStyle>& dream);
  // The awake counterpart of a dream colour; a colour the table does not list comes back as it is.
  static ui::Argb colorValue(ui::Argb colour);
};

}  // namespace diro::dashboard
