/*
 * Builds suite sections and entries, so that the catalogue tests and the page tests work on the
 * same data. shellCatalogue walks a table of section and entry titles and calls suiteEntry for
 * each, keeping the table's order. Tests find an entry's widget by the key made here, so its form
 * must stay as it is.
 */
#pragma once

// The shell's suite catalogue as the home hands it over: its sections in order, the available
// entries only (hidden ones never reach the suite), every section marked `catalog`, and one
// installed desktop application at the end of "System & Apps".

#include <diro/dashboard/suite_catalogue.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace diro::dashboard::testing {

// Personal's Email gets the key "suite-Personal-Email". The section is part of the key because
// "Profile" stands in two sections. Without a description the page shows no About button.
inline DiroDashSuiteAction suiteEntry(const std::string& section, const std::string& title,
                                      std::optional<std::string> description = std::nullopt) {
  DiroDashSuiteAction action;
  action.title = title;
  action.category = section;
  action.icon = "applications-system-symbolic";
  action.key = "suite-" + section + "-" + title;
  action.description = std::move(description);
  return action;
}

// `installedApp` becomes the last entry of "System & Apps"; the default matches no rule and ends
// up under "Other Apps".
inline std::vector<DiroDashSuiteSection> shellCatalogue(const std::string& installedApp = "Inkscape") {
  const std::vector<std::pair<std::string, std::vector<std::string>>> catalogue{
      {"Faith & Worship",
       {"Divizivir", "Meditation", "VeriVude", "Bible", "Aleph", "Church", "Orvonix Radio", "Vezozoru Dari Viriv"}},
      {"Markets", {"zu-vaderezuz"}},
      {"Personal", {"Profile", "Email", "Fitness", "Orvonix Maps"}},
      {"Local discovery", {"Vuruza", "Craigslist"}},
      {"Productivity", {"Riduzoviv", "Dodure", "Calendar", "Journal", "University", "Jobs", "Calculator"}},
      {"Tools & Media",
       {"Science Center", "Paint", "Lights", "Ostrel Snap", "Video", "Voice Recorder", "News", "Games"}},
      {"System & Apps", {"Settings & Diagnostics", "Terminal", "Media Player", "YouTube", "Files", "Dara", installedApp}},
      {"Kaelo Online", {"Dropbox", "Kaelo World", "Trending Rooms", "Recent Chats", "Vadov List", "Profile"}},
      {"Your Rewards", {"Rewards", "Store", "Inventory", "Offer to God"}},
  };
  const std::vector<std::string> described{"Divizivir", "VeriVude",  "zu-vaderezuz",   "Vuruza", "Craigslist",
                                           "Riduzoviv", "Dodure",    "Jobs", "Science Center", "Paint"};
  std::vector<DiroDashSuiteSection> sections;
  for (const auto& [title, entries] : catalogue) {
    DiroDashSuiteSection section{title, {}, DiroDashSuiteLayout::catalog, std::nullopt};
    for (const std::string& entry : entries) {
      // Matched by title alone; "Paint" gets "About Paint, at length.", and a title not listed
      // gets no description.
      const bool hasAbout = std::find(described.begin(), described.end(), entry) != described.end();
      section.actions.push_back(
          suiteEntry(title, entry, hasAbout ? std::optional<std::string>("About " + entry + ", at length.") : std::nullopt));
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

}  // namespace diro::dashboard::testing
