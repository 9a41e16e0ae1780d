/*
 * Builds the scrolling content of a sheet that shows one level of an orb. The content record is
 * turned once into a flat list of entries, and the list view asks for a widget per entry when it
 * needs one. Nothing changes the content afterwards: a press closes the route with an action and
 * an index, and a new state needs a new sheet. What the index refers to depends on the action,
 * which is why folder rows and cards fill it differently.
 */
#include "vesh_orb_sheet.h"

#include "vesh_page_parts.h"

#include <diro/cloud/vesh_arranging.h>
#include <diro/dashboard/community_colors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include <atk/atk.h>

namespace diro::cloud::pages {
namespace {

using platform::OrderedJson;

// The kinds of row. Folders and cards are repeated and carry an index; the others occur at most
// once.
enum class EntryKind { back, dirav, heading, separate, folder, card };

struct Entry {
  EntryKind kind;
  // The folder's place in the tree, or the card's in the content's cards.
  std::size_t index = 0;
  // Identifies the row to the model and, for folders and cards, also serves as the widget key.
  // Equality looks at nothing else, so two cards with the same share id would count as the same
  // entry.
  std::string key;
  bool operator==(const Entry& other) const { return key == other.key; }
};

// Counts the string elements of "ids". A missing member or one that is no array gives 0, and
// elements of another type are passed over, so ["a", 3, "b"] counts as 2.
std::size_t idCount(const OrderedJson& folder) {
  std::size_t count = 0;
  if (folder.contains("ids") && folder["ids"].is_array()) {
    for (const OrderedJson& id : folder["ids"]) count += id.is_string() ? 1 : 0;
  }
  return count;
}

// Gives an empty name instead of throwing when the member is missing or is not a string.
std::string folderName(const OrderedJson& folder) {
  return folder.contains("name") && folder["name"].is_string() ? folder["name"].get<std::string>() : std::string();
}

// The sheet's widget. The initialisers depend on the member order: entries() reads the content,
// and the list refers to the entries.
class VeshOrbSheet : public Gtk::Box {
 public:
  explicit VeshOrbSheet(DiroVeshSheetContent content)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), content_(std::move(content)),
        entries_([](const Entry& entry) { return entry.key; }, entries()),
        list_(entries_, [this](int index) { return row(entries_.at(index)); },
              ui::ListViewOptions{.rowSpacing = 8, .padding = {16, 8, 16, 24}, .estimatedRowHeight = 56,
                                  .dropFocusOnDrag = true}) {
    ui::setKey(*this, "shared-orb-sheet");
    ui::setKey(list_, "shared-orb-sheet-list");
    // Lets the list ask for the height of its rows, which the height limit of this box then cuts
    // down; without it a scrolling list would report a small height of its own.
    list_.set_propagate_natural_height(true);
    list_.set_vexpand(true);
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 protected:
  // Up to 80 % of the window's height.
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    // The natural height is raised to 320, capped at four fifths of the window and never put below
    // the minimum. In a window 600 high, a content of 200 asks for 320 and one of 900 for 480.
    // Where no toplevel window is found the cap is 576.
    Gtk::Box::get_preferred_height_vfunc(minimum, natural);
    const Gtk::Widget* top = const_cast<VeshOrbSheet*>(this)->get_toplevel();
    const int limit = top && top->get_is_toplevel() ? top->get_allocated_height() * 4 / 5 : 576;
    natural = std::max(minimum, std::min(std::max(natural, 320), limit));
  }

 private:
  // Lays out the rows in display order: navigation and actions that apply, the heading, folders,
  // then loose cards. The heading is always there, so the list is never empty. It is called from
  // the constructor's initialisers and may use nothing but the content.
  std::vector<Entry> entries() const {
    std::vector<Entry> made;
    if (content_.hasBack) made.push_back({EntryKind::back, 0, "shared-orb-row-back"});
    if (content_.received) made.push_back({EntryKind::dirav, 0, "shared-orb-row-dirav"});
    made.push_back({EntryKind::heading, 0, "shared-orb-row-heading"});
    if (content_.separable) made.push_back({EntryKind::separate, 0, "shared-orb-row-separate"});
    for (std::size_t i = 0; i < content_.folders.size(); ++i) {
      made.push_back({EntryKind::folder, i, "shared-orb-folder-" + std::to_string(i)});
    }
    for (std::size_t i = 0; i < content_.cards.size(); ++i) {
      // The index is the position in the cards vector, not the share's place in the level; card()
      // looks up the latter.
      made.push_back({EntryKind::card, i, "shared-orb-card-" + content_.cards[i].second.share.shareId});
    }
    return made;
  }

  // Closes the enclosing route with the answer; outside a route it does nothing. Actions that need
  // no index leave it at 0.
  void answer(DiroVeshSheetAction action, std::size_t index = 0) {
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(DiroVeshSheetAnswer{action, index});
  }

  // Makes a button that answers with the given action. The action and index are copied into the
  // handler, so they do not depend on the entry the row was built from.
  Gtk::Button& actionButton(const char* icon, const std::string& text, const std::string& key, const char* style,
                            DiroVeshSheetAction action, std::size_t index = 0) {
    Gtk::Button& button = labelledButton(icon, text, key, style);
    button.set_halign(Gtk::ALIGN_START);
    button.signal_clicked().connect(
        sound::DiroOsSoundControls::press(button, [this, action, index] { answer(action, index); }));
    return button;
  }

  // Chooses the builder for an entry and hands the widget over to the list.
  std::unique_ptr<Gtk::Widget> row(const Entry& entry) {
    if (entry.kind == EntryKind::folder) return folderRow(entry);
    if (entry.kind == EntryKind::card) return card(entry);
    // The list owns its rows; the managed part lives in a row of its own.
    auto made = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    switch (entry.kind) {
      case EntryKind::back:
        made->pack_start(actionButton("go-previous-symbolic", "Back to parent group", "shared-orb-back", "diro-text",
                                      DiroVeshSheetAction::back),
                         Gtk::PACK_SHRINK);
        break;
      case EntryKind::dirav: {
        Gtk::Button& dirav = actionButton("changes-prevent-symbolic", "Dirav", "shared-orb-dirav", "diro-text",
                                          DiroVeshSheetAction::dirav);
        // While the screen is busy the button is shown but takes no press.
        dirav.set_sensitive(!content_.busy);
        made->pack_start(dirav, Gtk::PACK_SHRINK);
        break;
      }
      case EntryKind::heading: {
        // A single share is named by its file; other counts are spelled out, so 3 gives "3 shared
        // files".
        const std::string text = content_.shareCount == 1 ? content_.onlyFileName
                                                          : std::to_string(content_.shareCount) + " shared files";
        Gtk::Label& heading = textLine(text, "diro-title-large");
        // The label is announced as a heading, which lets assistive technology jump to it. There
        // may be no accessible object, hence the check.
        if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(heading.gobj()))) {
          atk_object_set_role(accessible, ATK_ROLE_HEADING);
        }
        ui::setKey(heading, "shared-orb-heading");
        made->pack_start(heading, Gtk::PACK_SHRINK);
        break;
      }
      // Folders and cards were returned above, so what is left here is the separate entry. A new
      // kind needs a case of its own or it would show this button.
      default:
        made->pack_start(actionButton("view-app-grid-symbolic", "Separate this group", "shared-orb-separate", "diro-text",
                                      DiroVeshSheetAction::separate),
                         Gtk::PACK_SHRINK);
        break;
    }
    made->show_all();
    return made;
  }

  // Builds the tile that opens a subfolder. It answers with the folder's index in the content,
  // which is also its place in the tree.
  std::unique_ptr<Gtk::Widget> folderRow(const Entry& entry) {
    const OrderedJson& folder = content_.folders[entry.index];
    auto tile = std::make_unique<Gtk::Button>();
    tile->set_relief(Gtk::RELIEF_NONE);
    tile->get_style_context()->add_class("diro-list-tile");
    ui::setKey(*tile, entry.key);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* glyph = Gtk::make_managed<Gtk::Image>();
    glyph->set_from_icon_name("folder-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    line->pack_start(*glyph, Gtk::PACK_SHRINK);
    auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    words->pack_start(textLine(folderName(folder), "diro-title-small"), Gtk::PACK_SHRINK);
    words->pack_start(textLine(std::to_string(idCount(folder)) + " files", "diro-body-small"), Gtk::PACK_SHRINK);
    line->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
    auto* chevron = Gtk::make_managed<Gtk::Image>();
    chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
    line->pack_start(*chevron, Gtk::PACK_SHRINK);
    tile->add(*line);
    tile->show_all();
    // The handler keeps a copy of the index, because it runs long after the entry reference was
    // passed in.
    const std::size_t index = entry.index;
    tile->signal_clicked().connect(sound::DiroOsSoundControls::press(
        *tile, [this, index] { answer(DiroVeshSheetAction::folder, index); }));
    return tile;
  }

  // Builds the card of one loose share: name, other party, size and state, optional copy and
  // message lines, and for received shares the two actions.
  std::unique_ptr<Gtk::Widget> card(const Entry& entry) {
    // The place is the share's position in the whole level and differs from the entry's index when
    // some shares lie in folders. If the shares at 0, 2 and 3 are loose, the second card has index
    // 1 but answers with place 2.
    const auto& [place, card] = content_.cards[entry.index];
    const DiroVeshShare& share = card.share;
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    box->get_style_context()->add_class("diro-card");
    box->set_border_width(12);
    ui::setKey(*box, entry.key);
    box->pack_start(textLine(share.fileName, "diro-title-small"), Gtk::PACK_SHRINK);
    // A received share names its sender and falls back to the sender's id when the name is empty;
    // a sent one shows the receiver's id.
    const std::string counterpart =
        content_.received ? "From " + (share.senderName.empty() ? share.senderUid : share.senderName)
                          : "To " + share.receiverUid;
    box->pack_start(textLine(counterpart, "diro-body-medium"), Gtk::PACK_SHRINK);
    box->pack_start(textLine(diroVeshSizeText(share.sizeBytes) + " · " + (share.opened ? "Opened" : "Unopened"),
                             "diro-body-small"),
                    Gtk::PACK_SHRINK);
    if (card.copyLine) box->pack_start(textLine(*card.copyLine, "diro-body-small"), Gtk::PACK_SHRINK);
    if (!share.message.empty()) box->pack_start(textLine(share.message, "diro-body-medium"), Gtk::PACK_SHRINK);
    // Sent shares have no actions here. For received ones both buttons answer with the place, and
    // both are disabled while the screen is busy.
    if (content_.received) {
      auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      Gtk::Button& open = actionButton("document-open-symbolic", card.copyLine ? "Open my copy" : "Open",
                                       "shared-orb-open-" + share.shareId, "diro-text", DiroVeshSheetAction::open, place);
      Gtk::Button& save = actionButton("document-save-symbolic", "Save copy", "shared-orb-save-" + share.shareId,
                                       "diro-tonal", DiroVeshSheetAction::save, place);
      open.set_sensitive(!content_.busy);
      save.set_sensitive(!content_.busy);
      buttons->pack_start(open, Gtk::PACK_SHRINK);
      buttons->pack_start(save, Gtk::PACK_SHRINK);
      box->pack_start(*buttons, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  // Declared in order of dependence: the entries are made from the content and the list reads the
  // entries. Destruction runs the other way, so the list goes before what it refers to.
  DiroVeshSheetContent content_;
  ui::VectorListModel<Entry> entries_;
  ui::ListView list_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> buildDiroVeshOrbSheet(DiroVeshSheetContent content) {
  return std::make_unique<VeshOrbSheet>(std::move(content));
}

}  // namespace diro::cloud::pages
