#pragma once

// The small views that the desktop tools (the core-engine tools and the notebook) are made of:
// the frame with its "DESKTOP" back button and titles, and the notices, headings, tiles and
// status line of their pages. Colours come from the presentation's palette above, else from
// fixed dark surfaces with light text (one pair awake, one in the dream appearance).

#include <diro/ui/animation_controller.h>
#include <diro/ui/color.h>
#include <diro/ui/described_rows.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/list_view.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::desktop::tools {

struct ToolColours {
  ui::Argb background;
  ui::Argb surface;
  ui::Argb panel;
  ui::Argb action;
  ui::Argb ink;
  ui::Argb muted;
  ui::Argb border;
  ui::Argb accent;
  ui::Argb softAccent;
  double radius;  // corners of tiles and notices
};

// The colours for a view under `context`.
ToolColours toolColours(const Gtk::Widget& context);
// Whether an appearance scope lies above `context`: the refined sizes and extra headings.
bool refined(const Gtk::Widget& context);

// The frame of a tool: a top band with the "DESKTOP" back button ("native-desktop-tool-back",
// with the press sound) and the kicker over the title, and the body under it. With the refined
// presentation, on a screen narrower than 440 or above text scale 1.4, the button stands above
// the titles.
class DesktopToolShell : public Gtk::Box {
 public:
  DesktopToolShell(std::string key, std::string title, std::string kicker, std::function<void()> back);
  ~DesktopToolShell() override;

  void setTitles(const std::string& title, const std::string& kicker);
  void setBody(Gtk::Widget& body);
  bool compact() const { return compact_; }
  Gtk::Button& backButton() { return back_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  bool wantsCompact() const;
  void arrange();
  void paint();
  void followSafeArea();
  void keepSafeArea();

  std::function<void()> onBack_;
  Gtk::Box band_{Gtk::ORIENTATION_HORIZONTAL, 10};
  Gtk::Button back_;
  ui::TintedIcon* backIcon_ = nullptr;
  Gtk::Label* backLabel_ = nullptr;
  Gtk::Box titles_{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label kicker_;
  Gtk::Label title_;
  Gtk::Box bodySlot_{Gtk::ORIENTATION_VERTICAL};
  bool compact_ = false;
  ui::RebuildSoon arrangeSoon_{[this] { arrange(); }};
  platform::Subscription anchoring_;
  platform::Subscription safeArea_;
};

// One row of a tool's list: the key is the row widget's, the content says what it shows (a row
// whose key and content stay the same is not built again, so a field keeps its focus).
using ToolRow = ui::DescribedRow;

// One page of a tool: its list's key and rows.
struct ToolPage {
  std::string key;
  std::vector<ToolRow> rows;
};

// A tool's scrolling list of rows; its place is kept in the page storage under its key, and a
// drag on it takes the focus (and the on-screen keyboard) away.
class ToolList : public ui::ListView {
 public:
  explicit ToolList(const std::string& key);
  void assign(std::vector<ToolRow> rows) { rows_.assign(std::move(rows)); }

 private:
  ToolList(const std::string& key, std::unique_ptr<ui::DescribedRowModel> rows);
  std::unique_ptr<ui::DescribedRowModel> owned_;
  ui::DescribedRowModel& rows_;
};

// A start-aligned label in `look`: wrapped over lines, else ellipsised at the end (managed).
Gtk::Label& toolLabel(const std::string& value, const std::string& look, bool wrap = true);

// The theme icon that stands for a Material glyph.
std::string iconFor(const std::string& glyph);

// A program's icon in a rounded square of the panel colour (managed: its container owns it).
Gtk::Widget& iconSquare(const Gtk::Widget& context, const std::string& glyph, int side, int iconSize);

std::unique_ptr<Gtk::Widget> toolNotice(const Gtk::Widget& context, const std::string& title, const std::string& text);
std::unique_ptr<Gtk::Widget> toolHeading(const Gtk::Widget& context, const std::string& text);
std::unique_ptr<Gtk::Widget> statusText(const Gtk::Widget& context, const std::string& text);
std::unique_ptr<Gtk::Widget> emptyText(const Gtk::Widget& context, const std::string& text);
std::unique_ptr<Gtk::Widget> infoTile(const Gtk::Widget& context, const std::string& label, const std::string& value);
// A tappable tile (no press sound) with the icon, the title and a forward arrow. When the
// presentation or the appearance above it changes, its surface (colour and corners) moves to
// the new look over 200 ms; its icon and text take their new colours at once.
class RouteTile : public Gtk::Button {
 public:
  static constexpr std::chrono::milliseconds kChangeDuration{200};

  RouteTile(const Gtk::Widget& context, const std::string& key, const std::string& glyph, const std::string& title,
            std::function<void()> onTap, ui::FrameSource& frames = ui::frameClockSource());

  // The surface as drawn now.
  ui::Argb surface() const;
  double radius() const;

 private:
  struct Surface {
    ui::Argb fill;
    double radius;
  };
  void follow();
  void changeTo(const ToolColours& colours);
  void applyLook();

  Surface from_;
  Surface to_;
  ui::Argb ink_;
  ui::TintedIcon* icon_ = nullptr;
  ui::TintedIcon* arrow_ = nullptr;
  Gtk::Label* title_ = nullptr;
  ui::AnimationController change_;
  platform::Subscription anchoring_;
  platform::Subscription presentation_;
  platform::Subscription appearance_;
};

std::unique_ptr<Gtk::Button> routeTile(const Gtk::Widget& context, const std::string& key, const std::string& glyph,
                                       const std::string& title, std::function<void()> onTap);
// A tile with a delete button whose tooltip names the title with the refined presentation.
std::unique_ptr<Gtk::Widget> recordTile(const Gtk::Widget& context, const std::string& key, const std::string& title,
                                        const std::string& subtitle, const std::string& glyph,
                                        std::function<void()> onRemove);
// An outlined section button; selected, it is filled with the soft accent (and shows a check
// circle with the refined presentation). The press sound follows the action.
std::unique_ptr<Gtk::Button> sectionButton(const Gtk::Widget& context, const std::string& key,
                                           const std::string& label, const std::string& glyph, bool selected,
                                           std::function<void()> onPress);
// A filled or outlined action button with an icon, sized by toolAction, with the press sound.
std::unique_ptr<Gtk::Button> actionButton(const Gtk::Widget& context, const std::string& key,
                                          const std::string& label, const std::string& glyph, bool filled,
                                          std::function<void()> onPress);
// The kit's writing fields drawn on the tool's panel colour in its ink.
std::unique_ptr<ui::MultilineTextField> multilineField(const Gtk::Widget& context,
                                                       platform::TextEditingController& controller,
                                                       ui::TextFieldOptions options);
std::unique_ptr<ui::TextField> lineField(const Gtk::Widget& context, platform::TextEditingController& controller,
                                         ui::TextFieldOptions options);
// An action button's height: at least 56 with the refined presentation, else 56.
void toolAction(const Gtk::Widget& context, Gtk::Button& button);

}  // namespace diro::desktop::tools
