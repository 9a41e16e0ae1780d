#pragma once

// The Wordboard: three banks of twelve ready-made words, phrases and sentences that stand in
// for the on-screen keyboard. A tap hands the tile to the owner (who inserts it with
// DiroWordboardText::insert); a long press rewrites the tile, and a rewritten bank is kept
// whole in the preference store ("diro.wordboard.bank.<n>.v1").

#include <diro/platform/lifetime.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/gesturelongpress.h>
#include <gtkmm/grid.h>
#include <gtkmm/scrolledwindow.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::church {

// Where the banks are kept.
class DiroWordboardStore {
 public:
  virtual ~DiroWordboardStore() = default;
  // The stored list under `key`, nothing when absent; throws when the store cannot be read.
  virtual platform::Task<std::optional<std::vector<std::string>>> readBank(std::string key) = 0;
  // Whether the whole list was written.
  virtual platform::Task<bool> writeBank(std::string key, std::vector<std::string> tiles) = 0;
};

// The banks in a preference store (the shared one when none is given).
class DiroPreferenceWordboardStore : public DiroWordboardStore {
 public:
  explicit DiroPreferenceWordboardStore(platform::PreferenceStore* store = nullptr);
  platform::Task<std::optional<std::vector<std::string>>> readBank(std::string key) override;
  platform::Task<bool> writeBank(std::string key, std::vector<std::string> tiles) override;

 private:
  platform::PreferenceStore& store();
  platform::PreferenceStore* store_;
};

class DiroWordboard : public Gtk::Box {
 public:
  static constexpr int kBanks = 3;
  static constexpr int kTiles = 12;
  using Bank = std::array<std::string, kTiles>;

  struct Options {
    std::function<void(const std::string&)> onPick;
    std::function<void()> onKeyboard;
    // None shows the send button disabled.
    std::function<void()> onSend;
    // Where the banks are kept; the shared preference store when none is given.
    DiroWordboardStore* store = nullptr;
  };

  explicit DiroWordboard(Options options);
  ~DiroWordboard() override;

  static std::string bankKey(int bank);
  static const Bank& defaultBank(int bank);

  int currentBank() const { return bank_; }
  const Bank& tiles(int bank) const { return banks_.at(static_cast<std::size_t>(bank)); }
  bool loaded() const { return loaded_; }
  // The grid's shape at this moment: columns and rows.
  std::pair<int, int> gridShape() const { return {columns_, rows_}; }

 private:
  platform::Task<void> load();
  platform::Task<void> edit(int index);
  // Writes a tile's new text to its bank; the tile shows it when the write holds and the
  // board still lives (`board`).
  platform::Task<void> saveTile(int bank, int index, platform::LifetimeTicket board, std::string text);
  void selectBank(int bank);
  void refreshTiles();
  void layOutGrid(int width, int height);
  void setTile(int bank, int index, const std::string& text);

  Options options_;
  std::optional<DiroPreferenceWordboardStore> ownStore_;
  DiroWordboardStore& store_;
  std::array<Bank, kBanks> banks_;
  int bank_ = 0;
  bool loaded_ = false;
  int columns_ = 0;
  int rows_ = 0;
  int tileHeight_ = 0;
  std::array<Gtk::Button*, kBanks> tabs_{};
  std::array<Gtk::Button*, kTiles> tileButtons_{};
  std::vector<Glib::RefPtr<Gtk::GestureLongPress>> holds_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Grid grid_;
  sigc::connection pendingLayout_;
  platform::Lifetime lifetime_;
};

// The page that rewrites one tile: "Edit <kind>", a field of at most 160 characters, and
// "Save", which stores the trimmed text through `onSave` and closes the page with it.
class DiroWordboardTileEditor : public Gtk::Box {
 public:
  DiroWordboardTileEditor(std::string initial, std::string kind,
                          std::function<platform::Task<void>(std::string)> onSave);
  ~DiroWordboardTileEditor() override;

 private:
  void save();
  platform::Task<void> runSave(std::string text);
  void setSaving(bool saving);

  std::function<platform::Task<void>(std::string)> onSave_;
  platform::TextEditingController text_;
  ui::MultilineTextField field_;
  Gtk::Button* saveButton_ = nullptr;
  platform::Lifetime lifetime_;
};

}  // namespace diro::church
