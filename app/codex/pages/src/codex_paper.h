#pragma once

// The reader's paper: a sheet in the scripture-surface colour inset from the page's edges (14
// at the sides, 12 above and below), its content 24 inside it; rounded, with an optional
// border, a line along its start edge (the awake appearance) and a soft shadow under it (a
// tablet).

#include <diro/ui/color.h>

#include <gtkmm/eventbox.h>

#include <optional>

namespace diro::codex {

struct CodexPaperLook {
  ui::Argb color = 0xFFFFFFFF;
  double radius = 4;
  std::optional<ui::Argb> border;
  std::optional<ui::Argb> startEdge;
  // Drawn 8 below the sheet and blurred over 24.
  std::optional<ui::Argb> shadow;
};

class CodexPaper : public Gtk::EventBox {
 public:
  static constexpr int kSideMargin = 14;
  static constexpr int kEndMargin = 12;
  static constexpr int kPadding = 24;

  explicit CodexPaper(CodexPaperLook look);
  // Places `content` on the sheet (its margins are set here).
  void setContent(Gtk::Widget& content);
  const CodexPaperLook& look() const { return look_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  CodexPaperLook look_;
};

}  // namespace diro::codex
