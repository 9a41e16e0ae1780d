#pragma once

// The orb sheet of the Shared Files screen: what one level of an orb holds (its folders, then
// its loose files as cards) and the actions on them. Every action closes the sheet with a
// DiroVeshSheetAnswer; the screen acts once the sheet is gone.

#include <diro/cloud/vesh_records.h>
#include <diro/platform/json.h>

#include <gtkmm/widget.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::cloud::pages {

enum class DiroVeshSheetAction { back, dirav, separate, folder, open, save };

struct DiroVeshSheetAnswer {
  DiroVeshSheetAction action = DiroVeshSheetAction::back;
  // The folder's place in the tree (folder), the share's in the level (open, save).
  std::size_t index = 0;
};

struct DiroVeshSheetCard {
  DiroVeshShare share;
  // "Your protected received copy", "Your permanent cloud copy" or "Your permanent local copy".
  std::optional<std::string> copyLine;
};

struct DiroVeshSheetContent {
  std::size_t shareCount = 0;
  // The heading of a level of one share.
  std::string onlyFileName;
  std::vector<platform::OrderedJson> folders;
  // The loose shares with their place in the level.
  std::vector<std::pair<std::size_t, DiroVeshSheetCard>> cards;
  bool received = true;
  bool busy = false;
  bool hasBack = false;
  // The top level of an orb of several shares.
  bool separable = false;
};

std::unique_ptr<Gtk::Widget> buildDiroVeshOrbSheet(DiroVeshSheetContent content);

}  // namespace diro::cloud::pages
