#pragma once

// The messenger's two navigation enums. The shell's destination ids name a member by its
// name: "social/" + a destination opens that entry page, "social/section/" + a section opens
// the hub at that section.

#include <array>
#include <string>
#include <string_view>

namespace diro::messenger {

// The entry pages of the messenger navigator.
enum class DiroSocialDestination { world, trending, recent, vadov, profile };
// The sections of the hub.
enum class DiroSocialSection { home, conversations, rooms, mail, more };

inline constexpr std::array<DiroSocialDestination, 5> kDiroSocialDestinations = {
    DiroSocialDestination::world, DiroSocialDestination::trending, DiroSocialDestination::recent,
    DiroSocialDestination::vadov, DiroSocialDestination::profile};
inline constexpr std::array<DiroSocialSection, 5> kDiroSocialSections = {
    DiroSocialSection::home, DiroSocialSection::conversations, DiroSocialSection::rooms,
    DiroSocialSection::mail, DiroSocialSection::more};

// The member name ("world", "home").
std::string_view name(DiroSocialDestination destination);
std::string_view name(DiroSocialSection section);

// The text form: the enum name, a dot and the member name ("DiroSocialSection.home").
std::string toString(DiroSocialDestination destination);
std::string toString(DiroSocialSection section);

}  // namespace diro::messenger
