/*
 * Runs a letter-placing game between Alpha (player 0), who taps cells, and Bet (player 1), whose
 * moves are computed. The constructor makes the widgets once and refresh() fills them from rules_
 * and selectedLetter_. A tap goes through tapCell(), which places the letter, looks for the end of
 * the game and hands over to reply(). That starts replyTask(), which waits, computes on a worker
 * and then swaps the returned rules in. While thinking_ is set, Alpha can neither place nor
 * choose.
 */
#include <diro/games/pages/alphabet_section.h>

#include <diro/dashboard/community_colors.h>
#include <diro/platform/worker.h>
#include <diro/ui/keys.h>

#include <algorithm>

namespace diro::games {
namespace {

constexpr ui::Argb kAlphaAwake = 0xFF163742;   // dark teal
constexpr ui::Argb kAlphaDream = 0xFF423716;   // dark amber
constexpr const char* kReplyFailed = "Computer turn paused. Resume to retry.";

}  // namespace

AlphabetRules alphabetReply(AlphabetRules rules) {
  // The move is made on the by-value parameter, so the caller's game is unchanged until it takes
  // the returned rules.
  rules.cpuMove();
  return rules;
}

AlphabetSection::AlphabetSection(SevenGameHost& host, Reply reply) : host_(host), reply_(std::move(reply)) {
  ui::setKey(board_, "alphabet-board");
  board_.pack_start(grid_, Gtk::PACK_SHRINK);
  ui::setKey(choice_, "alphabet-choice");
  choice_.set_xalign(0);
  choice_.set_margin_top(16);
  board_.pack_start(choice_, Gtk::PACK_SHRINK);
  styleGameWrap(letters_, 8);
  letters_.set_max_children_per_line(26);
  letters_.set_margin_top(12);
  for (int i = 0; i < 26; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    letterButtons_[i] = Gtk::make_managed<GameButton>("alphabet-letter-" + letter);
    letterButtons_[i]->set_halign(Gtk::ALIGN_START);
    addToGameWrap(letters_, *letterButtons_[i]);
  }
  board_.pack_start(letters_, Gtk::PACK_SHRINK);
  board_.show_all();
}

AlphabetSection::~AlphabetSection() = default;

void AlphabetSection::start(const SevenGameStart&) {
  std::shared_ptr<const GameWords> words = host_.words();
  // Filtering the word list is repeated only when the host hands out a different list object; the
  // comparison is by address, not by content.
  if (words.get() != fourLettersOf_) {
    fourLetterWords_ = std::make_shared<const GameWords>(gameWordsOfLengths(*words, {4}));
    fourLettersOf_ = words.get();
  }
  rules_.emplace(fourLetterWords_);
  rules_->setTurn(starter_);
  // The first turn alternates from game to game: after a start with 0 the next one has 1, then 0
  // again.
  starter_ = 1 - starter_;
  selectedLetter_ = "A";
  thinking_ = false;
}

std::string AlphabetSection::summary() const {
  if (thinking_) return "Bet is thinking";
  return std::string(rules_ && rules_->turn() == 1 ? "Bet" : "Alpha") + " to play";
}

void AlphabetSection::reply() {
  if (!host_.running() || thinking_ || !rules_ || rules_->turn() != 1 || rules_->over()) return;
  // Set before the rebuild so that the page can already show Bet as thinking, and so that a second
  // call returns at the guard above instead of starting another task.
  thinking_ = true;
  host_.rebuild();
  host_.spawn(replyTask(), "Computing Bet's move");
}

platform::Task<void> AlphabetSection::replyTask() {
  const platform::LifetimeTicket ticket = host_.runTicket();
  co_await platform::delay(host_.clock(), kReplyPause, ticket.token());
  ticket.check();
  if (!host_.running()) co_return;
  // Stays empty when the worker's job throws, which is how the code after the try block tells a
  // failure from a computed move.
  std::optional<AlphabetRules> moved;
  try {
    // The worker gets a copy of the rules of its own and shares nothing with the page.
    auto job = [reply = reply_, copy = *rules_]() mutable { return reply(std::move(copy)); };
    moved = co_await platform::runOnWorker(std::move(job));
  } catch (const std::exception&) {
  }
  ticket.check();  // a stop meanwhile drops the result
  if (!moved) {
    host_.pause();
    host_.setMessage(kReplyFailed);
    host_.rebuild();
    co_return;
  }
  if (!host_.running()) co_return;
  // The new rules must be in place before outcome() reads them, and thinking_ must be cleared
  // before the rebuild, or Alpha's taps would stay off.
  rules_ = std::move(*moved);
  thinking_ = false;
  outcome();
  host_.rebuild();
}

void AlphabetSection::outcome() {
  if (!rules_ || !rules_->over()) return;
  const std::optional<int>& winner = rules_->winner();
  if (winner == 0) host_.win();
  const std::optional<std::string>& word = rules_->winningWord();
  // A finished game without a winning word reads "Board complete"; with one, the winner must be
  // set too, as it is dereferenced for the name.
  host_.end(word ? std::string(*winner == 0 ? "Alpha" : "Bet") + " wins: " + *word : std::string("Board complete"));
}

bool AlphabetSection::alphaMayAct() const { return host_.running() && !thinking_ && rules_ && rules_->turn() == 0; }

void AlphabetSection::tapCell(int row, int column) {
  // A refused placement returns before anything changes, so the selected letter is kept for
  // another try. After a good one reply() can be called unconditionally, because it checks the
  // turn and the end of the game itself.
  if (!alphaMayAct() || !rules_->place(row, column, selectedLetter_)) return;
  selectedLetter_.clear();
  outcome();
  host_.rebuild();
  reply();
}

void AlphabetSection::refresh() {
  if (!rules_) return;
  const bool awake = host_.awake();
  GameLetterGrid::Cells cells;
  cells.label = [this](int row, int column) { return rules_->letterAt(row, column); };
  cells.selected = [this](int row, int column) { return rules_->highlight().contains({row, column}); };
  if (alphaMayAct()) cells.onTap = [this](int row, int column) { tapCell(row, column); };
  cells.color = [this, awake](int row, int column) -> std::optional<ui::Argb> {
    if (rules_->ownerAt(row, column) == 0) return awake ? kAlphaAwake : kAlphaDream;
    return kGameNavy;
  };
  grid_.update(std::move(cells), {host_.textScale(), host_.tablet(), host_.boardWidth()});

  choice_.set_text(selectedLetter_.empty() ? "Choose your next letter" : "Choose a letter: " + selectedLetter_);
  styleGameLabel(choice_, 20, 400, dashboard::diroCommunityInk(host_.pageWidget(), ui::kWhite));

  const GameButton::Look look = GameButton::lookFor(host_.pageWidget());
  const bool choosing = host_.running() && !thinking_;
  const std::vector<char>& pool = rules_->pool(0);
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    const bool left = std::find(pool.begin(), pool.end(), letter) != pool.end();
    // Hides the wrapper the flow box keeps around the button, not just the button, so a letter
    // gone from Alpha's pool leaves no gap.
    letterButtons_[i]->get_parent()->set_visible(left);
    std::function<void()> choose;
    if (choosing) {
      choose = [this, letter] {
        selectedLetter_ = std::string(1, letter);
        host_.rebuild();
      };
    }
    letterButtons_[i]->update(std::string(1, letter), std::move(choose), look);
  }
}

}  // namespace diro::games
