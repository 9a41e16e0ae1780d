#pragma once

// The temple suite's catalogue: the sections of entries that the home hands over, the four
// categories that are the faces of the temple cube, the purpose each entry serves on its face,
// and the regrouping of one face's entries into the sections the suite page shows.
//
//   std::vector<DiroDashSuiteSection> face = sectionsFor(homeSections, groupFor("Markets"));

#include <diro/ui/theme_data.h>

#include <gtkmm/widget.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::dashboard {

// How a section is drawn. The home marks every section it supplies `catalog`; sectionsFor
// gives only the other three.
enum class DiroDashSuiteLayout { featured, compact, shelf, catalog };

// What an entry shows in place of its plain title: a text of its own (the title style wins over
// its colour, size, weight and line height), or any other view (a live label such as an unread
// count), built anew for every card that shows it.
struct DiroDashSuiteLabel {
  std::optional<std::string> text;
  ui::TextStyle style;
  std::function<std::unique_ptr<Gtk::Widget>()> build;

  static DiroDashSuiteLabel ofText(std::string text, ui::TextStyle style = {}) {
    return {std::move(text), std::move(style), {}};
  }
  static DiroDashSuiteLabel ofView(std::function<std::unique_ptr<Gtk::Widget>()> build) {
    return {std::nullopt, {}, std::move(build)};
  }
  // A text with content (what the page lays out and measures in place of the title).
  bool isText() const { return text && !text->empty(); }
};

struct DiroDashSuiteAction {
  // The entry's name: also what its purpose and its hint are found by.
  std::string title;
  std::optional<DiroDashSuiteLabel> label;
  // The catalogue section the entry belongs to (for shelf entries, the one they came from).
  std::string category;
  // A name of the icon theme.
  std::string icon;
  std::function<void()> onOpen;
  // The widget key of the entry's card; none: the card has no key.
  std::optional<std::string> key;
  // Shown in an About dialog; the About button is there only when it is.
  std::optional<std::string> description;
  // Wraps the finished card (the home registers it as an eye-tracking target); returns what
  // the page shows in its place.
  std::function<std::unique_ptr<Gtk::Widget>(std::unique_ptr<Gtk::Widget> card)> decorate;
};

struct DiroDashSuiteSection {
  // A catalogue section's title, a purpose, "Faves" or "Recently opened".
  std::string title;
  std::vector<DiroDashSuiteAction> actions;
  DiroDashSuiteLayout layout = DiroDashSuiteLayout::catalog;
  // The line under the heading (shelves only).
  std::optional<std::string> subtitle;
};

// One category: a face of the cube.
struct DiroDashSuiteCategory {
  std::string_view name;
  std::string_view description;
  std::string_view icon;  // a name of the icon theme
  std::string_view keyWord;  // of the cover's key, "temple-group-" + key word
};

inline constexpr int kDiroDashSuiteFaces = 4;
// The four categories in face order 0 to 3.
const std::array<DiroDashSuiteCategory, kDiroDashSuiteFaces>& diroDashSuiteCategories();
// The category of a face (any integer: taken modulo 4, never negative).
const DiroDashSuiteCategory& diroDashSuiteCategory(int face);
// The face whose category is named `name`, or none.
std::optional<int> diroDashSuiteFaceNamed(std::string_view name);

// The purposes of a face in display order, and whether a purpose is drawn `featured`.
const std::vector<std::string>& diroDashSuitePurposes(int face);
bool diroDashSuiteFeatured(std::string_view purpose);

struct DiroDashSuitePurpose {
  int face;
  std::string purpose;
  bool operator==(const DiroDashSuitePurpose&) const = default;
};

// The face and purpose of an entry of the catalogue section `category` titled `title`: the
// first of the classification's rules that matches (exact comparisons).
DiroDashSuitePurpose _purposeFor(std::string_view category, std::string_view title);

// The face that a catalogue section's title stands for.
int groupFor(std::string_view category);

// The one line shown under an entry on the cards that describe it, by its exact title; an entry
// without a line of its own gets "Open <title>.".
std::string _destinationHint(std::string_view title);

// The sections the suite page shows for `face`: first the usage shelves ("Faves", and "Used in
// past 3 days" as "Recently opened") with their entries of this face, then the face's purposes
// in display order with the entries of the other sections; empty ones are left out.
std::vector<DiroDashSuiteSection> sectionsFor(const std::vector<DiroDashSuiteSection>& sections, int face);

}  // namespace diro::dashboard
