#pragma once

// The small views the lite desktop's pages share: the colours they draw in, the status pill,
// the inline notice, the adapter panel, the section heading, the segmented bar and the page
// frame with its back button. Each reads the palette and the appearance at `context` (the
// desktop, already in its window) and calls back only through what it is given.

#include <diro/ui/color.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace diro::desktop::lite {

struct LiteColours {
  bool palette = false;
  bool awake = false;
  ui::Argb background;
  ui::Argb surface;
  ui::Argb panel;
  ui::Argb border;
  ui::Argb ink;
  ui::Argb muted;
  ui::Argb accent;      // accents, icons and headings
  ui::Argb softAccent;  // the selected dock item and segment
  ui::Argb primary;
  ui::Argb onPrimary;
  ui::Argb green;  // the ready and Chill Mode state colour without a palette
  double radius;   // small corners
  double largeRadius;
};

LiteColours liteColours(const Gtk::Widget& context);

// CSS for a text of this size (pt as px), weight and colour.
std::string liteTextLook(double size, int weight, ui::Argb colour, double letterSpacing = 0);
// CSS for a box with this fill, outline and corners.
std::string liteBoxLook(ui::Argb fill, std::optional<ui::Argb> border, double radius, int padding = 0);

// Destroys every child of `box`.
void clearBox(Gtk::Box& box);

Gtk::Label& liteLabel(const std::string& text, const std::string& look, bool wrap = false);
Gtk::Widget& liteIcon(const std::string& name, int size, ui::Argb colour);

// The sizes of a lite button's icon (px) and label (pt as px) and the label's weight.
struct LiteButtonType {
  int iconSize = 20;
  double textSize = 14;
  int weight = 700;
};

// A button with an icon and a label (or only an icon), filled or outlined; the action runs
// under the press sound; none leaves it disabled.
Gtk::Button& liteButton(const Gtk::Widget& context, const std::string& key, const std::string& icon,
                        const std::string& label, bool filled, std::function<void()> action,
                        std::optional<ui::Argb> fill = std::nullopt, std::optional<ui::Argb> ink = std::nullopt,
                        LiteButtonType type = {});

Gtk::Widget& statusPill(const Gtk::Widget& context, const std::string& text, ui::Argb colour);
Gtk::Widget& inlineNotice(const Gtk::Widget& context, const std::string& text, ui::Argb colour);
Gtk::Widget& adapterPanel(const Gtk::Widget& context, const std::string& icon, const std::string& title,
                          const std::string& body);
Gtk::Widget& sectionHeading(const Gtk::Widget& context, const std::string& title, const std::string& subtitle);

// The back key of a page frame: "lite-close-" and the title in lower case with each blank as "-".
std::string liteCloseKey(const std::string& title);

// Segments all equally wide, 3 px apart; a segment shows its label only from 68 px of width.
// Keys "lite-segment-" and the label in lower case; a tap selects (no sound).
class SegmentedBar : public Gtk::Box {
 public:
  struct Segment {
    std::string label;
    std::string icon;
  };
  SegmentedBar(const Gtk::Widget& context, std::vector<Segment> segments, std::function<void(int)> onSelect);
  void select(int index);
  int selected() const { return selected_; }
  // Whether the segment at `index` shows its label (its width is at least 68 px).
  bool showsLabel(int index) const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void applyLabelVisibility();
  void paint();
  const Gtk::Widget& context_;
  std::vector<Gtk::Button*> buttons_;
  std::vector<Gtk::Label*> labels_;
  // Labels shown or hidden after the layout pass that decided it, never inside it.
  bool showLabels_ = true;
  ui::RebuildSoon labelsSoon_{[this] { applyLabelVisibility(); }, Glib::PRIORITY_DEFAULT_IDLE};
  std::vector<Gtk::Widget*> icons_;
  int selected_ = -1;
};

// The frame of the calls, messages, apps and settings pages: a 76 px header with the back
// button (back label, tooltip, press sound), the page icon in a circle, the eyebrow over the
// title and a "DIRO" pill; the body fills the rest, all inside a module frame at most 1240 wide.
class LitePageShell : public Gtk::Box {
 public:
  struct Titles {
    std::string title;
    std::string eyebrow;
    std::string icon;
  };
  LitePageShell(const Gtk::Widget& context, Titles titles, std::function<void()> onBack);
  // The body (managed by the shell).
  void setBody(Gtk::Widget& body);
  void setBack(const std::string& label, const std::string& tooltip);

 private:
  Gtk::Box* content_ = nullptr;
  Gtk::Button* back_ = nullptr;
  Gtk::Label* backLabel_ = nullptr;
};

}  // namespace diro::desktop::lite
