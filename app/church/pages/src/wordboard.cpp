/*
 * Shows banks of ready-made tiles that the user can tap to pick or hold to rewrite. One set of
 * buttons serves every bank: banks_ holds the texts, bank_ says which bank is shown, and
 * refreshTiles() copies that bank onto the buttons. The board opens with the defaults, then load()
 * swaps in the stored banks and unlocks editing. A long press leads through edit() to the tile
 * editor, whose save calls back into saveTile(); that writes the whole bank to the store before it
 * changes the tile on the board. Work that waits holds a lifetime ticket, because the board or the
 * editor may be gone when it resumes.
 */
#include <diro/church/pages/wordboard.h>

#include <diro/dashboard/app_bar.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <cmath>

namespace diro::church {
namespace {

// These arrays and kDefaults are all indexed by bank number, and the same number is part of the
// storage key. Changing the order would show stored tiles under another bank's label.
const char* const kBankLabels[DiroWordboard::kBanks] = {"Words", "Phrases", "Sentences"};
const char* const kKinds[DiroWordboard::kBanks] = {"word", "phrase", "sentence"};

const DiroWordboard::Bank kDefaults[DiroWordboard::kBanks] = {
    {"Awesome", "Brilliant", "Creative", "Determined", "Excellent", "Fantastic", "Grateful",
     "Happy", "Inspired", "Joyful", "Kind", "Love"},
    {"Good job", "Well done", "Nice work", "Great idea", "Sounds good", "No problem", "Of course",
     "Right away", "On my way", "Be right back", "Just a moment", "Almost there"},
    {"I'll see you later.", "I love you.", "Ready to meet?", "How are you?", "Thank you so much.",
     "See you soon.", "Good morning.", "Good night.", "Have a great day.", "Talk to you later.",
     "What's up?", "Nice to meet you."},
};

constexpr int kGap = 8;
constexpr int kWideGrid = 620;

Gtk::Button& iconLabelButton(const char* icon, const std::string& text, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>(text);
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  // GTK can hide images on buttons that also have a label, depending on the user's settings; this
  // shows the icon regardless.
  button->set_always_show_image(true);
  ui::setKey(*button, key);
  return *button;
}

}  // namespace

DiroPreferenceWordboardStore::DiroPreferenceWordboardStore(platform::PreferenceStore* store)
    : store_(store) {}

// The shared store is looked up at each use and only when no store was given.
platform::PreferenceStore& DiroPreferenceWordboardStore::store() {
  return store_ ? *store_ : platform::PreferenceStore::shared();
}

// The key is taken by value, so it lives in the coroutine's frame and does not depend on the
// caller's temporary string.
platform::Task<std::optional<std::vector<std::string>>> DiroPreferenceWordboardStore::readBank(
    std::string key) {
  co_return store().getStringList(key);
}

// Passes on the store's own answer. False means the tiles were not written, which saveTile() turns
// into an exception.
platform::Task<bool> DiroPreferenceWordboardStore::writeBank(std::string key,
                                                             std::vector<std::string> tiles) {
  platform::PreferenceWrite writing = store().setStringList(key, tiles);
  const bool written = co_await writing;
  co_return written;
}

// Bank 0 is kept under "diro.wordboard.bank.0.v1". With any change to this format, tiles already
// stored are no longer found.
std::string DiroWordboard::bankKey(int bank) {
  return "diro.wordboard.bank." + std::to_string(bank) + ".v1";
}

// The bank must be a valid index, as it is not checked here. The reference is to a static array
// and stays valid.
const DiroWordboard::Bank& DiroWordboard::defaultBank(int bank) {
  return kDefaults[bank];
}

// The board makes a preference store of its own only when the options bring none. store_ is then
// set from whichever exists, so ownStore_ has to be initialised before it.
DiroWordboard::DiroWordboard(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
      options_(std::move(options)),
      ownStore_(options_.store ? std::nullopt
                               : std::optional<DiroPreferenceWordboardStore>(std::in_place)),
      store_(options_.store ? *options_.store : *ownStore_) {
  ui::setKey(*this, "diro-wordboard");
  set_margin_top(12);
  set_margin_bottom(12);
  // Sides keep their margin inside each row, so the grid's columns follow the board's width.
  const auto sided = [](Gtk::Widget& row) {
    row.set_margin_start(12);
    row.set_margin_end(12);
  };
  // The defaults are in place before anything is read, so tiles can be picked while load() is
  // still waiting.
  for (int bank = 0; bank < kBanks; ++bank) banks_[bank] = kDefaults[bank];

  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* flower = Gtk::make_managed<Gtk::Image>();
  flower->set_from_icon_name("emblem-favorite-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  titleRow->pack_start(*flower, Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>("Wordboard");
  title->get_style_context()->add_class("diro-title-large");
  ui::setKey(*title, "wordboard-title");
  titleRow->pack_start(*title, Gtk::PACK_SHRINK);
  sided(*titleRow);
  pack_start(*titleRow, Gtk::PACK_SHRINK);
  auto* caption = Gtk::make_managed<Gtk::Label>("KAELO DASH  \u00B7  THE ART OF CONVERSATION");
  caption->get_style_context()->add_class("diro-label-small");
  caption->set_xalign(0);
  sided(*caption);
  ui::setKey(*caption, "wordboard-caption");
  pack_start(*caption, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

  auto* tabs = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  tabs->set_homogeneous(true);
  for (int bank = 0; bank < kBanks; ++bank) {
    auto* tab = Gtk::make_managed<Gtk::Button>(kBankLabels[bank]);
    ui::setKey(*tab, "wordboard-bank-" + std::to_string(bank));
    tab->signal_clicked().connect([this, bank] { selectBank(bank); });
    tabs_[bank] = tab;
    tabs->pack_start(*tab);
  }
  sided(*tabs);
  pack_start(*tabs, Gtk::PACK_SHRINK);

  grid_.set_row_spacing(kGap);
  grid_.set_column_spacing(kGap);
  grid_.set_column_homogeneous(true);
  sided(grid_);
  for (int index = 0; index < kTiles; ++index) {
    auto* tile = Gtk::make_managed<Gtk::Button>();
    auto* text = Gtk::make_managed<Gtk::Label>();
    text->set_line_wrap(true);
    text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    text->set_lines(3);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->set_justify(Gtk::JUSTIFY_CENTER);
    text->set_max_width_chars(1);  // wraps at the tile's width instead of widening it
    tile->add(*text);
    // A long word breaks inside the tile rather than widening the board.
    ui::setOwnLook(*tile, "padding: 4px;");
    tile->set_hexpand(true);
    ui::setKey(*tile, "wordboard-tile-" + std::to_string(index));
    // The text is looked up at the click, not captured, so the same button gives the right text
    // after a bank change or an edit.
    tile->signal_clicked().connect([this, index] {
      if (options_.onPick) options_.onPick(tiles(bank_)[static_cast<std::size_t>(index)]);
    });
    auto hold = Gtk::GestureLongPress::create(*tile);
    // In the capture phase the gesture sees the press before the button's own click handling does.
    hold->set_propagation_phase(Gtk::PHASE_CAPTURE);
    // The handler keeps a plain pointer to the gesture. A counted reference would make the gesture
    // hold itself alive through its own signal; holds_ keeps it alive instead.
    hold->signal_pressed().connect([this, index, gesture = hold.operator->()](double, double) {
      // Until the stored banks are read a tile could be rewritten from a stale bank.
      if (!loaded_) return;
      // Claiming the sequence takes it from the button, so letting go after a long press does not
      // also pick the tile.
      gesture->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
      lifetime_.spawn(edit(index), "Editing a Wordboard tile");
    });
    holds_.push_back(hold);
    tileButtons_[index] = tile;
  }
  // The external policy shows no horizontal scrollbar and does not force the scroller to be as
  // wide as the grid, so the board can become narrower than its content.
  scroller_.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_AUTOMATIC);
  scroller_.add(grid_);
  ui::setKey(scroller_, "wordboard-grid");
  scroller_.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // The columns follow the board's width, the rows the grid's height.
    const int width = get_allocated_width();
    const int height = allocation.get_height();
    // Only the latest size matters, so a layout still waiting from an earlier allocation is
    // dropped.
    pendingLayout_.disconnect();
    // Laid out after this allocation, not inside it.
    pendingLayout_ = Glib::signal_idle().connect([this, width, height] {
      layOutGrid(width, height);
      return false;
    });
  });
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  bottom->set_homogeneous(true);
  Gtk::Button& keyboard = iconLabelButton("input-keyboard-symbolic", "Keyboard", "wordboard-keyboard");
  keyboard.signal_clicked().connect([this] {
    if (options_.onKeyboard) options_.onKeyboard();
  });
  Gtk::Button& send = iconLabelButton("mail-send-symbolic", "Send", "wordboard-send");
  send.get_style_context()->add_class("diro-filled");
  // Sensitivity is decided once, here: without a send handler the button stays greyed out.
  send.set_sensitive(static_cast<bool>(options_.onSend));
  send.signal_clicked().connect([this] {
    if (options_.onSend) options_.onSend();
  });
  bottom->pack_start(keyboard);
  bottom->pack_start(send);
  sided(*bottom);
  pack_start(*bottom, Gtk::PACK_SHRINK);

  // Attaches the tiles before any size is known: a width of 0 gives three columns, and a height of
  // 0 gives the lowest tile height. The first real allocation corrects both.
  layOutGrid(0, 0);
  refreshTiles();
  show_all_children();
  // Reading starts last, because load() ends in refreshTiles(), which needs the tabs and tile
  // buttons to exist.
  lifetime_.spawn(load(), "Reading the Wordboard banks");
}

// A layout still waiting in the idle queue would otherwise run on a destroyed board.
DiroWordboard::~DiroWordboard() { pendingLayout_.disconnect(); }

platform::Task<void> DiroWordboard::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Results are gathered apart from banks_ and copied over only after every read has succeeded. A
  // failure on the last bank thus leaves all banks at their defaults, not a mixture.
  std::array<std::optional<Bank>, kBanks> stored;
  try {
    for (int bank = 0; bank < kBanks; ++bank) {
      std::optional<std::vector<std::string>> tiles = co_await store_.readBank(bankKey(bank));
      ticket.check();
      // A stored bank counts only when it has exactly kTiles entries and none of them is blank.
      // One missing or blank tile makes the whole bank fall back to its defaults. The exact count
      // is also what lets the copy below fit the fixed-size array.
      const bool whole = tiles && tiles->size() == kTiles &&
                         std::none_of(tiles->begin(), tiles->end(),
                                      [](const std::string& t) { return platform::diroIsBlank(t); });
      if (whole) {
        Bank bankTiles;
        std::copy(tiles->begin(), tiles->end(), bankTiles.begin());
        stored[bank] = bankTiles;
      }
    }
    for (int bank = 0; bank < kBanks; ++bank) {
      if (stored[bank]) banks_[bank] = *stored[bank];
    }
  } catch (const platform::GuardLost&) {
    // A lost guard means the board is gone, so it must not be treated as a failed read, after
    // which the code goes on to use members.
    throw;
  } catch (...) {
    // An unreadable store leaves every bank at its defaults; editing works all the same.
  }
  // A read that threw skipped the check inside the loop, so the board's life is confirmed here
  // before any member is touched.
  ticket.check();
  // Set after a failed read too, or long presses would be ignored for as long as the board lives.
  loaded_ = true;
  refreshTiles();
}

void DiroWordboard::selectBank(int bank) {
  bank_ = bank;
  scroller_.get_vadjustment()->set_value(0);
  refreshTiles();
}

void DiroWordboard::refreshTiles() {
  for (int bank = 0; bank < kBanks; ++bank) {
    auto style = tabs_[bank]->get_style_context();
    if (bank == bank_) {
      style->add_class("diro-filled");
    } else {
      style->remove_class("diro-filled");
    }
  }
  // The third bank holds whole sentences, so its text is smaller to fit more into a tile.
  const int points = bank_ == 2 ? 16 : 19;
  for (int index = 0; index < kTiles; ++index) {
    // This relies on the constructor placing a label directly inside each tile button; any other
    // child would make the pointer null.
    auto* text = dynamic_cast<Gtk::Label*>(tileButtons_[index]->get_child());
    text->set_text(tiles(bank_)[static_cast<std::size_t>(index)]);
    Pango::AttrList attributes;
    // Pango counts in units of 1/PANGO_SCALE, and an absolute size is not scaled by the font
    // resolution.
    Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(points * PANGO_SCALE);
    attributes.insert(size);
    text->set_attributes(attributes);
  }
}

// Picks four columns from a width of 620 and three below it, and rounds the rows up: twelve tiles
// make 3 rows or 4. With 4 rows in a height of 400, each tile gets (400 - 12 - 24) / 4 = 91 px. A
// height of 200 would give 41, which is raised to 48, and the grid scrolls instead. The limits of
// 48 and 120 grow with the user's text size.
void DiroWordboard::layOutGrid(int width, int height) {
  const int columns = width >= kWideGrid ? 4 : 3;
  const int rows = (kTiles + columns - 1) / columns;
  const page_services::DiroTextSizeController* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  const double scale = textSize ? textSize->value() : 1.0;
  const double fitted = static_cast<double>(height - 12 - kGap * (rows - 1)) / rows;
  const int tileHeight =
      static_cast<int>(std::floor(std::clamp(fitted, 48.0 * scale, 120.0 * scale)));
  // An unchanged layout ends here. Setting sizes causes a new allocation, which queues this method
  // again, so without this return the two could keep triggering each other.
  if (columns == columns_ && rows == rows_ && tileHeight == tileHeight_) return;
  columns_ = columns;
  rows_ = rows;
  tileHeight_ = tileHeight;
  for (Gtk::Button* tile : tileButtons_) {
    // On the first call the tiles are not in the grid yet, and only a child can be removed from
    // it.
    if (tile->get_parent()) grid_.remove(*tile);
  }
  for (int index = 0; index < kTiles; ++index) {
    tileButtons_[index]->set_size_request(-1, tileHeight);
    // Tiles fill row by row: index 5 lands in column 2 of row 1 with three columns, and in column
    // 1 of row 1 with four.
    grid_.attach(*tileButtons_[index], index % columns, index / columns);
  }
  grid_.show_all();
}

// Changes the board's memory only; storing is the work of saveTile(). The buttons are refreshed
// only if the changed bank is the one on show.
void DiroWordboard::setTile(int bank, int index, const std::string& text) {
  banks_[bank][static_cast<std::size_t>(index)] = text;
  if (bank == bank_) refreshTiles();
}

platform::Task<void> DiroWordboard::edit(int index) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The bank is fixed when the editor opens, so the text goes back to the same bank whatever bank_
  // says later.
  const int bank = bank_;
  // The save is a coroutine of its own, whose parameters stay in its frame: the editor keeps
  // this callback, and an editor closed while the write waits takes what it captured with it.
  auto save = [this, bank, index, ticket](std::string text) { return saveTile(bank, index, ticket, std::move(text)); };
  auto editor = std::make_unique<DiroWordboardTileEditor>(
      tiles(bank)[static_cast<std::size_t>(index)], kKinds[bank], save);
  ui::RouteResult closed = ui::Navigator::of(*this).push(
      std::make_shared<ui::PageRoute>(std::move(editor), ui::RouteSettings{"wordboard-tile-editor"}));
  // The wait lasts as long as the editor is open. A result without a value leaves the tile as it
  // is.
  std::optional<std::string> saved = co_await closed.as<std::string>();
  ticket.check();
  // The focus goes back to the field that had it when the editor closes (FocusManager).
  if (saved) setTile(bank, index, *saved);
}

// The store keeps a bank as one list, so the whole bank is written with the one tile replaced. The
// change is made in a copy, and banks_ keeps the old text until the write has succeeded.
platform::Task<void> DiroWordboard::saveTile(int bank, int index, platform::LifetimeTicket board, std::string text) {
  std::vector<std::string> copy(banks_[bank].begin(), banks_[bank].end());
  copy[static_cast<std::size_t>(index)] = text;
  const bool written = co_await store_.writeBank(bankKey(bank), copy);
  // The exception travels through the save callback into runSave(), which shows the error and lets
  // the user try again.
  if (!written) throw StateError("Could not save tile");
  // The board may have gone during the write. This asks without throwing, since an exception would
  // reach the editor as a failed save although the text is already stored.
  if (board.holds()) setTile(bank, index, text);
}

DiroWordboardTileEditor::DiroWordboardTileEditor(
    std::string initial, std::string kind, std::function<platform::Task<void>(std::string)> onSave)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      onSave_(std::move(onSave)),
      text_(std::move(initial)),
      field_(text_, {.key = "wordboard-tile-field", .label = "Your " + kind, .maxLength = 160,
                     .minLines = 1, .maxLines = 3, .autofocus = true}) {
  ui::setKey(*this, "wordboard-tile-editor");
  auto* title = Gtk::make_managed<Gtk::Label>("Edit " + kind);
  ui::setKey(*title, "wordboard-editor-title");
  saveButton_ = Gtk::make_managed<Gtk::Button>("Save");
  ui::setKey(*saveButton_, "wordboard-editor-save");
  saveButton_->signal_clicked().connect([this] { save(); });
  dashboard::DiroAppBar::Options bar;
  bar.title = title;
  bar.actions = {saveButton_};
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->set_border_width(16);
  body->pack_start(field_, Gtk::PACK_SHRINK);
  pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

DiroWordboardTileEditor::~DiroWordboardTileEditor() = default;

void DiroWordboardTileEditor::save() {
  std::string trimmed = platform::diroTrimmedText(text_.text());
  // A blank tile must not be stored: load() would then reject its whole bank and show the
  // defaults.
  if (trimmed.empty()) {
    field_.setErrorText("Enter some text first");
    return;
  }
  field_.setErrorText("");
  // Locking comes before the task starts, so a second press cannot begin another write of the same
  // tile.
  setSaving(true);
  lifetime_.spawn(runSave(std::move(trimmed)), "Saving a Wordboard tile");
}

platform::Task<void> DiroWordboardTileEditor::runSave(std::string text) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  bool saved = false;
  try {
    co_await onSave_(text);
    // The flag carries the outcome out of the try block, so that success and failure both pass the
    // ticket check before the editor's members are used.
    saved = true;
  } catch (...) {
  }
  ticket.check();
  if (!saved) {
    // The editor is unlocked with the typed text still in the field, so the save can be repeated.
    setSaving(false);
    field_.setErrorText("Could not save. Please try again.");
    co_return;
  }
  // The result has to be a std::string inside the std::any, as that is the type edit() asks for.
  // The editor stays locked after a success because it is closing.
  ui::Navigator::of(*this).pop(std::any(std::move(text)));
}

void DiroWordboardTileEditor::setSaving(bool saving) {
  saveButton_->set_label(saving ? "Saving\u2026" : "Save");
  saveButton_->set_sensitive(!saving);
  field_.setReadOnly(saving);
  field_.set_sensitive(!saving);
}

}  // namespace diro::church
