/*
 * Runs a word game in which pieces from a tray are placed on a letter grid and confirmed as words,
 * while target words can be smashed and the round ends when the lives run out. The section holds
 * the rules of the run and the selected piece; Board holds the widgets and is built on first
 * demand. Playing actions check that the host is running, change the rules or the selection and
 * ask for a rebuild. refresh() then writes the state back into the widgets and hands out new
 * callbacks.
 */
#include <diro/games/pages/weapons_section.h>

#include <diro/dashboard/community_colors.h>
#include <diro/ui/keys.h>

namespace diro::games {
namespace {

constexpr const char* kBestKey = "weapons_best";
constexpr const char* kRoundComplete = "Round complete";

// Changes only the ASCII letters a to z, whatever the locale; other bytes stay as they are.
std::string upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

}  // namespace

// Lightning is offered from 2001 points and fire from 4501, so at 3000 lightning is there and fire
// is not. The remaining kinds have no threshold.
bool weaponOfferedAt(WeaponKind weapon, int points) {
  if (weapon == WeaponKind::lightning) return points >= 2001;
  if (weapon == WeaponKind::fire) return points > 4500;
  return true;
}

// Makes buttons up to the index asked for and reuses those already there: index 2 on an empty row
// creates 0, 1 and 2. The row stores pointers, so a returned reference stays good when the row
// grows.
GameButton& WeaponsSection::ButtonRow::at(std::size_t index) {
  while (buttons.size() <= index) {
    auto* button = Gtk::make_managed<GameButton>(keyPrefix + "-" + std::to_string(buttons.size()));
    button->set_halign(Gtk::ALIGN_START);
    addToGameWrap(row, *button);
    buttons.push_back(button);
  }
  return *buttons[index];
}

// Surplus buttons are hidden, not removed, so at() can use them again when the list gets longer.
void WeaponsSection::ButtonRow::showFirst(std::size_t count) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->set_visible(i < count);
    // A flow box puts each button inside a child widget of its own, which would keep an empty
    // place if only the button were hidden.
    buttons[i]->get_parent()->set_visible(i < count);
  }
}

struct WeaponsSection::Board {
  Gtk::Box board{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label weaponLine;
  Gtk::FlowBox weapons;
  std::array<GameButton*, kWeaponKinds.size()> weaponButtons{};
  ButtonRow targets{"weapons-target", {}, {}};
  GameLetterGrid grid{WeaponsRules::kRows, WeaponsRules::kColumns, "weapons-cell"};
  Gtk::Label selectionLine;
  ButtonRow tray{"weapons-tray", {}, {}};
  GameButton confirm{"weapons-confirm"};

  Board() {
    ui::setKey(board, "weapons-board");
    ui::setKey(weaponLine, "weapons-weapon");
    weaponLine.set_xalign(0);
    board.pack_start(weaponLine, Gtk::PACK_SHRINK);
    styleGameWrap(weapons, 8);
    // The weapon buttons are made up front because their number is fixed; targets and tray pieces
    // vary, so their buttons come from ButtonRow::at() during refresh().
    for (std::size_t i = 0; i < kWeaponKinds.size(); ++i) {
      weaponButtons[i] = Gtk::make_managed<GameButton>("weapons-weapon-" + std::string(weaponKindName(kWeaponKinds[i])));
      weaponButtons[i]->set_halign(Gtk::ALIGN_START);
      addToGameWrap(weapons, *weaponButtons[i]);
    }
    board.pack_start(weapons, Gtk::PACK_SHRINK);
    for (ButtonRow* row : {&targets, &tray}) styleGameWrap(row->row, 8);
    ui::setKey(targets.row, "weapons-targets");
    board.pack_start(targets.row, Gtk::PACK_SHRINK);
    board.pack_start(grid, Gtk::PACK_SHRINK);
    ui::setKey(selectionLine, "weapons-selection");
    selectionLine.set_xalign(0);
    board.pack_start(selectionLine, Gtk::PACK_SHRINK);
    ui::setKey(tray.row, "weapons-tray");
    board.pack_start(tray.row, Gtk::PACK_SHRINK);
    confirm.set_halign(Gtk::ALIGN_START);
    board.pack_start(confirm, Gtk::PACK_SHRINK);
    board.show_all();
  }
};

WeaponsSection::WeaponsSection(SevenGameHost& host) : host_(host) {}

// Both board() and refresh() go through here, so whichever runs first creates the widgets and
// later calls get the same ones.
WeaponsSection::Board& WeaponsSection::built() {
  if (!board_) board_ = std::make_unique<Board>();
  return *board_;
}

Gtk::Widget& WeaponsSection::board() { return built().board; }

// Board is complete at this point, which the unique_ptr needs in order to delete it.
WeaponsSection::~WeaponsSection() = default;

// A press only flips the flag and rebuilds the page; the rules receive the mode in the next
// start().
std::vector<SevenGameControl> WeaponsSection::setupControls() {
  return {{.key = "weapons-mode", .label = vowelWar_ ? "Vowel War" : "Normal", .onPressed = [this] {
             vowelWar_ = !vowelWar_;
             host_.rebuild();
           }}};
}

void WeaponsSection::start(const SevenGameStart&) {
  rules_ = std::make_unique<WeaponsRules>(host_.words(), host_.random());
  // The mode is set before refreshWords(), so it is already in force when the words are refreshed.
  // The selection is cleared because it came from the previous run's tray.
  rules_->setVowelWar(vowelWar_);
  rules_->refreshWords();
  selection_.clear();
}

bool WeaponsSection::step() {
  rules_->tick();
  // The lives are checked right after the tick that may have used up the last one. Nothing is
  // saved here, as confirm() saves the points whenever a word is accepted.
  if (rules_->lives() < 1) host_.end(kRoundComplete);
  return true;
}

std::string WeaponsSection::summary() const {
  if (!rules_) return {};
  return "Points " + std::to_string(rules_->points()) + " · Level " + std::to_string(rules_->level()) + " · Lives " +
         std::to_string(rules_->lives()) + " · " + std::to_string(rules_->secondsLeft()) + "s";
}

void WeaponsSection::selectWeapon(WeaponKind weapon) {
  if (!host_.running() || !rules_) return;
  rules_->setWeapon(weapon);
  host_.rebuild();
}

void WeaponsSection::smash(std::size_t target) {
  if (!host_.running() || !rules_ || target >= rules_->targets().size()) return;
  // The word is copied out so that it does not refer into the target list while smash() changes
  // the rules.
  const std::string word = rules_->targets()[target];
  rules_->smash(word);
  selection_.clear();
  host_.rebuild();
}

void WeaponsSection::place(int row, int column) {
  if (!host_.running() || !rules_) return;
  // Cells are numbered row by row, so the first cell of row 1 has the index kColumns. The
  // selection is cleared only when the rules accept the piece; a refused one stays chosen for
  // another try.
  if (rules_->place(row * WeaponsRules::kColumns + column, selection_)) selection_.clear();
  host_.rebuild();
}

void WeaponsSection::takeBack(int row, int column) {
  if (!host_.running() || !rules_) return;
  rules_->remove(row * WeaponsRules::kColumns + column);
  host_.rebuild();
}

void WeaponsSection::choose(std::size_t piece) {
  // The index comes from the last refresh, so it is checked against the tray as it is now.
  if (!host_.running() || !rules_ || piece >= rules_->tray().size()) return;
  selection_ = rules_->tray()[piece];
  host_.rebuild();
}

void WeaponsSection::confirm() {
  if (!host_.running() || !rules_) return;
  if (rules_->confirm()) host_.save(kBestKey, rules_->points());
  host_.rebuild();
}

void WeaponsSection::refresh() {
  if (!rules_) return;
  Board& b = built();
  Gtk::Widget& page = host_.pageWidget();
  const bool playing = host_.running();
  const GameButton::Look look = GameButton::lookFor(page);
  const ui::Argb ink = dashboard::diroCommunityInk(page, ui::kWhite);
  // Replaces an action with an empty function while the game is not running, so the buttons get
  // nothing to call.
  auto when = [playing](std::function<void()> action) { return playing ? std::move(action) : std::function<void()>(); };

  b.weaponLine.set_text("Weapon: " + std::string(weaponKindName(rules_->weapon())));
  styleGameLabel(b.weaponLine, 20, 400, ink);
  for (std::size_t i = 0; i < kWeaponKinds.size(); ++i) {
    const WeaponKind weapon = kWeaponKinds[i];
    const bool offered = weaponOfferedAt(weapon, rules_->points());
    b.weaponButtons[i]->get_parent()->set_visible(offered);
    b.weaponButtons[i]->set_visible(offered);
    b.weaponButtons[i]->update(std::string(weaponKindName(weapon)), when([this, weapon] { selectWeapon(weapon); }), look);
  }

  const std::vector<std::string>& targets = rules_->targets();
  // The callback carries the position, not the word; smash() looks the word up again when pressed.
  for (std::size_t i = 0; i < targets.size(); ++i) b.targets.at(i).update(targets[i], when([this, i] { smash(i); }), look);
  b.targets.showFirst(targets.size());

  GameLetterGrid::Cells cells;
  cells.label = [this](int row, int column) -> std::optional<std::string> {
    const char letter = rules_->at(row * WeaponsRules::kColumns + column);
    // A zero character marks an empty cell, which is passed on as no label at all.
    return letter ? std::optional<std::string>(std::string(1, letter)) : std::nullopt;
  };
  cells.selected = [this](int row, int column) {
    return rules_->highlight().contains(row * WeaponsRules::kColumns + column);
  };
  // Outside play the grid gets no handlers, so letters can be neither placed nor taken back.
  if (playing) {
    cells.onTap = [this](int row, int column) { place(row, column); };
    cells.hold = [this](int row, int column) { takeBack(row, column); };
  }
  b.grid.update(std::move(cells), {host_.textScale(), host_.tablet(), host_.boardWidth()});

  b.selectionLine.set_text("Selected piece: " + (selection_.empty() ? std::string("choose below") : selection_));
  styleGameLabel(b.selectionLine, 20, 400, ink);
  const std::vector<std::string>& tray = rules_->tray();
  for (std::size_t i = 0; i < tray.size(); ++i) b.tray.at(i).update(tray[i], when([this, i] { choose(i); }), look);
  b.tray.showFirst(tray.size());

  const std::string& word = rules_->currentWord();
  // Without a current word the button has no action even during play.
  b.confirm.update(word.empty() ? "Confirm word" : "Confirm " + upper(word),
                  word.empty() ? std::function<void()>() : when([this] { confirm(); }), look);
}

}  // namespace diro::games
