#pragma once

// PagedView: pages side by side, one filling the view at a time: the hubs and carousels of
// several screens. A horizontal swipe moves one page on (or back); the view snaps to the page,
// on the frame clock (at once when animations are disabled); a drag that ends short of half a
// page without speed goes back. Only the page shown and the pages beside it are built; the
// others are dropped, so a page never holds the only copy of anything.
//
//   ui::PagedView hub(5, [this](int page) { return makeHubPage(page); },
//                     {.pageKey = [](int page) { return "hub-page-" + std::to_string(page); }});
//   platform::Subscription s = hub.currentPage().listen([&] { dots.select(hub.currentPage().value()); });
//
// Views that draw from where the pages are between two of them (a turning cube, a fading
// overlay) listen to position(), which moves with the finger and every frame of a snap.

#include <diro/platform/value_notifier.h>
#include <diro/ui/child_containers.h>
#include <diro/ui/frame_ticker.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace diro::ui {

struct PointerEvent;

struct PagedViewOptions {
  // The key each page's widget gets; none by default.
  std::function<std::string(int page)> pageKey;
  // How long a snap to a page takes.
  std::chrono::milliseconds snapDuration{250};
  // A swipe this fast (pixels per second) moves on however short it was.
  double flingVelocity = 400;
  // Where snaps take their frames; null is the window's frame clock.
  FrameSource* frames = nullptr;
  // Whether the pages follow a finger (or the mouse) dragged sideways. Without it the view moves
  // only when told (jumpToPage, animateToPage), and every drag is left to the pages and to
  // whoever listens around the view.
  bool followsFinger = true;
};

class PagedView : public detail::ChildBuildingContainer {
 public:
  using PageBuilder = std::function<std::unique_ptr<Gtk::Widget>(int page)>;

  PagedView(int pageCount, PageBuilder buildPage, PagedViewOptions options = {});
  ~PagedView() override;

  int pageCount() const { return pageCount_; }
  // Fewer or more pages; the current page stays when it still exists, else the last one shows.
  void setPageCount(int count);
  // The page in view (the one a snap goes to while it runs), as a notifier.
  platform::ValueNotifier<int>& currentPage() { return current_; }
  // Where the view is, in pages: a whole page at rest, a fraction while dragged or snapping.
  platform::ValueNotifier<double>& position() { return positionNotifier_; }
  // Moves to `page` (clamped to the pages there are): at once, or with a snap (of the view's
  // snap duration unless another is given; ease-out cubic).
  void jumpToPage(int page);
  void animateToPage(int page, std::optional<std::chrono::milliseconds> duration = std::nullopt);
  // Drops every built page and builds the ones in view again from the page builder, where the
  // view is (for pages whose content changed as a whole).
  void rebuildPages();
  bool isSnapping() const { return snap_.has_value(); }

  // The widget of `page` when it is built, else null; how many pages are built.
  Gtk::Widget* builtPage(int page) const;
  int builtPageCount() const { return static_cast<int>(pages_.size()); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_remove(Gtk::Widget* widget) override;
  std::vector<Gtk::Widget*> builtChildren() const override;

 private:
  struct Snap {
    double from;
    int to;
    std::chrono::milliseconds duration;
  };
  void moveTo(double position);
  void buildAround(int page);
  void layout();
  void settle(int page);
  void onPointer(const PointerEvent& event);
  void endDrag();
  void onTick(FrameTime elapsed);

  int pageCount_;
  PageBuilder buildPage_;
  PagedViewOptions options_;
  platform::ValueNotifier<int> current_{0};
  // Where the view is, in pages: the current page and a fraction while dragged or snapping.
  double position_ = 0;
  platform::ValueNotifier<double> positionNotifier_{0};
  // One finger (or the mouse button) on the view: where it went down and where it was lately.
  struct Drag {
    double startPosition = 0;
    double startX = 0, startY = 0;
    double lastX = 0;
    std::uint32_t lastTime = 0;
    double velocity = 0;  // pixels per second, from its last moves
    bool claimed = false;
  };
  std::optional<Drag> drag_;
  std::optional<Snap> snap_;
  std::map<int, std::unique_ptr<Gtk::Widget>> pages_;
  platform::Subscription pointers_;
  FrameTicker ticker_;
};

}  // namespace diro::ui
