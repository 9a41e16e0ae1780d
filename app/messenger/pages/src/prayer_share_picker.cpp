/*
 * Shows a searchable list of prayers and returns the chosen one to the page that opened it. shown_
 * holds the indexes of the prayers that match the query, and the list model, the row keys and
 * card() all translate a row number through it. setQuery() replaces shown_ and then tells the
 * model, the count label and the empty notice. Pressing a card's button pops the navigator with
 * that prayer's text.
 */
#include <diro/messenger/pages/prayer_share_picker.h>

#include <diro/messenger/prayer_share.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

namespace diro::messenger {

// model_ takes its first count from shown_, so shown_ has to be declared ahead of it. Row keys use
// the prayer's index, not its position: if prayers 4 and 9 match, row 1 is keyed
// vesh-prayer-row-9.
DiroPrayerSharePicker::DiroPrayerSharePicker()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      shown_(DiroPrayerShare::matching("")),
      model_(static_cast<int>(shown_.size()), [this](int row) {
        return "vesh-prayer-row-" + std::to_string(shown_.at(static_cast<std::size_t>(row)));
      }) {
  scaffold_ = Gtk::make_managed<VeshRoyalScaffold>("vesh-prayer-share-picker");
  pack_start(*scaffold_, Gtk::PACK_EXPAND_WIDGET);
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
  });
}

DiroPrayerSharePicker::~DiroPrayerSharePicker() = default;

void DiroPrayerSharePicker::build() {
  built_ = true;
  scaffold_->applyTheme(*this);
  const VeshColors c = VeshColors::of(*this);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);

  Gtk::Label& title = veshText("A prayer to share", c.ink, 28, 700);
  ui::setOwnLook(title, "color: " + ui::cssColor(c.ink) + "; font-size: 28px; font-family: " +
                            (awake ? "\"Noto Sans\"" : "\"Libre Caslon Display\", serif") + ";");
  Gtk::Label& intro = veshText("Choose a prayer, review it in your message, then send when you are ready.", c.muted, 14);
  intro.set_margin_top(6);
  auto* search = Gtk::make_managed<ui::TextField>(
      search_, ui::TextFieldOptions{.key = "vesh-prayer-search",
                                    .hint = "Search peace, healing, joy…",
                                    .clearButton = true,
                                    .textInputAction = ui::TextInputAction::search,
                                    .onChanged = [this](const std::string& text) { setQuery(text); },
                                    .onCleared = [this] { setQuery(""); },
                                    .unfocusOnTapOutside = true});
  search->entry().set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  search->set_margin_top(14);
  veshKeepFieldClear(*search);
  count_ = &veshText("", c.muted, 12, 600);
  count_->set_margin_top(10);
  ui::setKey(*count_, "vesh-prayer-count");
  none_ = &veshText("No prayers found. Try peace, mercy, or hope.", c.muted, 14);
  // none_ is held as a more general widget pointer, so the cast is needed to centre the text; it
  // relies on veshText returning a label.
  static_cast<Gtk::Label*>(none_)->set_xalign(0.5);
  none_->set_margin_top(24);
  ui::setKey(*none_, "vesh-prayer-none");
  // Keeps the show_all() below from revealing the notice; its visibility is left to setQuery().
  none_->set_no_show_all(true);

  list_ = veshCollection({&title, &intro, search, count_, none_}, model_, [this](int row) { return card(row); },
                         {16, 12, 16, 24}, /*keyboardDismissOnDrag=*/true, false, /*rowSpacing=*/12);
  ui::setKey(*list_, "vesh-prayer-list");
  // With an always present vertical scrollbar, the room for the cards does not depend on how many
  // prayers match.
  list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  auto& bar = veshAppBar(*this, "Prayer Share", "KAELO ONLINE");
  // release() passes ownership on and leaves list_ empty, so the key and the scroll policy have to
  // be set before this line.
  scaffold_->setParts(&bar, std::unique_ptr<Gtk::Widget>(list_.release()));
  scaffold_->show_all();
  // Fills in the count label, which was created empty, and settles whether the notice shows.
  setQuery("");
}

// shown_ is replaced before the model is told, so card() and the key function look up the new
// matches.
void DiroPrayerSharePicker::setQuery(const std::string& query) {
  const int before = static_cast<int>(shown_.size());
  shown_ = DiroPrayerShare::matching(query);
  const int after = static_cast<int>(shown_.size());
  model_.setCount(after);
  // Rows present both before and after keep their numbers but may now hold other prayers, so they
  // are reported as changed. Going from 12 matches to 5 reports rows 0 to 4, as does going from 5
  // to 12, where setCount() covers the other seven. With none on either side there is nothing to
  // report.
  if (std::min(before, after) > 0) model_.rowsChanged(0, std::min(before, after));
  if (count_) count_->set_text(std::to_string(after) + " of " + std::to_string(DiroPrayerShare::kCount) + " prayers");
  if (none_) none_->set_visible(after == 0);
}

// Builds the card for one row. The row must lie within shown_, otherwise at() throws. The caller
// owns the returned box, which in turn owns the managed children.
std::unique_ptr<Gtk::Widget> DiroPrayerSharePicker::card(int row) {
  const VeshColors c = VeshColors::of(*this);
  const int index = shown_.at(static_cast<std::size_t>(row));
  const std::string& prayer = DiroPrayerShare::prayers().at(static_cast<std::size_t>(index));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  column->set_border_width(16);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*Gtk::make_managed<ui::TintedIcon>("emblem-favorite-symbolic", 18, c.accent), Gtk::PACK_SHRINK);
  const ui::Argb numberInk = veshReadable(c.accent, c.surface, c.ink);
  // Numbering for the reader starts at one while keys keep the index: index 6 reads PRAYER 7 and
  // its button is keyed vesh-prayer-choice-6.
  Gtk::Label& number = veshText("PRAYER " + std::to_string(index + 1), numberInk, 12, 600);
  ui::setOwnLook(number, "color: " + ui::cssColor(numberInk) + "; font-size: 12px; font-weight: 600; letter-spacing: 0.84px;");
  head->pack_start(number, Gtk::PACK_SHRINK);
  column->pack_start(*head, Gtk::PACK_SHRINK);
  Gtk::Label& text = veshText(platform::diroTrimmedText(prayer), c.ink, 17);
  column->pack_start(text, Gtk::PACK_SHRINK);
  auto* place = Gtk::make_managed<Gtk::Button>("Place in message");
  place->set_image_from_icon_name("mail-unread-symbolic", Gtk::ICON_SIZE_BUTTON);
  place->set_always_show_image(true);
  place->set_size_request(-1, 48);
  ui::setKey(*place, "vesh-prayer-choice-" + std::to_string(index));
  // The lambda holds its own copy of the prayer, and it is the untrimmed text; trimming applies to
  // the label alone.
  place->signal_clicked().connect([this, prayer] { ui::Navigator::of(*this).pop(prayer); });
  column->pack_start(*place, Gtk::PACK_SHRINK);
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->pack_start(veshCard(*column, c.surface, c.awake ? 10 : 19, c.border, c.awake), Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

}  // namespace diro::messenger
