#pragma once

// The mail centre's session drafts and source filters. A draft lives only in the page's
// memory: nothing is delivered, uploaded or saved. None of the sources is connected, so only
// the filter "All" lists the drafts.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace diro::programs {

struct DiroMailDraft {
  std::string recipient;
  std::string subject;
  std::string letter;

  // The three texts without surrounding white space, or nothing when one of them is left
  // empty by that.
  static std::optional<DiroMailDraft> kept(std::string_view recipient, std::string_view subject,
                                           std::string_view letter);
  bool operator==(const DiroMailDraft&) const = default;
};

inline constexpr const char* kDiroMailAllSources = "All";
inline constexpr std::array<std::string_view, 8> kDiroMailSourceFilters{
    "All", "OS", "Personal", "Calendar", "Vesh", "Zozada Vivo", "Mansions", "Phone"};

// "mail-filter-" and the label in lower case with every blank a "-" ("mail-filter-zozada-vivo").
std::string diroMailFilterKey(std::string_view label);
// "Session outbox" for "All", else the label and " mail" ("Phone mail").
std::string diroMailOutboxTitle(std::string_view filter);

}  // namespace diro::programs
