#pragma once

// The views every Throne workspace page is assembled from: the page frame with its header
// band (WorkspaceScaffold), the navigator tile, the grace card on its card decoration, the
// numbered step, the label-and-value row and the status sentence. Colours come from the
// nearest presentation's palette, else a light pair by appearance; all of them follow a
// change of presentation.
//
// Also the one action all the workspace drafts share: the focus goes, the draft is trimmed
// and the page says one sentence for a filled or an empty draft, the text staying put.

#include "../throne/throne_look.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/list_model.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::desktop::workspaces {

using throne::ThroneInk;

// The colours under `context`: the presentation's palette, else the light pair.
ThroneInk workspaceInk(const Gtk::Widget& context);

// The decoration of a grace card: the palette's panel, else `accent` mixed 46 % into a
// near-white base; a border all round; corners of 22.
ui::BoxDecoration cardDecoration(const Gtk::Widget& context, ui::Argb accent);

class WorkspaceScaffold : public Gtk::Box {
 public:
  WorkspaceScaffold(const std::string& key, std::string title, std::string overline, std::string icon,
                    std::unique_ptr<Gtk::Widget> column);

 private:
  void restyle();
  ui::ColoredBox band_{0};
  ui::ColoredBox body_{0};
  ui::TintedIcon icon_;
  Gtk::Label& title_;
  Gtk::Label& overline_;
  ui::CountListModel noRows_{0};
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

class DizododavTile : public Gtk::Button {
 public:
  DizododavTile(const std::string& key, const std::string& title, const std::string& subtitle, std::string icon,
                std::function<void()> onTap);

 private:
  void restyle();
  ui::DecoratedBox surface_{{}};
  ui::DecoratedBox disc_{{}};
  ui::TintedIcon icon_;
  ui::TintedIcon arrow_;
  Gtk::Label& title_;
  Gtk::Label& subtitle_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

class GraceCard : public ui::DecoratedBox {
 public:
  GraceCard(const std::string& overline, const std::string& headline, const std::string& body);

 private:
  void restyle();
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label& overline_;
  Gtk::Label& headline_;
  Gtk::Label& body_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

class NumberedBoundary : public Gtk::Box {
 public:
  NumberedBoundary(int number, const std::string& text);

 private:
  void restyle();
  ui::DecoratedBox disc_{{}};
  Gtk::Label& number_;
  Gtk::Label& text_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

class DiagnosticRow : public ui::DecoratedBox {
 public:
  DiagnosticRow(const std::string& label, const std::string& value, const std::string& key = {});

 private:
  void restyle();
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 10};
  Gtk::Label& label_;
  Gtk::Label& value_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

class StatusText : public ui::DecoratedBox {
 public:
  StatusText(const std::string& text, const std::string& key);

 private:
  void restyle();
  Gtk::Label& text_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

// Where a page's status sentence stands once it has one (keyed `key`).
class StatusSlot : public Gtk::Box {
 public:
  explicit StatusSlot(std::string key);
  void set(const std::string& sentence);
  const std::optional<std::string>& sentence() const { return sentence_; }

 private:
  std::string key_;
  std::optional<std::string> sentence_;
};

// A draft with its button and status: the field, the button and, once pressed, the sentence.
// A press takes the focus (and so the keyboard) away, then says `filled` when the trimmed
// draft has text and `empty` when it has none; the draft stays as it was.
struct DraftAction {
  ui::TextFieldOptions field;
  std::string button;
  const char* icon;
  std::string buttonKey;
  std::string statusKey;
  std::string filled;
  std::string empty;
};
void appendDraftAction(Gtk::Box& column, platform::TextEditingController& draft, const DraftAction& action);

// A full-width filled button with an icon, with the press sound.
Gtk::Button& workspaceButton(const std::string& label, const char* icon, const std::string& key,
                             std::function<void()> action);

// A small spaced heading over a group ("WORKFLOW").
Gtk::Label& sectionLabel(const std::string& text);

// Pushes `page` on the nearest navigator with a standard page route; nothing waits.
void openPage(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page, const std::string& name);

}  // namespace diro::desktop::workspaces
