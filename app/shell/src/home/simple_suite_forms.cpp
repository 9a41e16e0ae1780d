// The two forms of the suite page: its own list (the phone form) and the dashboard's temple hub.

#include "simple_suite_page.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/suite_paint.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <cctype>

namespace diro::shell {

using dashboard::DiroSuitePaint;

namespace {

// Used both as the tile's minimum height and as the list's estimated row height, so the estimate
// follows when the tile size changes.
constexpr int kTileMinHeight = 76;
constexpr int kWellSize = 42;

// The lambda takes an unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold.
std::string upperCased(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// "ostrel-info-" + the label in lower case, spaces as "-".
std::string infoKey(const std::string& label) {
  // "Ostrel Boost" gives "ostrel-info-ostrel-boost". Labels that differ only in case, or in a
  // space against a hyphen, would share a key.
  std::string key = label;
  std::ranges::transform(key, key.begin(), [](unsigned char c) { return c == ' ' ? '-' : static_cast<char>(std::tolower(c)); });
  return "ostrel-info-" + key;
}

// One line is cut with an ellipsis at the end; with more lines the text wraps first and is cut
// after the last allowed line. The label is managed, so the caller has to put it into a container,
// which then owns it.
Gtk::Label* styled(const std::string& text, const ui::TextStyle& style, int lines = 1) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  if (lines > 1) {
    label->set_line_wrap(true);
    label->set_lines(lines);
  }
  ui::applyTextStyle(*label, style);
  return label;
}

// Section and tile id are both needed because one destination can stand on a shelf and in its own
// section. The result points into the given vector and is valid only until that vector changes, so
// callers use it at once or copy it. Null means the tile is no longer shown.
const SuiteEntry* entryIn(const std::vector<SuiteSection>& sections, const std::string& section, const std::string& tileId) {
  for (const SuiteSection& shown : sections) {
    if (shown.title != section) continue;
    for (const SuiteEntry& entry : shown.entries) {
      if (entry.tileId(section) == tileId) return &entry;
    }
  }
  return nullptr;
}

}  // namespace

// ---- The phone form

void SimpleSuitePage::buildPhoneForm() {
  // The empty destination selects the paint for the page itself, used for the bar, the list
  // background and the hints; tiles and headings ask for their own.
  const DiroSuitePaint& ground = DiroSuitePaint::forDestination("");
  auto* back = &dashboard::diroIconButton("go-previous-symbolic", "Back", "temple-suite-back");
  back->signal_clicked().connect([this] {
    if (options_.close) options_.close();
  });
  // The title, then the FAVES switch with its word, in one row: the bar gives every action that
  // is not an icon a row of its own.
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Label* title = styled(options_.title, {.size = 20, .weight = 600, .color = ground.accent}, 2);
  heading->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  // The word only while large text still lets it fit beside the switch.
  const page_services::DiroTextSizeController* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  // Decided once, while the form is built: the word is left out if it would be taller than 20 at
  // the current text scale, taken as 1.0 when there is no text size scope.
  if (ui::measureTextHeight(*this, "FAVES", {.size = 14}, textSize ? textSize->value() : 1.0, 0) <= 20) {
    heading->pack_start(*styled("FAVES", {.size = 14, .weight = 600, .color = ground.accent}), Gtk::PACK_SHRINK);
  }
  auto* faves = Gtk::make_managed<Gtk::Switch>();
  ui::setKey(*faves, "temple-faves-toggle");
  faves->set_valign(Gtk::ALIGN_CENTER);
  faves->set_active(usage_.favesEnabled());
  // Names the switch for assistive technology, which matters most when the visible word has been
  // left out.
  faves->get_accessible()->set_name("FAVES");
  faves->property_active().signal_changed().connect([this, faves] {
    // This comparison separates a tap from an echo. A tap makes the switch differ from the stored
    // setting, so it is saved; when the listener below moves the switch to match the setting, both
    // are equal and nothing is saved again.
    if (faves->get_active() != usage_.favesEnabled()) {
      lifetime_.spawn(usage_.setFavesEnabled(faves->get_active()), "Switching FAVES");
    }
  });
  // The listener holds the raw switch pointer, so the subscription must not outlast the form. A
  // usage change asks for a rebuild even if the switch stays put, since the shelves may have
  // changed too.
  usageChanges_ = usage_.listen([this, faves] {
    if (faves->get_active() != usage_.favesEnabled()) faves->set_active(usage_.favesEnabled());
    rebuildSoon_.ask();
  });
  heading->pack_start(*faves, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
                 .leading = back,
                 .title = heading,
                 .automaticallyImplyLeading = false,
                 .backgroundColor = ground.surface,
                 .foregroundColor = ground.accent}),
             Gtk::PACK_SHRINK);

  // Gives each row a key by its content rather than its position, so a row keeps its key when
  // others are added or removed above it.
  rows_ = std::make_unique<ui::VectorListModel<Row>>([](const Row& row) {
    switch (row.kind) {
      case Row::Kind::heading: return "temple-heading-" + row.section;
      case Row::Kind::hint: return "temple-hint-" + row.section;
      case Row::Kind::tile: break;
    }
    // A catalogue tile's id already begins with its section.
    if (row.tileId.starts_with(row.section + ":")) return "temple-row-" + row.tileId;
    // A tile listed outside its own section gets the shelf's name in front. "Tools:notes" is
    // "temple-row-Tools:notes" under Tools and "temple-row-Recent:Tools:notes" under Recent, so
    // both rows can be in the list together.
    return "temple-row-" + row.section + ":" + row.tileId;
  });
  // The model must exist before this call assigns to it, and the list below is created over a
  // model that already has its rows.
  refillRows();
  auto* ground_ = Gtk::make_managed<ui::ColoredBox>(ground.surface);
  list_ = Gtk::make_managed<ui::ListView>(*rows_, [this](int index) { return buildRow(index); },
                                          ui::ListViewOptions{.rowSpacing = 10,
                                                              .padding = {16, 12, 16, 24},
                                                              .estimatedRowHeight = kTileMinHeight,
                                                              .dropFocusOnDrag = true});
  ui::setKey(*list_, "temple-suite-scroll");
  // Moving the list moves the tiles under the user's gaze.
  list_->get_vadjustment()->signal_value_changed().connect([this] { eyeTracking_.suspend(); });
  ground_->add(*list_);
  pack_start(*ground_, Gtk::PACK_EXPAND_WIDGET);
}

// Flattens the sections into one run of rows: a heading, a hint for an empty faves or recent
// shelf, then the tiles. Rows carry only ids and text; buildRow finds the entry itself in shown_,
// so the two must be refreshed together. Other empty sections show a heading alone.
void SimpleSuitePage::refillRows() {
  shown_ = shownSections();
  std::vector<Row> rows;
  for (const SuiteSection& section : shown_) {
    // Only the displayed text is upper-cased. The section field keeps the original title, which
    // keys, paint and entry lookups rely on.
    rows.push_back({Row::Kind::heading, section.title, {}, upperCased(section.title)});
    if (section.entries.empty() && section.title == kSuiteFavesSection) {
      rows.push_back({Row::Kind::hint, section.title, {}, "Your most-used destinations will appear here."});
    } else if (section.entries.empty() && section.title == kSuiteRecentSection) {
      rows.push_back({Row::Kind::hint, section.title, {}, "Open something from your regular tabs to see it here."});
    }
    for (const SuiteEntry& entry : section.entries) {
      rows.push_back({Row::Kind::tile, section.title, entry.tileId(section.title), entry.label});
    }
  }
  // Comes last, after shown_ has been replaced, so rows built in response find their entries in
  // the new sections.
  rows_->assign(std::move(rows));
}

std::unique_ptr<Gtk::Widget> SimpleSuitePage::buildRow(int index) {
  const Row& row = rows_->at(index);
  switch (row.kind) {
    case Row::Kind::heading: {
      auto heading = std::make_unique<Gtk::Label>(row.text);
      heading->set_xalign(0);
      // The first heading sits against the list's own padding; later ones get 14 extra to set
      // their section apart from the one above.
      heading->set_margin_top(index == 0 ? 0 : 14);
      ui::applyTextStyle(*heading, {.size = 13, .weight = 700, .letterSpacing = 1.2,
                                    .color = DiroSuitePaint::forDestination(row.section).accent});
      ui::setKey(*heading, "temple-heading-" + row.section);
      return heading;
    }
    case Row::Kind::hint: {
      auto hint = std::make_unique<Gtk::Label>(row.text);
      hint->set_xalign(0);
      hint->set_line_wrap(true);
      ui::applyTextStyle(*hint, {.size = 14, .height = 1.4, .color = DiroSuitePaint::forDestination("").accent});
      return hint;
    }
    case Row::Kind::tile:
      break;
  }
  const SuiteEntry* entry = entryIn(shown_, row.section, row.tileId);
  // The list needs a widget for the row even if its entry can no longer be found, so an empty
  // label takes its place.
  if (!entry) return std::make_unique<Gtk::Label>();
  return eyeTarget(row.section, row.tileId, paintedTile(row.section, *entry));
}

// Builds the tile as an overlay with the tile button as its base and the optional info button on
// top. They are siblings, not nested, so a tap on the info button opens the dialog without also
// activating the tile.
std::unique_ptr<Gtk::Widget> SimpleSuitePage::paintedTile(const std::string& sectionTitle, const SuiteEntry& entry) {
  // The paint follows the section returned by countedSection, not the title the tile is listed
  // under.
  const DiroSuitePaint& paint = DiroSuitePaint::forDestination(entry.countedSection(sectionTitle), entry.label);
  auto overlay = std::make_unique<Gtk::Overlay>();
  ui::ButtonFinish finish;
  finish.background = ui::StateValue<ui::Argb>::all(paint.surface);
  finish.overlay = {{{{ui::WidgetState::pressed}, 0x24FFFFFF}, {{ui::WidgetState::hovered}, 0x10FFFFFF}}, 0};
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{paint.border, 1});
  finish.shape = ui::ShapeBorder{18, std::nullopt, std::nullopt};
  auto* tile = Gtk::make_managed<ui::FinishedButton>(finish);
  if (entry.key) ui::setKey(*tile, *entry.key);
  tile->set_size_request(-1, kTileMinHeight);
  tile->signal_clicked().connect([this, sectionTitle, tileId = entry.tileId(sectionTitle)] {
    // Looked up at the tap: the rows may have been refilled since the tile was built.
    if (const SuiteEntry* shown = entryIn(shown_, sectionTitle, tileId)) {
      // Copied because a refill during activateEntry would replace shown_ and leave the pointer
      // dangling.
      const SuiteEntry tapped = *shown;
      activateEntry(sectionTitle, tapped);
    }
  });

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  content->set_margin_start(14);
  content->set_margin_end(14);
  auto* well = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = paint.well, .borderRadius = 12});
  well->set_size_request(kWellSize, kWellSize);
  well->set_valign(Gtk::ALIGN_CENTER);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(ui::iconNameOf(entry.icon), 22, paint.accent);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  well->add(*icon);
  content->pack_start(*well, Gtk::PACK_SHRINK);

  Gtk::Widget* title = nullptr;
  // The title has three sources, in this order: a text view, a view that builds its own widget,
  // and the plain label. From a text view only the words and the colour are taken; size and weight
  // stay as for other tiles.
  if (entry.titleView && entry.titleView->isText()) {
    ui::TextStyle style = {.size = 16, .weight = 600, .color = paint.accent};
    if (entry.titleView->style.color) style.color = entry.titleView->style.color;
    title = styled(*entry.titleView->text, style, 2);
  } else if (entry.titleView && entry.titleView->build) {
    // Ownership passes from the unique_ptr to the container: release gives up the widget and
    // manage lets the box it is packed into destroy it.
    title = Gtk::manage(entry.titleView->build().release());
  } else {
    title = styled(entry.label, {.size = 16, .weight = 600, .color = paint.accent}, 2);
  }
  title->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  // Room for the info button laid over the tile.
  if (entry.info) content->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_SHRINK, 20);
  auto* chevron = Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 18, paint.accent);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*chevron, Gtk::PACK_SHRINK);
  tile->add(*content);
  overlay->add(*tile);

  if (entry.info) {
    auto* info = Gtk::make_managed<Gtk::Button>();
    info->set_relief(Gtk::RELIEF_NONE);
    info->set_image(*Gtk::make_managed<ui::TintedIcon>("dialog-information-symbolic", 20, paint.accent));
    info->set_tooltip_text("About " + entry.label);
    ui::setKey(*info, infoKey(entry.label));
    info->set_halign(Gtk::ALIGN_END);
    info->set_valign(Gtk::ALIGN_CENTER);
    // The chevron's 18 and the content's end margin of 14 take up 32 from the right edge, so 44
    // leaves the info button 12 clear of the chevron, before whatever padding the tile button
    // adds. Change these sizes together with the spacer above.
    info->set_margin_end(44);
    // Title and text are copied into the handler, so the dialog does not depend on the entry still
    // being in shown_.
    info->signal_clicked().connect([info, title = entry.label, text = *entry.info] {
      ui::showAlertDialog(*info, ui::AlertDialog{.title = title,
                                                 .message = text,
                                                 .actions = {{.label = "Close", .key = "temple-info-close"}},
                                                 .scrollable = true},
                          {.key = "temple-info-dialog"});
    });
    overlay->add_overlay(*info);
  }
  return overlay;
}

// ---- The dashboard form

void SimpleSuitePage::buildDashboardForm() {
  // The hub takes its sections and FAVES state as values at this moment. Calling hubSections here
  // also fills shown_, which the phone form fills in refillRows instead.
  hub_ = Gtk::make_managed<dashboard::DiroDashTempleHub>(dashboard::DiroDashTempleHubInputs{
      .sections = hubSections(),
      .onClose = [this] {
        if (options_.close) options_.close();
      },
      .initialCategory = options_.category,
      .favesEnabled = usage_.favesEnabled(),
      .onFavesChanged = [this](bool on) { lifetime_.spawn(usage_.setFavesEnabled(on), "Switching FAVES"); },
      .onSuspendEyeTracking = [this] { eyeTracking_.suspend(); },
  });
  pack_start(*hub_, Gtk::PACK_EXPAND_WIDGET);
}

std::vector<dashboard::DiroDashSuiteSection> SimpleSuitePage::hubSections() {
  shown_ = shownSections(true);
  // Converts an entry into a hub card. The entry is captured by copy for onOpen, which is
  // necessary for catalogue entries: they come from a temporary list that is gone when the loop
  // below ends.
  auto actionOf = [this](const std::string& sectionTitle, const SuiteEntry& entry, bool glow) {
    const std::string tileId = entry.tileId(sectionTitle);
    dashboard::DiroDashSuiteAction action{
        .title = entry.label,
        .label = entry.titleView,
        .category = entry.countedSection(sectionTitle),
        .icon = ui::iconNameOf(entry.icon),
        .onOpen = [this, sectionTitle, entry] { activateEntry(sectionTitle, entry); },
        .key = entry.key,
        .description = entry.info,
    };
    // Cards made from shown_ ask for this and are wrapped by eyeTarget; the catalogue cards added
    // below pass false and stay plain.
    if (glow) {
      action.decorate = [this, sectionTitle, tileId](std::unique_ptr<Gtk::Widget> card) {
        return eyeTarget(sectionTitle, tileId, std::move(card));
      };
    }
    return action;
  };
  std::vector<dashboard::DiroDashSuiteSection> sections;
  for (const SuiteSection& section : shown_) {
    dashboard::DiroDashSuiteSection hubSection{.title = section.title};
    // An empty section is still passed on, with no actions; the hint texts belong to the phone
    // form alone.
    for (const SuiteEntry& entry : section.entries) hubSection.actions.push_back(actionOf(section.title, entry, true));
    sections.push_back(std::move(hubSection));
  }
  // With FAVES on, two shelves and three visible catalogue sections give five hub sections,
  // shelves first. With it off, the sections already in shown_ are returned as they are.
  if (usage_.favesEnabled()) {
    // The catalogue follows the two shelves, so each face still has its own sections.
    for (const SuiteSection& section : visibleSuiteSections(options_.sections)) {
      dashboard::DiroDashSuiteSection hubSection{.title = section.title};
      for (const SuiteEntry& entry :
           orderedSuiteEntries(section, installedApps(), [this](const devices::DiroLinuxApp& app) { openApp(app); })) {
        hubSection.actions.push_back(actionOf(section.title, entry, false));
      }
      sections.push_back(std::move(hubSection));
    }
  }
  return sections;
}

}  // namespace diro::shell
