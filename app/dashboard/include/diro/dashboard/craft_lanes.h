#pragma once

// Craft lanes: the fifty named kinds of surface of the assistant's conversation and tool
// screens, each with a fixed craft style derived from its position in the lane list, and the
// dream theme set that gives a subtree the variant of one lane.

#include <diro/ui/theme_data.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace diro::dashboard {

class DiroItalianCraftStyle final : public ui::ThemeExtension {
 public:
  std::string id;
  ui::Argb surface = 0, contour = 0, accent = 0, title = 0, body = 0;
  double spacing = 0, radius = 0, elevation = 0;
  ui::Argb focus = 0, status = 0;

  std::type_index type() const override { return typeid(DiroItalianCraftStyle); }
  bool equals(const ui::ThemeExtension& other) const override;
  std::shared_ptr<const ui::ThemeExtension> lerp(const std::shared_ptr<const ui::ThemeExtension>& self,
                                                 const ui::ThemeExtension* other, double t) const override;
  bool operator==(const DiroItalianCraftStyle& o) const {
    return id == o.id && surface == o.surface && contour == o.contour && accent == o.accent && title == o.title &&
           body == o.body && spacing == o.spacing && radius == o.radius && elevation == o.elevation &&
           focus == o.focus && status == o.status;
  }
};

struct DiroItalianKissLane {
  std::string id;
  std::shared_ptr<const DiroItalianCraftStyle> style;
};

// Marks a theme as a craft foundation; it has no fields.
class DiroItalianCraftRegistry final : public ui::ThemeExtension {
 public:
  std::type_index type() const override { return typeid(DiroItalianCraftRegistry); }
  bool equals(const ui::ThemeExtension& other) const override { return other.type() == type(); }
  std::shared_ptr<const ui::ThemeExtension> lerp(const std::shared_ptr<const ui::ThemeExtension>& self,
                                                 const ui::ThemeExtension* other, double t) const override {
    return self;
  }
};

class DiroItalianKiss1850 {
 public:
  // The fifty lanes in list order, built once.
  static const std::vector<DiroItalianKissLane>& lanes();
  static const DiroItalianKissLane* lane(std::string_view laneId);
  // The dream variant of a lane; the very base for an unknown lane.
  static std::shared_ptr<const ui::ThemeData> themeFor(std::string_view laneId,
                                                       const std::shared_ptr<const ui::ThemeData>& base);
  // The base with a craft registry, computed once per base object.
  static std::shared_ptr<const ui::ThemeData> foundation(const std::shared_ptr<const ui::ThemeData>& base);
};

namespace detail {
// A list of lanes with its id map.
struct LaneSet {
  std::vector<DiroItalianKissLane> lanes;
  std::unordered_map<std::string_view, const DiroItalianKissLane*> byId;

  explicit LaneSet(std::vector<DiroItalianKissLane> list);
  LaneSet(const LaneSet&) = delete;  // the map points into the list
  LaneSet& operator=(const LaneSet&) = delete;
  const DiroItalianKissLane* find(std::string_view laneId) const;
};

// The lane variant of a foundation: text, colour scheme, card and focus from `style`; the
// cards' corners rounded (dream) or bevelled (awake).
ui::ThemeData craftVariant(const ui::ThemeData& foundation, const std::shared_ptr<const DiroItalianCraftStyle>& style,
                           ui::CornerForm corners);
// A copy of `base` whose extensions end with a new registry.
std::shared_ptr<const ui::ThemeData> withCraftRegistry(const ui::ThemeData& base);
}  // namespace detail

}  // namespace diro::dashboard
