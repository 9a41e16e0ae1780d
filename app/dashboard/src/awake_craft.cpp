// The awake craft set: the dream lanes' styles put through the awake colour table.

#include <diro/dashboard/awake_themes.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/weak_identity_cache.h>

#include <unordered_map>
#include <vector>

namespace diro::dashboard {
namespace {

using ui::Argb;

// The rows of the awake colour table that the craft styles and the themes of this family
// look up; any other colour has no awake counterpart of its own and stays as it is.
const std::unordered_map<Argb, Argb>& awakeTable() {
  // Built once, on first use. Lookups match the whole 32-bit value, alpha included, so the same
  // gold needs separate rows for 0xFFE0B84F, 0x66E0B84F and 0x1FE0B84F.
  static const std::unordered_map<Argb, Argb> table = [] {
    std::unordered_map<Argb, Argb> rows = {
        {0xFFE0B84F, 0xFF54DBBA}, {0xFFD8BD83, 0xFF79E2C9}, {0xFFFFF8E8, 0xFFECFBF7}, {0xFF111C2D, 0xFF112D2A},
        {0xFF0C1524, 0xFF0C2421}, {0xFF8B7BFF, 0xFF7BF7FF}, {0xFF6DA8FF, 0xFF6DF6FF}, {0x1FE0B84F, 0x1F54DBBA},
        {0xFFFFFFFF, 0xFFFFFFFF},
    };
    // The craft styles' colours, by field, for k = 0..5: dream value -> awake value.
    const Argb surface[6] = {0xFF112A27, 0xFF132C29, 0xFF152E2B, 0xFF17302D, 0xFF19322F, 0xFF1B3431};
    const Argb contour[6] = {0xFF305C57, 0xFF305E58, 0xFF315F5A, 0xFF32605B, 0xFF32625C, 0xFF33635D};
    const Argb accent[6] = {0xFF57DBBB, 0xFF59DCBC, 0xFF5CDCBD, 0xFF5EDDBE, 0xFF61DDBF, 0xFF63DEC0};
    const Argb title[6] = {0xFFE0F9F3, 0xFFDFF8F2, 0xFFDDF8F1, 0xFFDCF7F1, 0xFFDAF7F0, 0xFFD8F7EF};
    const Argb body[6] = {0xFFB4D6D8, 0xFFB3D6D8, 0xFFB2D5D8, 0xFFB2D5D7, 0xFFB1D5D7, 0xFFB0D4D7};
    const Argb focus[6] = {0x6654DBBA, 0x6655DBBB, 0x6656DBBB, 0x6657DBBB, 0x6658DBBC, 0x6658DCBC};
    const Argb status[6] = {0xFF88C5A0, 0xFF54DBBA, 0xFFF0A38F, 0xFF9AD1D4, 0xFF91E8D3, 0xFFA6D6D9};
    const Argb dreamStatus[6] = {0xFF94B99A, 0xFFE0B84F, 0xFFF0A08F, 0xFF9AB8D4, 0xFFD9C7A0, 0xFFB8A6D9};
    // The dream keys are computed, and must equal the dream lanes' colours exactly or the lookup
    // passes them through unchanged. For k = 2 the surface key is 0xFF111A2A + 2 * 0x020302 =
    // 0xFF15202E, which maps to 0xFF152E2B.
    for (Argb k = 0; k < 6; ++k) {
      rows[0xFF111A2A + k * 0x020302] = surface[k];
      rows[0xFF354257 + k * 0x010101] = contour[k];
      rows[0xFFD8B85A + k * 0x030200] = accent[k];
      rows[0xFFFFF4DA - k * 0x010101] = title[k];
      rows[0xFFB7C3D5 - k * 0x000101] = body[k];
      rows[0x66E0B84F + k * 0x010100] = focus[k];
      // Status colours follow no regular step, so both sides are listed and paired by index. The
      // key at k = 1, 0xFFE0B84F, is already in the table from the first rows; both entries give
      // 0xFF54DBBA, and they have to stay equal because this assignment overwrites the earlier
      // one.
      rows[dreamStatus[k]] = status[k];
    }
    return rows;
  }();
  return table;
}

// Made once from the dream lanes, in their order and with their ids, so one lane id finds its
// style in either family. Only the style differs, having gone through craftStyle.
const detail::LaneSet& awakeLanes() {
  static const detail::LaneSet set = [] {
    std::vector<DiroItalianKissLane> lanes;
    for (const DiroItalianKissLane& lane : DiroItalianKiss1850::lanes()) {
      lanes.push_back({lane.id, DiroAwakeFlair::craftStyle(lane.style)});
    }
    return detail::LaneSet(std::move(lanes));
  }();
  return set;
}

platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData>& awakeFoundations() {
  // Allocated once and never deleted, so the cache is still usable by code that runs during static
  // destruction.
  static auto* cache = new platform::WeakIdentityCache<ui::ThemeData, ui::ThemeData>("diro-awake-craft-foundations");
  return *cache;
}

platform::WeakIdentityCache<DiroItalianCraftStyle, DiroItalianCraftStyle>& craftStyles() {
  static auto* cache =
      new platform::WeakIdentityCache<DiroItalianCraftStyle, DiroItalianCraftStyle>("diro-awake-craft-styles");
  return *cache;
}

}  // namespace

bool DiroAwakeFlair::isAwake(const Gtk::Widget& context) { return page_services::DiroAppearanceScope::isAwake(context); }

Argb DiroAwakeFlair::colorValue(Argb colour) {
  const auto& table = awakeTable();
  const auto found = table.find(colour);
  return found == table.end() ? colour : found->second;
}

std::shared_ptr<const DiroItalianCraftStyle> DiroAwakeFlair::craftStyle(
    const std::shared_ptr<const DiroItalianCraftStyle>& dream) {
  return craftStyles().obtain(dream, [](const DiroItalianCraftStyle& d) {
    // The colours are changed on a copy, because the dream style is shared with the dream lanes.
    // Fields other than these seven colours and the radius carry over as they are.
    auto awake = std::make_shared<DiroItalianCraftStyle>(d);
    for (Argb* colour : {&awake->surface, &awake->contour, &awake->accent, &awake->title, &awake->body, &awake->focus,
                         &awake->status}) {
      *colour = colorValue(*colour);
    }
    // A fixed value for the awake family, whatever radius the dream style has.
    awake->radius = 8;
    return awake;
  });
}

const DiroItalianKissLane* DiroAwakeThemes::awakeLane(std::string_view laneId) { return awakeLanes().find(laneId); }

std::shared_ptr<const ui::ThemeData> DiroAwakeThemes::italianFoundation(const std::shared_ptr<const ui::ThemeData>& base) {
  return awakeFoundations().obtain(base, [](const ui::ThemeData& theme) { return detail::withCraftRegistry(theme); });
}

std::shared_ptr<const ui::ThemeData> DiroAwakeThemes::craftTheme(std::string_view laneId,
                                                                 const std::shared_ptr<const ui::ThemeData>& base) {
  const DiroItalianKissLane* lane = awakeLane(laneId);
  // An unknown lane id is no error: the caller gets back the very pointer it passed in, without
  // the craft registry added.
  if (!lane) return base;
  // A found lane yields a new theme object on each call, so two results for the same lane and base
  // are not the same pointer. The foundation's temporary pointer lives until the end of this full
  // expression, which keeps the dereferenced theme alive while craftVariant reads it.
  return std::make_shared<const ui::ThemeData>(
      detail::craftVariant(*italianFoundation(base), lane->style, ui::CornerForm::bevelled));
}

}  // namespace diro::dashboard
