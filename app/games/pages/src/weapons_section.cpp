#include <diro/games/pages/weapons_section.h>

#include <diro/dashboard/community_colors.h>
#include <diro/ui/keys.h>

namespace diro::games {
namespace {

constexpr const char* kBestKey = "weapons_best";
constexpr const char* kRoundComplete = "Round complete";

std::string upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

}  // namespace

bool weaponOfferedAt(WeaponKind weapon, int points) {
  if (weapon == WeaponKind::lightning) return points >= 2001;
  if (weapon == WeaponKind::fire) return points > 4500;
  return true;
}

GameButton& WeaponsSection::ButtonRow::at(std::size_t index) {
  while (buttons.size() <= index) {
    auto* button = Gtk::make_managed<GameButton>(keyPrefix + "-" + std::to_string(buttons.size()));
    button->set_halign(Gtk::ALIGN_START);
    addToGameWrap(row, *button);
    buttons.push_back(button);
  }
  return *buttons[index];
}

void WeaponsSection::ButtonRow::showFirst(std::size_t count) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->set_visible(i < count);
    buttons[i]->get_parent()->set_visible(i < count);
  }
}

WeaponsSection::WeaponsSection(SevenGameHost& host) : host_(host) {
  ui::setKey(board_, "weapons-board");
  ui::setKey(weaponLine_, "weapons-weapon");
  weaponLine_.set_xalign(0);
  board_.pack_start(weaponLine_, Gtk::PACK_SHRINK);
  styleGameWrap(weapons_, 8);
  for (std::size_t i = 0; i < kWeaponKinds.size(); ++i) {
    weaponButtons_[i] = Gtk::make_managed<GameButton>("weapons-weapon-" + std::string(weaponKindName(kWeaponKinds[i])));
    weaponButtons_[i]->set_halign(Gtk::ALIGN_START);
    addToGameWrap(weapons_, *weaponButtons_[i]);
  }
  board_.pack_start(weapons_, Gtk::PACK_SHRINK);
  for (ButtonRow* row : {&targets_, &tray_}) styleGameWrap(row->row, 8);
  ui::setKey(targets_.row, "weapons-targets");
  board_.pack_start(targets_.row, Gtk::PACK_SHRINK);
  board_.pack_start(grid_, Gtk::PACK_SHRINK);
  ui::setKey(selectionLine_, "weapons-selection");
  selectionLine_.set_xalign(0);
  board_.pack_start(selectionLine_, Gtk::PACK_SHRINK);
  ui::setKey(tray_.row, "weapons-tray");
  board_.pack_start(tray_.row, Gtk::PACK_SHRINK);
  confirm_.set_halign(Gtk::ALIGN_START);
  board_.pack_start(confirm_, Gtk::PACK_SHRINK);
  board_.show_all();
}

WeaponsSection::~WeaponsSection() = default;

std::vector<SevenGameControl> WeaponsSection::setupControls() {
  return {{.key = "weapons-mode", .label = vowelWar_ ? "Vowel War" : "Normal", .onPressed = [this] {
             vowelWar_ = !vowelWar_;
             host_.rebuild();
           }}};
}

void WeaponsSection::start(const SevenGameStart&) {
  rules_ = std::make_unique<WeaponsRules>(host_.words(), host_.random());
  rules_->setVowelWar(vowelWar_);
  rules_->refreshWords();
  selection_.clear();
}

bool WeaponsSection::step() {
  rules_->tick();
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
  const std::string word = rules_->targets()[target];
  rules_->smash(word);
  selection_.clear();
  host_.rebuild();
}

void WeaponsSection::place(int row, int column) {
  if (!host_.running() || !rules_) return;
  if (rules_->place(row * WeaponsRules::kColumns + column, selection_)) selection_.clear();
  host_.rebuild();
}

void WeaponsSection::takeBack(int row, int column) {
  if (!host_.running() || !rules_) return;
  rules_->remove(row * WeaponsRules::kColumns + column);
  host_.rebuild();
}

void WeaponsSection::choose(std::size_t piece) {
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
  Gtk::Widget& page = host_.pageWidget();
  const bool playing = host_.running();
  const GameButton::Look look = GameButton::lookFor(page);
  const ui::Argb ink = dashboard::diroCommunityInk(page, ui::kWhite);
  auto when = [playing](std::function<void()> action) { return playing ? std::move(action) : std::function<void()>(); };

  weaponLine_.set_text("Weapon: " + std::string(weaponKindName(rules_->weapon())));
  styleGameLabel(weaponLine_, 20, 400, ink);
  for (std::size_t i = 0; i < kWeaponKinds.size(); ++i) {
    const WeaponKind weapon = kWeaponKinds[i];
    const bool offered = weaponOfferedAt(weapon, rules_->points());
    weaponButtons_[i]->get_parent()->set_visible(offered);
    weaponButtons_[i]->set_visible(offered);
    weaponButtons_[i]->update(std::string(weaponKindName(weapon)), when([this, weapon] { selectWeapon(weapon); }), look);
  }

  const std::vector<std::string>& targets = rules_->targets();
  for (std::size_t i = 0; i < targets.size(); ++i) targets_.at(i).update(targets[i], when([this, i] { smash(i); }), look);
  targets_.showFirst(targets.size());

  GameLetterGrid::Cells cells;
  cells.label = [this](int row, int column) -> std::optional<std::string> {
    const char letter = rules_->at(row * WeaponsRules::kColumns + column);
    return letter ? std::optional<std::string>(std::string(1, letter)) : std::nullopt;
  };
  cells.selected = [this](int row, int column) {
    return rules_->highlight().contains(row * WeaponsRules::kColumns + column);
  };
  if (playing) {
    cells.onTap = [this](int row, int column) { place(row, column); };
    cells.hold = [this](int row, int column) { takeBack(row, column); };
  }
  grid_.update(std::move(cells), {host_.textScale(), host_.tablet(), host_.boardWidth()});

  selectionLine_.set_text("Selected piece: " + (selection_.empty() ? std::string("choose below") : selection_));
  styleGameLabel(selectionLine_, 20, 400, ink);
  const std::vector<std::string>& tray = rules_->tray();
  for (std::size_t i = 0; i < tray.size(); ++i) tray_.at(i).update(tray[i], when([this, i] { choose(i); }), look);
  tray_.showFirst(tray.size());

  const std::string& word = rules_->currentWord();
  confirm_.update(word.empty() ? "Confirm word" : "Confirm " + upper(word),
                  word.empty() ? std::function<void()>() : when([this] { confirm(); }), look);
}

}  // namespace diro::games
