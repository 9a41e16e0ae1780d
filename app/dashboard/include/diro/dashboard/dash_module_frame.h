#pragma once

// Frames that switch a page between a phone form and a tablet form without building it again:
// the page is one kept subtree (ui::KeptSubtree) that moves between the forms, so its text,
// focus and scroll survive rotating, resizing or the presentation coming and going.
//
// DiroDashModuleFrame: the bare page on a phone; from 760 pixels offered to it (under a
// presentation or a theme carrying the dashboard extension), the page as one large rounded
// card on the dashboard backdrop.
// DiroDashResponsiveChrome: the same keeping for pages that build both forms themselves.

#include <diro/ui/kept_subtree.h>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::dashboard {

// Holds one kept subtree in one of two forms; the form's root goes in `host`.
class DiroKeptForms {
 public:
  DiroKeptForms(Gtk::Box& host, std::unique_ptr<Gtk::Widget> child);
  ~DiroKeptForms();

  // Shows the form rooted at `root` (managed; null: the bare child) with the child in `slot`.
  // The form shown before is destroyed once the child has left it (the bare one is only taken
  // out): each switch makes its form anew.
  void show(Gtk::Widget* root, Gtk::Container* slot);
  Gtk::Widget& child() { return kept_.widget(); }

 private:
  Gtk::Box& host_;
  Gtk::EventBox bare_;
  ui::KeptSubtree kept_;
  Gtk::Widget* root_ = nullptr;
};

class DiroDashModuleFrame : public Gtk::Box {
 public:
  struct Insets {
    double left = 24, top = 20, right = 24, bottom = 24;
  };
  struct Options {
    double maxWidth = 1240;
    Insets insets;
    Gtk::Align halign = Gtk::ALIGN_CENTER;
    Gtk::Align valign = Gtk::ALIGN_START;
    // A page that paints its own background (a ui::ColoredBox or ui::DecoratedBox) leaves it
    // off on the card, so the card shows through; on a phone it paints as always.
    bool transparentOnTablet = false;
  };
  static constexpr int kTabletWidth = 760;

  explicit DiroDashModuleFrame(std::unique_ptr<Gtk::Widget> child);
  DiroDashModuleFrame(std::unique_ptr<Gtk::Widget> child, Options options);
  ~DiroDashModuleFrame() override;

  bool tabletForm() const { return tablet_; }
  Gtk::Widget& child() { return forms_.child(); }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  bool wantsTablet(int offeredWidth) const;
  void setTablet(bool tablet);

  Options options_;
  DiroKeptForms forms_;
  bool tablet_ = false;
  sigc::connection pendingSwitch_;
};

class DiroDashResponsiveChrome : public Gtk::Box {
 public:
  // Builds a form around `slot` (an empty box that will hold the page) and returns its managed
  // root, or null for the bare page (a phone builder may decline).
  using Builder = std::function<Gtk::Widget*(Gtk::Container& slot)>;

  DiroDashResponsiveChrome(bool tablet, std::unique_ptr<Gtk::Widget> child, Builder tabletBuilder,
                           Builder phoneBuilder = {});

  void setTablet(bool tablet);
  bool tablet() const { return tablet_; }
  Gtk::Widget& child() { return forms_.child(); }

 private:
  void build();
  DiroKeptForms forms_;
  Builder tabletBuilder_;
  Builder phoneBuilder_;
  bool tablet_;
};

// A page's whole body under its top bar (managed): bare on a phone; on a tablet one card of at
// most `maxWidth`, as tall as the room below the bar, with no insets of the frame's own.
DiroDashModuleFrame& diroDashPageFrame(std::unique_ptr<Gtk::Widget> body, double maxWidth = 1240);

// A tablet form for DiroDashResponsiveChrome: the page (in `slot`) in a centred dashboard
// surface card (corners of radius 24, 16 pixels of padding, keyed `cardKey`) of at most
// `maxWidth` by `maxHeight`, on the dashboard backdrop. Returns the form's managed root.
Gtk::Widget* diroDashTabletCard(Gtk::Container& slot, double maxWidth, double maxHeight, const std::string& cardKey);

}  // namespace diro::dashboard
