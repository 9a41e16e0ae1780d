/*
 * Lets the player move White by taps while Black's replies come from a timer. A tap either selects
 * a white piece or plays the selected one, after which the page is rebuilt and scheduleReply arms
 * the timer; replyFired then asks the rules for a move and rebuilds again. start has to fill
 * rules_ first, because the other steps return early while it is empty. refresh turns the position
 * into callbacks for the grid.
 */
#include <diro/games/pages/chess_section.h>

#include <diro/ui/keys.h>

#include <map>

namespace diro::games {
namespace {

constexpr ui::Argb kDarkAwake = 0xFF376A64, kDarkDream = 0xFF394B68;
constexpr ui::Argb kLightAwake = 0xFFA8EDDC, kLightDream = 0xFFDDD3B8;

const std::string& symbolOf(const std::string& piece) {
  static const std::map<std::string, std::string> kSymbols = {
      {"K", "♔"}, {"Q", "♕"}, {"R", "♖"}, {"B", "♗"}, {"N", "♘"}, {"P", "♙"},
      {"k", "♚"}, {"q", "♛"}, {"r", "♜"}, {"b", "♝"}, {"n", "♞"}, {"p", "♟"},
  };
  // at() throws for text outside the twelve keys, so refresh sorts out the empty square before it
  // asks for a symbol.
  return kSymbols.at(piece);
}

bool whitePiece(const std::string& piece) { return piece.size() == 1 && piece[0] >= 'A' && piece[0] <= 'Z'; }

}  // namespace

std::string chessSquareOfCell(int row, int column) {
  // Row 0 is the eighth rank: cell (0, 0) gives "a8" and cell (7, 4) gives "e1".
  return {static_cast<char>('a' + column), static_cast<char>('0' + 8 - row)};
}

ChessSection::ChessSection(SevenGameHost& host, std::function<ChessPosition()> startingPosition)
    : host_(host), startingPosition_(std::move(startingPosition)) {
  ui::setKey(board_, "chess-board");
  board_.pack_start(grid_, Gtk::PACK_SHRINK);
  undo_.set_halign(Gtk::ALIGN_START);
  undo_.set_margin_top(12);
  board_.pack_start(undo_, Gtk::PACK_SHRINK);
  board_.show_all();
}

ChessSection::~ChessSection() = default;

void ChessSection::start(const SevenGameStart&) {
  rules_.emplace(startingPosition_ ? startingPosition_() : ChessPosition());
  selection_.reset();
  replyPending_ = false;
}

std::string ChessSection::summary() const {
  if (rules_ && rules_->checkmate()) return "Checkmate";
  if (rules_ && rules_->check()) return "Check";
  return "White plays Black";
}

void ChessSection::scheduleReply() {
  // A reply already on its way is left alone, so repeated calls do not restart its pause.
  if (!host_.running() || !replyPending_ || replyTimer_.active() || !rules_ || rules_->over() ||
      rules_->whiteToMove()) {
    return;
  }
  replyTimer_ = host_.clock().startTimer(kReplyPause, [this, ticket = host_.runTicket()] { replyFired(ticket); });
}

void ChessSection::replyFired(const platform::LifetimeTicket& ticket) {
  replyTimer_ = {};
  if (!ticket.holds() || !host_.running() || !rules_) return;
  const bool played = rules_->reply();
  // If no reply was played and Black still has to move, the flag stays set and a later
  // scheduleReply can try again.
  replyPending_ = !played && !rules_->over() && !rules_->whiteToMove();
  host_.rebuild();
}

void ChessSection::tap(int row, int column) {
  if (!host_.running() || !rules_ || !rules_->whiteToMove()) return;
  const std::string square = chessSquareOfCell(row, column);
  // Targets are tested before own pieces; a tap that is neither leaves the selection as it was.
  if (selection_ && rules_->destinations(*selection_).contains(square)) {
    rules_->play(*selection_, square);
    selection_.reset();
    replyPending_ = !rules_->over();
    host_.rebuild();
    scheduleReply();
    return;
  }
  if (whitePiece(rules_->pieceAt(square))) {
    selection_ = square;
    host_.rebuild();
  }
}

void ChessSection::undoTurn() {
  if (!host_.running() || !rules_) return;
  // Otherwise a timer armed before the undo would ask for a reply to the position just taken back.
  replyTimer_.cancel();
  replyPending_ = false;
  rules_->undoTurn();
  selection_.reset();
  host_.rebuild();
}

void ChessSection::refresh() {
  if (!rules_) return;
  const bool awake = host_.awake();
  const std::set<std::string> targets = selection_ ? rules_->destinations(*selection_) : std::set<std::string>{};
  GameLetterGrid::Cells cells;
  cells.label = [this](int row, int column) -> std::optional<std::string> {
    const std::string piece = rules_->pieceAt(chessSquareOfCell(row, column));
    if (piece.empty()) return std::nullopt;
    return symbolOf(piece);
  };
  cells.selected = [this, targets](int row, int column) {
    const std::string square = chessSquareOfCell(row, column);
    return square == selection_ || targets.contains(square);
  };
  // Without onTap the grid makes its cells insensitive, which locks the board during Black's turn.
  if (host_.running() && rules_->whiteToMove()) cells.onTap = [this](int row, int column) { tap(row, column); };
  cells.color = [awake](int row, int column) -> std::optional<ui::Argb> {
    if ((row + column) % 2) return awake ? kDarkAwake : kDarkDream;
    return awake ? kLightAwake : kLightDream;
  };
  grid_.update(std::move(cells), {host_.textScale(), host_.tablet(), host_.boardWidth()});
  std::function<void()> undo;
  if (host_.running()) undo = [this] { undoTurn(); };
  undo_.update("Undo turn", std::move(undo), GameButton::lookFor(host_.pageWidget()));
}

}  // namespace diro::games
