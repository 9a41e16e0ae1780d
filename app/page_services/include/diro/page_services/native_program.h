#pragma once

// DiroNativeProgram: the built-in programs whose pages live in other subsystems, in their
// fixed order, with id, title, description, category and icon. The catalogue (the hub's list)
// holds the same programs in the order the hub shows them, University before Jobs; every other
// reader keeps the enumeration's order.

#include <diro/ui/material_icon.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace diro::page_services {

enum class DiroNativeOsCategory { account, social, lumbra, productivity, create, personal, mission, system };

// "Account", "Social", ...
std::string_view categoryLabel(DiroNativeOsCategory category);

enum class DiroNativeProgram {
  profile, wallet, mail, tutorial, zazev, kaeloOnline, doorways, vuzuviza, acorn, accent,
  zozaziMaps, orvonixMaps, boost, counselor, guide, healing, jobs, university, paint, calendar,
  chef, news, journal, ministry, missionary, diagnosticsSettings,
};

struct DiroNativeProgramInfo {
  DiroNativeProgram program;
  std::string_view member;
  std::string_view id;
  std::string_view title;
  std::string_view description;
  DiroNativeOsCategory category;
  ui::DiroMaterialIcon icon;
};

inline constexpr std::size_t kNativeProgramCount = 26;

// Every program in its fixed order.
const std::array<DiroNativeProgramInfo, kNativeProgramCount>& nativePrograms();
// Every program in the catalogue's order.
const std::array<DiroNativeProgram, kNativeProgramCount>& nativeProgramCatalogue();
const DiroNativeProgramInfo& infoOf(DiroNativeProgram program);
// The program with exactly that id (the text after "os/"), or none.
std::optional<DiroNativeProgram> nativeProgramById(std::string_view id);
// "DiroNativeProgram.kaeloOnline".
std::string toString(DiroNativeProgram program);
// "DiroNativeOsCategory.lumbra".
std::string toString(DiroNativeOsCategory category);
// "lumbra".
std::string_view memberName(DiroNativeOsCategory category);

}  // namespace diro::page_services
