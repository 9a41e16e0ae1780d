#pragma once

// Theme variants of the shell's refined presentation (pages outside the dashboard while an
// appearance scope stands above them): one per named area, the calls page's, and the awake
// Codex reading theme, each in a dream and an awake family. Every builder is a pure function
// from a base theme to a new one; the pages choose the family by the appearance.

#include <diro/ui/theme_data.h>

#include <array>
#include <string_view>

namespace diro::dashboard {

// The area colours a theme carries, looked up by kind.
class DiroDreamAreaStyle final : public ui::ThemeExtension {
 public:
  ui::Argb surface = 0, accent = 0, heading = 0, ink = 0, rule = 0, selection = 0, focus = 0, success = 0,
           warning = 0, error = 0;

  std::type_index type() const override { return typeid(DiroDreamAreaStyle); }
  bool equals(const ui::ThemeExtension& other) const override;
  // Steps to the other style halfway through a theme change.
  std::shared_ptr<const ui::ThemeExtension> lerp(const std::shared_ptr<const ui::ThemeExtension>& self,
                                                 const ui::ThemeExtension* other, double t) const override;
  bool operator==(const DiroDreamAreaStyle& o) const {
    return surface == o.surface && accent == o.accent && heading == o.heading && ink == o.ink && rule == o.rule &&
           selection == o.selection && focus == o.focus && success == o.success && warning == o.warning &&
           error == o.error;
  }
};

// The areas in order; an area's position steps its colours.
inline constexpr std::array<std::string_view, 10> kDiroAreaIds = {
    "ostrel-conversation", "ostrel-composer", "calls",           "messages",         "home-apps",
    "settings",            "files",           "bible-prayer",    "codex-university", "store-rewards"};

class DiroDreamKiss1250 {
 public:
  // The dream variant of `base` for an area; throws ArgumentError ("area", "unknown Dream area")
  // for an id outside kDiroAreaIds.
  static ui::ThemeData areaTheme(std::string_view areaId, const ui::ThemeData& base);
  static DiroDreamAreaStyle areaStyle(std::string_view areaId);
};

class DiroWholePhoneKiss {
 public:
  static constexpr ui::Argb kPrimary = 0xFF8CB9A7;
  // The dream theme of the calls page.
  static ui::ThemeData callCenterTheme(const ui::ThemeData& base) { return base_(base, kPrimary); }
  static ui::ThemeData base_(const ui::ThemeData& base, ui::Argb primary);
};

}  // namespace diro::dashboard
