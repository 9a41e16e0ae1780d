#pragma once

// NativePage: the page every input program is built from. A header with the title (and an info
// button when the page has an information text) over the subtitle, then the page's rows in a
// scrolling list, keyed with the list key, that takes the on-screen keyboard away when dragged.
//
// On a phone the title is 23 px in the heaviest weight over a 14 px subtitle, on the theme's
// page background in the refined presentation. Where the tablet rule gives a palette
// (diroNativeDash) the title is 32 px in "Libre Caslon Display" over a 15 px subtitle, a
// one-pixel divider follows, and the whole page sits in the native tablet frame.
//
// The info button opens a scrollable dialog: the info title (or "About " and the title), the
// information, and one action "CLOSE".
//
// Rows are described, not handed over: each has a key (its widget's key), what it shows, and
// a builder. setRows keeps every row whose key and content are unchanged as it is built (so a
// field keeps its text, focus and cursor) and builds the others again, soon (never inside the
// signal of a control it replaces). A new look builds every row again; the first build waits until
// the page is in a window and has that window's look.
//
//   page.setRows({{.key = "native-boost-local-output", .content = output,
//                  .build = [this](const NativeLook& look) { return nativeOutput(look, ...); }}});

#include <diro/boost/pages/native_look.h>
#include <diro/ui/described_rows.h>
#include <diro/ui/list_view.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class DecoratedBox;
}

namespace diro::boost {

struct NativeRow {
  std::string key;
  std::string content;
  std::function<std::unique_ptr<Gtk::Widget>(const NativeLook& look)> build;
};

struct NativePageOptions {
  std::string title;
  std::string subtitle;
  std::string listKey;
  std::string infoButtonKey;
  std::optional<std::string> infoTitle;
  // None: no info button.
  std::optional<std::string> infoText;
  int rowSpacing = 14;
};

class NativePage : public Gtk::Box {
 public:
  explicit NativePage(NativePageOptions options);
  ~NativePage() override;

  void setRows(std::vector<NativeRow> rows);

  const NativeLook& look() const { return themed_->look(); }
  ui::ListView& list() { return *list_; }
  Gtk::Label& titleLabel() { return title_; }
  Gtk::Label& subtitleLabel() { return subtitle_; }
  // The info button, or null without an information text.
  Gtk::Button* infoButton() const { return info_; }

 private:
  void applyLook(const NativeLook& look);
  void showInformation();

  NativePageOptions options_;
  ui::DescribedRows rows_;
  // Until the page has the look of its window: the rows last given, not built yet.
  std::optional<std::vector<ui::DescribedRow>> heldRows_;
  bool lookKnown_ = false;
  ui::DecoratedBox* background_ = nullptr;
  NativeThemed* themed_ = nullptr;
  Gtk::Box header_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Box titleRow_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label title_;
  Gtk::Label subtitle_;
  Gtk::Button* info_ = nullptr;
  ui::DecoratedBox* divider_ = nullptr;
  ui::ListView* list_ = nullptr;
};

}  // namespace diro::boost
