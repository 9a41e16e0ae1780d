#pragma once

// DiroDashWorkspace: the home screen's main view with the dashboard presentation: a header
// with the wordmark, the Temple button and the appearance and account controls; below it the
// scripture panel beside the "Radova Vediz" panel of the persona chats; the favourites bar at
// the bottom. Its layout follows the space it is given and the text scale:
//   wide (W >= 900): the scripture panel takes (W - 2a - 16) / 2 beside the chats; otherwise it
//     is hidden but kept (the card keeps its book, chapter and place) and the chats take the row;
//   short (H < 480): a 48-px header, no vertical margins, no "Radova Vediz" title;
//   narrow header (W < 900 x text scale): the three controls fold into one options menu.
// The workspace keeps no state of its own; the parts it places are the home's and keep theirs.

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_glow_button.h>
#include <diro/platform/signal.h>
#include <diro/ui/fitted_text.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::dashboard {

struct DiroDashWorkspaceParts {
  Gtk::Widget& personaPanes;   // one persona pane shown at a time
  Gtk::Widget& scriptureCard;  // a DiroDashScriptureCard
  Gtk::Widget& favoritesBar;   // a DiroDashFavoritesBar
  Gtk::Widget& personaTabs;    // the 58-px row of persona tabs
  std::function<void()> onOpenTempleSuite;
  std::function<void()> onOpenAccount;
};

// The layout a size and text scale give.
struct DiroDashWorkspaceLayout {
  bool wide = false;
  bool isShort = false;
  bool narrowHeader = false;
  int margin = 8;
  int headerHeight = 64;
  int scriptureWidth = 420;

  static DiroDashWorkspaceLayout forSize(int width, int height, double textScale);
  bool operator==(const DiroDashWorkspaceLayout&) const = default;
};

class DiroDashWorkspace : public Gtk::Box {
 public:
  explicit DiroDashWorkspace(DiroDashWorkspaceParts parts);
  ~DiroDashWorkspace() override;

  const DiroDashWorkspaceLayout& layout() const { return layout_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void follow();
  void apply();
  void buildHeader();
  void buildControls(Gtk::Box& end);
  double textScale() const;

  DiroDashWorkspaceParts parts_;
  DiroDashWorkspaceLayout layout_;
  bool applied_ = false;
  // The header's row, exactly as tall as the layout says whatever its controls would like.
  class HeaderRow : public Gtk::Box {
   public:
    HeaderRow() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {}
    void setHeight(int height);

   protected:
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
    void on_size_allocate(Gtk::Allocation& allocation) override;

   private:
    int height_ = 64;
  };
  HeaderRow headerRow_;
  std::unique_ptr<DiroDashSurface> header_;
  Gtk::Box headerStart_{Gtk::ORIENTATION_HORIZONTAL};
  ui::FittedText wordmark_{{.pixelSize = 32, .weight = 400, .xalign = 0}};
  DiroDashGlowButton temple_;
  Gtk::Box headerEnd_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  std::unique_ptr<DiroDashSurface> scripturePanel_;
  std::unique_ptr<DiroDashSurface> chatsPanel_;
  std::optional<DiroDashPalette> panelPalette_;  // the palette the panels were made for
  Gtk::Box chats_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label title_{"Radova Vediz"};
  Gtk::Box divider_;
  ui::RebuildSoon applySoon_{[this] { apply(); }};
  platform::Subscription anchoring_;
  platform::Subscription presentation_;
  platform::Subscription textSize_;
};

}  // namespace diro::dashboard
