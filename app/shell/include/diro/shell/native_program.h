#pragma once

// DiroNativeProgram: the built-in programs whose pages live in other subsystems, in their
// fixed order, with id, title, description, category and icon.

#include <diro/ui/material_icon.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace diro::shell {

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
const DiroNativeProgramInfo& infoOf(DiroNativeProgram program);
// The program with exactly that id (the text after "os/"), or none.
std::optional<DiroNativeProgram> nativeProgramById(std::string_view id);
// "DiroNativeProgram.kaeloOnline".
std::string toString(DiroNativeProgram program);

}  // namespace diro::shell
