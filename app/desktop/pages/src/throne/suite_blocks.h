#pragma once

// The views the Throne Room and the Peaks pages are built from: the page frame (SuiteScaffold),
// the introduction card, the card around a pathway or a question, the boxed note, the round
// seal around an icon and the look of a reflection field. Each takes its colours from the
// community palette, else the light pair of the appearance, and follows when they change.

#include "throne_look.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::desktop::throne {

class IconSeal : public ui::DecoratedBox {
 public:
  IconSeal(std::string icon, int diameter);

 private:
  void restyle();
  ui::TintedIcon icon_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

class IntroCard : public ui::DecoratedBox {
 public:
  IntroCard(const std::string& kicker, const std::string& title, const std::string& body);

 private:
  void restyle();
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label& kicker_;
  Gtk::Label& title_;
  Gtk::Label& body_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

// A card's fill without a palette, by appearance.
struct CardTint {
  ui::Argb awake;
  ui::Argb dream;
};

class WorkspaceCard : public ui::DecoratedBox {
 public:
  // `tint` fills the card when there is no palette (none: the fallback panel).
  WorkspaceCard(Gtk::Widget& child, std::optional<CardTint> tint, int padding);
  void setTint(std::optional<CardTint> tint);

 private:
  void restyle();
  std::optional<CardTint> tint_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

class BoundaryCard : public ui::DecoratedBox {
 public:
  BoundaryCard(std::string icon, const std::string& text, const std::string& key);

 private:
  void restyle();
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 10};
  ui::TintedIcon icon_;
  Gtk::Label& text_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

// The page frame: an app bar whose title is the seal, the title and the subtitle in capitals
// (the display face at 30 on a tablet, else 18), and under it the page's column in a list
// keyed `key` + "-scroll" that a drag takes the keyboard from, padded clear of the keyboard.
// `impliesBack`: the bar offers back when a page lies below (pages without a phone scaffold).
class SuiteScaffold : public Gtk::Box {
 public:
  SuiteScaffold(const std::string& key, std::string title, std::string subtitle, std::string icon,
                std::unique_ptr<Gtk::Widget> column, bool impliesBack);
  ~SuiteScaffold() override;

  bool tablet() const { return tablet_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void restyle();
  void buildBar();

  std::string title_;
  std::string subtitle_;
  std::string icon_;
  bool impliesBack_;
  bool tablet_ = false;
  bool barBuilt_ = false;
  Gtk::Box barSlot_{Gtk::ORIENTATION_VERTICAL};
  ui::ColoredBox background_{0};
  ui::CountListModel noRows_{0};
  std::unique_ptr<Gtk::Widget> frame_;
  sigc::connection pendingRestyle_;
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

// The options of a reflection field: labelled "Reflection", the label over the hint.
ui::TextFieldOptions fieldDecoration(std::string key);

}  // namespace diro::desktop::throne
