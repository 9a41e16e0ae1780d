#pragma once

// The parts of a vault import that need no toolkit: the thirty questions of the vault profile,
// the GPS area the place picker may hand back, and the key card file written into Downloads.

#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_local_file.h>
#include <diro/protection/dirav_vault.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::protection {

// The questions of the vault profile, in the order their answers are sent.
extern const std::array<const char*, 30> kDiravProfileQuestions;

inline constexpr double kDiravAreaSmallestRadius = 25;
inline constexpr double kDiravAreaLargestRadius = 10000;
inline constexpr const char* kDiravAreaRefused = "Choose an area, name it, and use a radius from 25 to 10,000 metres.";

// The area of a chosen point ({"latitude", "longitude"}), with "name" (trimmed) and "radius" (a
// decimal number of metres from 25 to 10,000); nothing without a point, with a blank name, or a
// radius that is not such a number.
std::optional<platform::Json> diroDiravArea(const std::optional<platform::Json>& point, std::string_view name,
                                            std::string_view radiusText);

// The eight lines of the key card of an import whose state carries "keyCard" {"room",
// "roomNumber"}; StateError "Dirav sent no key card for this file." without one.
std::vector<std::string> diroDiravKeyCardLines(const DiroDiravImport& import);

struct DiroDiravKeyCardDependencies {
  platform::Clock* clock = nullptr;  // the time in the file's name; none: the system clock
  DiroToolRunner runTool = diroDefaultToolRunner();
};

// Writes the key card as "Dirav-key-<import id>-<micros>.txt" into `downloads` (made with its
// parents when missing): created exclusively, made 600 by "/bin/chmod", then the eight lines
// written and flushed. `check` (the account) runs before the directory is made, before the
// lines are written and after. A file already created stays where it is on a failure.
platform::Task<std::filesystem::path> diroSaveDiravKeyCard(std::filesystem::path downloads,
                                                           std::shared_ptr<const DiroDiravImport> import,
                                                           std::function<void()> check,
                                                           DiroDiravKeyCardDependencies dependencies = {});

}  // namespace diro::protection
