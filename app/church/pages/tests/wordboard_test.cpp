/*
 * Checks the board of word tiles: which stored banks it accepts, how its grid follows the width,
 * and how a tile is edited and saved. The store is kept in memory and holds back its reads until a
 * test completes `opened`, so the time before the banks arrive can be tested too. open() builds a
 * window with the board and finishLoading() lets the reads through and waits for the board. After
 * that, tiles are pressed to pick a text or held to open the editor. Picks and keyboard requests
 * are gathered in the fixture.
 */
#include <diro/church/pages/wordboard.h>

#include <diro/platform/completer.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <map>

namespace diro::church {
namespace {

using namespace std::chrono_literals;

// Banks in memory; reading waits for `opened`, and writing can be refused.
class FakeWordboardStore : public DiroWordboardStore {
 public:
  platform::Task<std::optional<std::vector<std::string>>> readBank(std::string key) override {
    co_await opened;
    // Looked at only after the wait, so a test can still choose failure until it completes
    // `opened`.
    if (failReads) throw StateError("The store is unreadable.");
    auto found = banks.find(key);
    // A key that was never written gives no value, which is different from a stored bank that the
    // board turns down.
    if (found == banks.end()) co_return std::nullopt;
    co_return found->second;
  }
  platform::Task<bool> writeBank(std::string key, std::vector<std::string> tiles) override {
    // A refused write answers false, throws nothing and leaves `banks` untouched, so a test can
    // tell that nothing was stored.
    if (refuseWrites) co_return false;
    banks[key] = tiles;
    co_return true;
  }
  std::map<std::string, std::vector<std::string>> banks;
  platform::Completer<void> opened;
  bool failReads = false;
  bool refuseWrites = false;
};

std::string tileText(Gtk::Widget& root, int index) {
  auto& tile = testing::find<Gtk::Button>(root, "wordboard-tile-" + std::to_string(index));
  return dynamic_cast<Gtk::Label*>(tile.get_child())->get_text();
}

class WordboardTest : public ::testing::Test {
 protected:
  void open(int width = 360, int height = 720) {
    window_ = std::make_unique<testing::TestWindow>(width, height);
    navigator_ = std::make_unique<ui::Navigator>();
    window_->show(*navigator_);
    // onSend is left unset, and the board then shows its send button disabled.
    DiroWordboard::Options options;
    options.onPick = [this](const std::string& text) { picks_.push_back(text); };
    options.onKeyboard = [this] { ++keyboards_; };
    options.store = &store_;
    (void)navigator_->push(std::make_shared<ui::PageRoute>(std::make_unique<DiroWordboard>(options),
                                                           ui::RouteSettings{"board"}));
    testing::pumpFrame(*navigator_);
  }
  DiroWordboard& board() { return testing::find<DiroWordboard>(*navigator_, "diro-wordboard", ui::Reach::all); }
  void finishLoading() {
    // tryComplete and not a plain completion, since a test may open several boards on the same
    // store.
    store_.opened.tryComplete();
    ASSERT_TRUE(testing::pumpUntil([&] { return board().loaded(); }, "the banks"));
  }
  // A finger held on the tile; true when the editor opened meanwhile.
  bool hold(int index) {
    Gtk::Widget& tile = testing::find(*navigator_, "wordboard-tile-" + std::to_string(index));
    const testing::WindowPoint at = testing::pointOnScreen(tile);
    testing::touch(tile, testing::TouchPhase::begin, 9, at, 1000);
    // Well past the long-press time (GTK's is under a second), on the real clock.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    bool opened = false;
    // Stops as soon as the editor is there; where no editor is expected, the full 1.5 s are spent.
    while (!opened && std::chrono::steady_clock::now() < until) {
      testing::pump();
      opened = testing::maybeFind(*navigator_, "wordboard-tile-editor") != nullptr;
    }
    testing::touch(window_->window(), testing::TouchPhase::end, 9, at, 2600);
    testing::pump();
    return opened;
  }

  // Declared first and so destroyed last: each board holds a pointer to it.
  FakeWordboardStore store_;
  std::unique_ptr<testing::TestWindow> window_;
  std::unique_ptr<ui::Navigator> navigator_;
  std::vector<std::string> picks_;
  int keyboards_ = 0;
};

// A bank counts only as a whole, with twelve tiles and none of them blank. Bank 0 has eleven and
// bank 2 has blanks at index 5, so both fall back to their defaults, the good tiles included; bank
// 1 is complete and is shown as stored.
TEST_F(WordboardTest, OnlyWholeStoredBanksReplaceTheDefaults) {
  store_.banks[DiroWordboard::bankKey(0)] = std::vector<std::string>(11, "Short");
  std::vector<std::string> phrases;
  for (int i = 0; i < 12; ++i) phrases.push_back("Phrase " + std::to_string(i));
  // Spelled out and not taken from bankKey(), so that a change to the key, which would lose the
  // banks people have saved, fails here.
  store_.banks["diro.wordboard.bank.1.v1"] = phrases;
  std::vector<std::string> sentences(12, "Fine.");
  sentences[5] = "   ";
  store_.banks["diro.wordboard.bank.2.v1"] = sentences;
  open();
  finishLoading();

  EXPECT_EQ(tileText(*navigator_, 0), "Awesome");
  testing::press(*navigator_, "wordboard-tile-11");
  testing::press(*navigator_, "wordboard-bank-1");
  EXPECT_EQ(tileText(*navigator_, 3), "Phrase 3");
  testing::press(*navigator_, "wordboard-tile-3");
  testing::press(*navigator_, "wordboard-bank-2");
  EXPECT_EQ(tileText(*navigator_, 0), "I'll see you later.");
  testing::press(*navigator_, "wordboard-tile-10");
  EXPECT_EQ(picks_, (std::vector<std::string>{"Love", "Phrase 3", "What's up?"}));

  testing::press(*navigator_, "wordboard-keyboard");
  EXPECT_EQ(keyboards_, 1);
  EXPECT_FALSE(testing::find(*navigator_, "wordboard-send").is_sensitive());
}

// A failed read still ends the loading: finishLoading() waits for loaded() to turn true, and
// holding a tile then opens the editor on the default word.
TEST_F(WordboardTest, AnUnreadableStoreLeavesTheDefaultsAndEditingOn) {
  store_.failReads = true;
  open();
  finishLoading();
  EXPECT_EQ(tileText(*navigator_, 0), "Awesome");
  EXPECT_TRUE(hold(0));
}

TEST_F(WordboardTest, TheGridFollowsTheBoardsWidth) {
  struct Case {
    int width;
    std::pair<int, int> shape;
  };
  // Twelve tiles fill either shape, four columns by three rows or three by four. Widths of 400 and
  // 360 both stay on three columns.
  for (const Case& c : {Case{640, {4, 3}}, Case{400, {3, 4}}, Case{360, {3, 4}}}) {
    SCOPED_TRACE(c.width);
    open(c.width, 720);
    // The grid is laid out after the allocation that gives the board its width (the board
    // starts on three columns before it has one).
    EXPECT_TRUE(testing::pumpUntil([&] { return board().gridShape() == c.shape; }, "the grid following the width"))
        << board().gridShape().first << " columns";
    testing::pumpFrame(*navigator_);
    // The fifth tile opens the second row on four columns, and stays in the first on three.
    Gtk::Widget& first = testing::find(*navigator_, "wordboard-tile-0");
    Gtk::Widget& fourth = testing::find(*navigator_, "wordboard-tile-3");
    // Tile 3 is the fourth: on four columns it ends the first row and shares its height with tile
    // 0, on three it begins the second.
    EXPECT_EQ(fourth.get_allocation().get_y() == first.get_allocation().get_y(), c.shape.first == 4);
    // Lets the reads of this board finish before the next round replaces it.
    store_.opened.tryComplete();
    testing::pump();
  }
}

// Goes through one edit from start to end: blank text is refused in the editor, a refused write
// keeps both the editor and the old tile, and a second press on save succeeds with the text still
// in the field.
TEST_F(WordboardTest, EditingWaitsForTheBanksAndKeepsTheOldTileWhenTheWriteFails) {
  open();
  EXPECT_FALSE(hold(1)) << "no editor before the stored banks are read";
  finishLoading();

  ASSERT_TRUE(hold(1));
  Gtk::Widget& editor = testing::find(*navigator_, "wordboard-tile-editor");
  EXPECT_EQ(testing::find<Gtk::Label>(editor, "wordboard-editor-title").get_text(), "Edit word");
  Gtk::Widget& field = testing::find(editor, "wordboard-tile-field");
  Gtk::Widget& input = testing::find(editor, "wordboard-tile-field-input");
  testing::pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(field, "   ");
  testing::press(editor, "wordboard-editor-save");
  EXPECT_EQ(testing::find<Gtk::Label>(editor, "wordboard-tile-field-error").get_text(),
            "Enter some text first");

  // The blanks refused above are still in the field, so they are selected and typed over.
  testing::pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(field, "  Bright ");
  store_.refuseWrites = true;
  testing::press(editor, "wordboard-editor-save");
  testing::pump();
  ASSERT_NE(testing::maybeFind(*navigator_, "wordboard-tile-editor"), nullptr) << "the editor stays open";
  ASSERT_TRUE(testing::pumpUntil(
      [&] {
        auto* error = testing::maybeFind(editor, "wordboard-tile-field-error");
        // The text is compared, not just the label's presence, because the same label showed the
        // blank-text message a moment ago.
        return error && dynamic_cast<Gtk::Label*>(error)->get_text() == "Could not save. Please try again.";
      },
      "the failure"));
  EXPECT_TRUE(testing::find(editor, "wordboard-editor-save").is_sensitive());
  // The board changes a tile only after the store has accepted it, so the old word still stands
  // here.
  EXPECT_EQ(board().tiles(0)[1], "Brilliant");
  EXPECT_TRUE(store_.banks.empty());

  store_.refuseWrites = false;
  testing::press(editor, "wordboard-editor-save");
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return testing::maybeFind(*navigator_, "wordboard-tile-editor") == nullptr; },
      "the editor to close"));
  testing::pumpFrame(*navigator_);
  EXPECT_EQ(tileText(*navigator_, 1), "Bright");
  std::vector<std::string> written(DiroWordboard::defaultBank(0).begin(),
                                   DiroWordboard::defaultBank(0).end());
  // The entire bank is written, not the one tile: eleven defaults and the new word, trimmed from "
  // Bright " to "Bright". That way what is stored passes the whole-bank rule when it is next read.
  written[1] = "Bright";
  EXPECT_EQ(store_.banks["diro.wordboard.bank.0.v1"], written);
}

TEST_F(WordboardTest, ScreenshotsInEveryPresentation) {
  // Completed before any board exists, so that each one can load without a further step.
  store_.opened.tryComplete();
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    Gtk::Box root;
    testing::Presented presented(root, look);
    DiroWordboard board({.onPick = [](const std::string&) {}, .onKeyboard = [] {},
                         .onSend = [] {}, .store = &store_});
    root.pack_start(board);
    window.show(root);
    // A picture taken earlier could show a board that is still loading or has no columns yet.
    ASSERT_TRUE(testing::pumpUntil([&] { return board.loaded() && board.gridShape().first; }, "the board"));
    testing::pumpFrame(board);
    testing::saveScreenshot(window.window(), look.screenshotName("wordboard-360x720"));
  }
}

}  // namespace
}  // namespace diro::church
