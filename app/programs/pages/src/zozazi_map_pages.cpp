/*
 * Gives the map program an editor for one node's title, a list of saved maps to open or delete,
 * and a public list that holds no maps. The first two are pushed pages that answer through the
 * value they pop with, while their Back pops without one. Each view builds its rows in describe()
 * from its own fields, so a field has to be changed before describe() is called.
 */
#include "zozazi_map_pages.h"

#include "canonical_page.h"
#include "canonical_views.h"
#include "profile_collection.h"
#include "program_controls.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/programs/canonical_values.h>
#include <diro/programs/temple_team.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>

namespace diro::programs {
namespace {

constexpr const char* kMapIcon = "x-office-drawing-symbolic";
constexpr const char* kAddIcon = "list-add-symbolic";

// Makes the text shown in place of an empty list. Its callers pass the same key that they give the
// row.
std::unique_ptr<Gtk::Label> mutedText(const ProgramLook& look, const std::string& text, const std::string& key) {
  std::unique_ptr<Gtk::Label> label = programLabel(look, text, {.size = 15, .colour = look.muted});
  ui::setKey(*label, key);
  return label;
}

}  // namespace

ZozaziNodeEditorPage::ZozaziNodeEditorPage(DiroZozaziMapNode node, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), node_(std::move(node)) {
  // The field starts with the present title, so saving straight away renames the node to what it
  // was, apart from spaces at the ends.
  title_.setText(node_.title);
  page_ = canonicalPageOverList(*this, "personal-node-editor-list", list_,
                                {.title = node_.root ? "Map Title" : "Connected Node",
                                 .subtitle = "Personal Zozazi Map",
                                 .onBack = [this] { canonicalPop(*this); },
                                 .onHome = std::move(onHome)});
  describe();
}

// Defined here because the header only declares CanonicalPage, and the unique_ptr needs the full
// type to delete the page. The saved maps page follows the same rule.
ZozaziNodeEditorPage::~ZozaziNodeEditorPage() = default;

// Reached both from the button and from submitting the field. " Plan " is saved as "Plan", while a
// title of nothing but spaces leaves the page open.
void ZozaziNodeEditorPage::save() {
  std::string title = trimmedText(title_.text());
  if (title.empty()) return;
  // The renamed copy travels back to the opener as the result of the pop; node_ itself keeps the
  // old title.
  canonicalPop(*this, node_.copyWith(std::move(title)));
}

void ZozaziNodeEditorPage::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  // The field edits title_, a member of the page, so save() reads the text from there and does not
  // need the widget.
  rows.push_back({.key = "personal-node-title", .build = [this] {
                    return withGapBelow(programTextField(
                        title_, {.key = "personal-node-title", .label = "Node title", .hint = "Note...",
                                 .textInputAction = ui::TextInputAction::done,
                                 .onSubmitted = [this](const std::string&) { save(); },
                                 .autofocus = true}));
                  }});
  rows.push_back({.key = "personal-node-save", .build = [this, &look] {
                    return canonicalFilledButton(look, {.key = "personal-node-save",
                                                        .label = "Save Node",
                                                        .icon = kCanonicalCheckIcon,
                                                        .action = [this] { save(); }});
                  }});
  list_->setRows(std::move(rows));
}

SavedZozaziMapsPage::SavedZozaziMapsPage(std::vector<DiroPersonalZozaziMap> maps,
                                         std::function<void(const std::string& id)> deleteMap,
                                         std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), maps_(std::move(maps)), deleteMap_(std::move(deleteMap)) {
  page_ = canonicalPageOverList(*this, "saved-zozada-vivo-list", list_,
                                {.title = "Saved Mind Maps",
                                 .subtitle = "Load or delete a personal map",
                                 .onBack = [this] { canonicalPop(*this); },
                                 .onHome = std::move(onHome)});
  // Chosen once from the maps handed in, and set before describe(), which puts it in the first
  // row. From then on only remove() changes it.
  status_ = maps_.empty() ? kZozaziStorageNotConnected : kZozaziSavedShowing;
  describe();
}

SavedZozaziMapsPage::~SavedZozaziMapsPage() = default;

// id belongs to the callback of the pressed button, so that button has to live until the erase
// below is done. The delayed rebuild also sees to this.
void SavedZozaziMapsPage::remove(const std::string& id) {
  // The opener's maps and maps_ are separate copies, so both have to lose the map.
  deleteMap_(id);
  std::erase_if(maps_, [&](const DiroPersonalZozaziMap& map) { return map.id == id; });
  status_ = kZozaziMapRemoved;
  // The row goes, with the button that is still answering this press: after it.
  ui::scheduleMicrotask([this, ticket = lifetime_.ticket()] {
    // The page may be closed before the task runs, and the ticket keeps describe() from running on
    // it then.
    if (ticket.holds()) describe();
  });
}

void SavedZozaziMapsPage::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(canonicalStatusRow(look, "saved-zozada-vivo-status", status_, false));
  // Also reached after the last map is deleted, when this text takes the place of the rows.
  if (maps_.empty())
    rows.push_back({.key = "saved-zozada-vivo-empty",
                    .build = [&look] { return mutedText(look, "No saved maps yet", "saved-zozada-vivo-empty"); }});
  for (const DiroPersonalZozaziMap& map : maps_) {
    const std::string key = "saved-zozazi-map-" + map.id;
    // The fallback title is for display only: a map opened from this row still carries its empty
    // title.
    const std::string title = map.title.empty() ? "Untitled Map" : map.title;
    const std::string date = canonicalDate(map.updatedAt);
    // The row and the card inside it need different keys, hence the suffix. Map "7" gives
    // "saved-zozazi-map-7-row" for the row, "saved-zozazi-map-7" for the card and
    // "saved-zozazi-map-7-delete" for the button.
    rows.push_back({.key = key + "-row", .content = title + "\n" + date, .build = [this, &look, map, key, title, date] {
                      auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
                      row->set_margin_bottom(10);
                      // The card holds its own copy of the map and pops with it, so the result
                      // does not depend on what happens to maps_ after the row is described.
                      auto open = canonicalActionCard(look, {.icon = kMapIcon,
                                                             .title = title,
                                                             .subtitle = date,
                                                             .onTap = [this, map] { canonicalPop(*this, map); },
                                                             .key = key});
                      row->pack_start(*Gtk::manage(open.release()), Gtk::PACK_EXPAND_WIDGET);
                      auto* deleteButton = Gtk::make_managed<Gtk::Button>();
                      ui::setKey(*deleteButton, key + "-delete");
                      deleteButton->set_tooltip_text("Delete map");
                      deleteButton->set_relief(Gtk::RELIEF_NONE);
                      deleteButton->set_valign(Gtk::ALIGN_CENTER);
                      deleteButton->add(*Gtk::make_managed<ui::TintedIcon>(kProgramDeleteIcon, 22, look.muted));
                      deleteButton->signal_clicked().connect(
                          sound::DiroOsSoundControls::press(*deleteButton, [this, id = map.id] { remove(id); }));
                      row->pack_start(*deleteButton, Gtk::PACK_SHRINK);
                      row->show_all();
                      return row;
                    }});
  }
  list_->setRows(std::move(rows));
}

PublicZozaziMapsLibrary::PublicZozaziMapsLibrary(DiroZozaziMapsAdapters, std::function<void()>)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), status_(kZozaziPublicNotConnected) {
  // The list stays empty until the opener calls describe(), because the look comes from there.
  list_ = Gtk::make_managed<ProgramList>("public-zozada-vivo-list");
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

PublicZozaziMapsLibrary::~PublicZozaziMapsLibrary() = default;

// The builders and the New Map button keep a reference to look and use it after this call, so the
// caller's look must outlive the rows.
void PublicZozaziMapsLibrary::describe(const ProgramLook& look) {
  std::vector<ui::DescribedRow> header;
  header.push_back({.key = "public-zozada-vivo-new", .build = [this, &look] {
                      return withGapBelow(canonicalFilledButton(look, {.key = "public-zozada-vivo-new",
                                                                       .label = "New Map",
                                                                       .icon = kAddIcon,
                                                                       .action = [this, &look] {
                                                                         // Pressing New Map makes no map. It only changes the
                                                                         // status text, and describe() then shows it in the
                                                                         // same look.
                                                                         status_ = kZozaziPublicCreateNotConnected;
                                                                         describe(look);
                                                                       }}));
                    }});
  header.push_back(canonicalStatusRow(look, "public-zozada-vivo-status", status_, false));
  header.push_back({.key = "public-zozada-vivo-empty",
                    .build = [&look] { return mutedText(look, "No public maps yet", "public-zozada-vivo-empty"); }});
  // No maps are passed on, so what shows is the header: the button, the status and the text for an
  // empty list.
  list_->setRows(profileCollection(std::move(header), {}, [](int) { return std::unique_ptr<Gtk::Widget>(); }, {}));
}

}  // namespace diro::programs
