/*
 * Derives fifty fixed dark styles, one per lane id, and lays any of them over a given base theme.
 * The styles are computed together on first use and shared from then on. A lane theme is made in
 * two steps: a foundation, which is the base plus a registry extension, is obtained through a
 * cache, and a copy of it is then recoloured with the lane's style. An id that is not in the table
 * yields the base unchanged.
 */
#include <diro/dashboard/craft_lanes.h>

#include <diro/platform/weak_identity_cache.h>

#include <array>
#include <unordered_map>

namespace diro::dashboard {
namespace {

using ui::Argb;

// A lane's position decides its colours and sizes, so inserting or reordering ids restyles the
// lanes that shift; add new ones at the end. The array size must match the list, since too few
// entries would leave null ids.
constexpr std::array<const char*, 50> kLaneIds = {
    "conversation-user",   "conversation-ostrel", "conversation-system", "conversation-citations",
    "conversation-actions", "composer-field",     "composer-send",       "composer-container",
    "composer-voice",      "composer-status",     "research-query",      "research-results",
    "research-source",     "research-preview",    "research-offline",    "conqueror-query",
    "conqueror-passages",  "conqueror-answer",    "conqueror-evidence",  "conqueror-empty",
    "control-overview",    "control-slider",      "control-proposal",    "control-confirm",
    "control-receipt",     "diagnostic-summary",  "diagnostic-metric",   "diagnostic-unavailable",
    "diagnostic-refresh",  "diagnostic-detail",   "history-list",        "history-turn",
    "history-date",        "history-search",      "history-empty",       "media-image",
    "media-audio",         "media-progress",      "media-caption",       "media-error",
    "state-loading",       "state-empty",         "state-error",         "state-retry",
    "state-complete",      "shell-header",        "shell-navigation",    "shell-sheet",
    "shell-dialog",        "shell-accessibility"};

constexpr std::array<Argb, 6> kStatus = {0xFF94B99A, 0xFFE0B84F, 0xFFF0A08F, 0xFF9AB8D4, 0xFFD9C7A0, 0xFFB8A6D9};

// Derives a style from the lane's index alone. For n = 7, "composer-container", k is 1: surface
// 0xFF131D2C, spacing 14, radius 20, elevation 0.25 and the second status colour. The cycles of 6,
// 5, 4 and 3 repeat together only after 60 steps, so no two of the fifty lanes get the same
// combination.
std::shared_ptr<const DiroItalianCraftStyle> dreamStyle(std::size_t n) {
  const Argb k = static_cast<Argb>(n % 6);
  auto style = std::make_shared<DiroItalianCraftStyle>();
  style->id = kLaneIds[n];
  // Sums on the 32-bit value; no channel leaves its byte for k in 0..5.
  style->surface = 0xFF111A2A + k * 0x020302;
  style->contour = 0xFF354257 + k * 0x010101;
  style->accent = 0xFFD8B85A + k * 0x030200;
  style->title = 0xFFFFF4DA - k * 0x010101;
  style->body = 0xFFB7C3D5 - k * 0x000101;
  style->spacing = 12.0 + static_cast<double>(n % 5);
  style->radius = 14.0 + 2.0 * static_cast<double>(n % 4);
  style->elevation = 0.25 * static_cast<double>(n % 3);
  style->focus = 0x66E0B84F + k * 0x010100;
  style->status = kStatus[k];
  return style;
}

const detail::LaneSet& dreamSet() {
  static const detail::LaneSet set = [] {
    std::vector<DiroItalianKissLane> lanes;
    for (std::size_t n = 0; n < kLaneIds.size(); ++n) lanes.push_back({kLaneIds[n], dreamStyle(n)});
    // Built directly in the static, without a copy. That matters because the id map points into
    // the lane vector, and a copied map would still point into the source's vector. Lane pointers
    // handed out stay valid until the program exits.
    return detail::LaneSet(std::move(lanes));
  }();
  return set;
}

platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData>& foundations() {
  // Allocated once and never deleted, so it can still be used while other statics are being
  // destroyed at exit.
  static auto* cache = new platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData>("diro-italian-foundations");
  return *cache;
}

}  // namespace

bool DiroItalianCraftStyle::equals(const ui::ThemeExtension& other) const {
  const auto* o = dynamic_cast<const DiroItalianCraftStyle*>(&other);
  return o && *o == *this;
}

// Styles are not blended but switched at the midpoint: t = 0.49 keeps this style, t = 0.5 gives
// the other. A null or differently typed target also keeps this one. The target comes as a raw
// pointer without ownership, so it is copied.
std::shared_ptr<const ui::ThemeExtension> DiroItalianCraftStyle::lerp(
    const std::shared_ptr<const ui::ThemeExtension>& self, const ui::ThemeExtension* other, double t) const {
  const auto* o = dynamic_cast<const DiroItalianCraftStyle*>(other);
  if (!o || t < 0.5) return self;
  return std::make_shared<const DiroItalianCraftStyle>(*o);
}

const std::vector<DiroItalianKissLane>& DiroItalianKiss1850::lanes() { return dreamSet().lanes; }

const DiroItalianKissLane* DiroItalianKiss1850::lane(std::string_view laneId) { return dreamSet().find(laneId); }

std::shared_ptr<const ui::ThemeData> DiroItalianKiss1850::foundation(const std::shared_ptr<const ui::ThemeData>& base) {
  return foundations().obtain(base, [](const ui::ThemeData& theme) { return detail::withCraftRegistry(theme); });
}

// Only the foundation goes through the cache; the recoloured theme is a new object on each call.
// For an unknown id the caller gets its own base pointer back, without the registry.
std::shared_ptr<const ui::ThemeData> DiroItalianKiss1850::themeFor(std::string_view laneId,
                                                                   const std::shared_ptr<const ui::ThemeData>& base) {
  const DiroItalianKissLane* found = lane(laneId);
  if (!found) return base;
  return std::make_shared<const ui::ThemeData>(
      detail::craftVariant(*foundation(base), found->style, ui::CornerForm::rounded));
}

namespace detail {

LaneSet::LaneSet(std::vector<DiroItalianKissLane> list) : lanes(std::move(list)) {
  // Stores addresses of the vector's elements, so the vector must not grow or be reordered
  // afterwards. With duplicate ids the first lane stays in the map.
  for (const DiroItalianKissLane& lane : lanes) byId.emplace(lane.id, &lane);
}

const DiroItalianKissLane* LaneSet::find(std::string_view laneId) const {
  const auto found = byId.find(laneId);
  return found == byId.end() ? nullptr : found->second;
}

std::shared_ptr<const ui::ThemeData> withCraftRegistry(const ui::ThemeData& base) {
  auto theme = std::make_shared<ui::ThemeData>(base);
  theme->extensions = base.extensionsReplacing(std::make_shared<const DiroItalianCraftRegistry>());
  return theme;
}

// The style must not be null, as it is dereferenced at once. The foundation is copied, so one
// foundation can serve many lanes.
ui::ThemeData craftVariant(const ui::ThemeData& foundation, const std::shared_ptr<const DiroItalianCraftStyle>& style,
                           ui::CornerForm corners) {
  const DiroItalianCraftStyle& s = *style;
  ui::ThemeData t = foundation;
  ui::TextTheme& text = t.textTheme;
  for (ui::TextStyle* heading : {&text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge,
                                 &text.headlineMedium, &text.headlineSmall, &text.titleLarge, &text.titleMedium,
                                 &text.titleSmall}) {
    heading->color = s.title;
  }
  for (ui::TextStyle* body : {&text.bodyLarge, &text.bodyMedium, &text.bodySmall}) body->color = s.body;
  for (ui::TextStyle* label : {&text.labelLarge, &text.labelMedium, &text.labelSmall}) label->color = s.accent;
  t.colorScheme.primary = s.accent;
  t.colorScheme.secondary = s.status;
  t.colorScheme.surface = s.surface;
  t.colorScheme.onSurface = s.body;
  t.card.color = s.surface;
  t.card.elevation = s.elevation;
  t.card.shadowColor = 0x00000000;
  t.card.surfaceTint = 0x00000000;
  t.card.margin = {s.spacing, s.spacing, s.spacing, s.spacing};
  t.card.shape = {s.radius, std::nullopt, ui::BorderSide{s.contour, 0.8}};
  // Has to follow the shape assignment, which would otherwise reset the corner form.
  t.card.shape.form = corners;
  t.focusColor = s.focus;
  // Attaches the shared style object itself, so widgets can read values that have no field in the
  // theme, such as spacing.
  t.extensions = foundation.extensionsReplacing(style);
  return t;
}

}  // namespace detail

}  // namespace diro::dashboard
