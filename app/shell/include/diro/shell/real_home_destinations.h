#pragma once

// Which destination ids the home opens on this phone, and what each of them opens. An id is
// supported when the launcher catalogue holds it enabled and it is one of the fixed ids or a
// member of one of the seven families (a prefix followed by a member's name, or, for the
// Boost and native-program families, the member's id text). The families are tried in a
// fixed order: native program, Boost route, assistant system route, church section,
// community section, community page, game. Free of the toolkit, so that the dashboard and
// the tests read the same table the home dispatches by.

#include <diro/games/game_kind.h>
#include <diro/messenger/social_navigation.h>
#include <diro/page_services/native_program.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace diro::shell {

using page_services::DiroNativeProgram;
using page_services::DiroNativeProgramInfo;
using page_services::infoOf;
using page_services::nativePrograms;

// The Boost routes ("boost/" + id text) and the assistant's system routes ("ostrel/system/" +
// member name), in their enumeration order.
inline constexpr std::array<std::string_view, 12> kDiroNativeBoostRoutes = {
    "stress-management", "raruz", "davodazi", "action", "zarizud", "simulator",
    "problem-solving", "truth-detector", "deep-thinking", "priority", "boost-3d", "app-3d"};
inline constexpr std::array<std::string_view, 11> kDiroNativeOstrelRoutes = {
    "core", "chat", "lux", "coreGovernor", "deviceGovernor", "powerGovernor", "speedGovernor",
    "blueBridge", "greenBridge", "purpleBridge", "redBridge"};
inline constexpr std::array<std::string_view, 3> kDiroChurchSections = {"sacraments", "stories", "sermons"};

// The 63 fixed ids, in their order.
const std::array<std::string_view, 63>& diroRealHomeFixedDestinations();

// The family matchers: the first member whose prefixed name equals `id` exactly, or none.
std::optional<DiroNativeProgram> ringNativeProgram(std::string_view id);
std::optional<std::string_view> ringBoostRoute(std::string_view id);
std::optional<std::string_view> ringOstrelSystemRoute(std::string_view id);
std::optional<std::string_view> ringChurchSection(std::string_view id);
std::optional<messenger::DiroSocialSection> ringSocialSection(std::string_view id);
std::optional<messenger::DiroSocialDestination> ringSocialDestination(std::string_view id);
std::optional<games::GameKind> ringGameKind(std::string_view id);

// The supported-id rule; the dashboard filters the favourites with it too.
bool diroRealHomeSupportsRingDestination(std::string_view id);

// What a supported id opens: a page (named by its class) or an opener of the home (named by
// its step), with what it is opened on; `home` pops to the dashboard (and selects a persona
// pane); `accepted` opens nothing.
struct DiroRealHomeTarget {
  enum class Kind { home, page, opener, accepted };
  Kind kind = Kind::accepted;
  // "DiroCalculatorPage", "_openPhone", ...; empty for home and accepted.
  std::string name;
  // What the page or opener is given beyond the home's services: "messages: true",
  // "section: sacraments", "tab: walmart", "kind: memory", "persona: 1"; often empty.
  std::string argument;
  bool operator==(const DiroRealHomeTarget&) const = default;
};

// The target of `id` by the dispatch order, or none for an id the dispatch does not route.
// It does not consult the catalogue: diroRealHomeSupportsRingDestination decides whether an
// id may be opened at all.
std::optional<DiroRealHomeTarget> diroRealHomeTargetOf(std::string_view id);

// The refusal's sentence: Ring Press destination "<id>" has no Linux route.
std::string diroRingPressNoRouteMessage(std::string_view id);

}  // namespace diro::shell
