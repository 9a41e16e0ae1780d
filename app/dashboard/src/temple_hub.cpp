/*
 * Shows the suite's faces as swipeable covers, flat or on a turning cube, and swaps a cover for
 * its full page when it is opened. The paged view gets its pages from buildPage, and its position
 * drives the name, dots, curve and turned faces. Opening, going back and changes of look or
 * animation settings end in rebuild, which makes a new stage only when the cube or reduced-motion
 * state changed. index_ and detailOpen_ hold what is shown; builtCube_ and builtReduced_ hold what
 * the present stage was made for.
 */
#include <diro/dashboard/temple_hub.h>

#include <diro/ui/rebuild_soon.h>
#include "suite_cards.h"
#include "temple_stage.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/suite_page.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/hidden_from_accessibility.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/paged_view.h>
#include <diro/ui/perspective_paint.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/scaled_down_box.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/button.h>
#include <gtkmm/switch.h>

#include <cmath>

namespace diro::dashboard {
namespace {

using namespace std::chrono_literals;

// The remainder of a negative number is negative in C++, so the count is added and the remainder
// taken again. With four faces, page -1 gives -1, then 3, and page 6 gives 2.
int faceOfPage(int page) { return ((page % kDiroDashSuiteFaces) + kDiroDashSuiteFaces) % kDiroDashSuiteFaces; }

// Paging starts around kFirstPage, in the middle, which leaves room to swipe both ways. kFirstPage
// has to be a multiple of the number of faces, or page kFirstPage + index_ would show a face other
// than index_.
constexpr int kPageCount = 2 * DiroDashTempleHub::kFirstPage;
constexpr double kReducedDragDistance = 24;

// The square a cover fills, and the layout inside it: the design size d is never smaller than
// what the text scale needs, and below 500 the cover takes its compact sizes.
struct CoverLayout {
  double side;
  double design;
  bool compact() const { return design < 500; }
};

// The flat cover leaves 40 pixels in all, 20 on each side, while the cube's stage has already cut
// out a square. The design size is at least 360 times the text scale: a 300 pixel square at scale
// 1.5 is laid out at 540, so it takes the large sizes, and at scale 1 it is laid out at 360 and is
// compact.
CoverLayout coverLayout(double width, double height, bool cube, double textScale) {
  const double inset = cube ? 0 : 40;
  const double b = std::max(0.0, std::min(width - inset, height - inset));
  return {b, std::max(b, 14 * textScale * 360 / 14)};
}

// A cover: the face's icon tile, name, description and "Explore", laid out for the size it is
// given (it follows its allocation: compact below 500).
class CoverView : public Gtk::Box {
 public:
  CoverView(int face, bool cube, double textScale, std::function<void()> open)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), face_(face), cube_(cube), textScale_(textScale), open_(std::move(open)) {
    set_hexpand(true);
    set_vexpand(true);
  }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    const CoverLayout layout = coverLayout(allocation.get_width(), allocation.get_height(), cube_, textScale_);
    // Changes of up to half a pixel do not rebuild the cover. The compact state is compared on its
    // own, because going from 499.8 to 500.1 is within that tolerance and yet changes every size
    // in the layout.
    if (!built_ || layout.compact() != compact_ || std::abs(layout.side - side_) > 0.5 ||
        std::abs(layout.design - design_) > 0.5) {
      side_ = layout.side;
      design_ = layout.design;
      compact_ = layout.compact();
      // Built in the next turn of the loop: the tree does not change inside a layout pass.
      pending_.ask();
    }
    Gtk::Box::on_size_allocate(allocation);
  }

 public:

 private:
  // Replaces the whole content, using the sizes that on_size_allocate stored. Theme and palette
  // are read here, so a cover keeps its colours until it is built again or replaced.
  void build() {
    built_ = true;
    for (Gtk::Widget* child : get_children()) {
      remove(*child);
      ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
    }
    const DiroDashThemeData theme = diroDashMaterialTheme(*this);
    const DiroDashPalette& palette = theme.palette();
    const DiroDashSuiteCategory& category = diroDashSuiteCategory(face_);
    const bool compact = compact_;
    const int square = std::max(1, static_cast<int>(side_));
    // Laid out at the design size, which large text makes bigger than the square, and then
    // drawn scaled down into it.
    const int design = std::max(square, static_cast<int>(design_));
    auto* surface = Gtk::make_managed<DiroDashSurface>(
        DiroDashSurface::Options{.borderRadius = CornerRadii::all(28), .frost = !cube_});
    surface->set_size_request(design, design);

    ui::ButtonFinish finish;
    finish.background = ui::StateValue<ui::Argb>::all(0);
    finish.overlay = {{{{ui::WidgetState::pressed}, 0x20FFFFFF}, {{ui::WidgetState::hovered}, 0x0CFFFFFF}}, 0};
    finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{palette.border, 1});
    finish.shape = ui::ShapeBorder{28, std::nullopt, std::nullopt};
    auto* tap = Gtk::make_managed<ui::FinishedButton>(finish);
    ui::setKey(*tap, "temple-group-" + std::string(category.keyWord));
    // On the hub's covers this ends in openFace, which may replace the stage that holds this very
    // button. That is why nothing is done here after the call.
    tap->signal_clicked().connect([this] {
      if (open_) open_();
    });

    const int inset = compact ? 24 : 48;
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_margin_start(inset);
    column->set_margin_end(inset);
    column->set_margin_top(inset);
    column->set_margin_bottom(inset);
    // With its margins the tile is 58 + 2 * 20 = 98 pixels wide when compact, and 100 + 2 * 32 =
    // 164 otherwise.
    const int iconSize = compact ? 58 : 100;
    const int around = compact ? 20 : 32;
    auto* tile =
        Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = palette.softAccent, .borderRadius = 24});
    auto* icon = Gtk::make_managed<ui::TintedIcon>(std::string(category.icon), iconSize, palette.action);
    icon->set_margin_start(around);
    icon->set_margin_end(around);
    icon->set_margin_top(around);
    icon->set_margin_bottom(around);
    tile->add(*icon);
    tile->set_halign(Gtk::ALIGN_START);
    tile->set_valign(Gtk::ALIGN_START);
    // The tile's cell takes all the spare height while the tile itself stays at the top left,
    // which pushes the name, description and "Explore" to the bottom of the cover.
    column->pack_start(*tile, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Label* name = suite::styledLabel(std::string(category.name),
                                          suite::displayStyle(palette.ink, compact ? 30 : 48, 1.12), textScale_);
    column->pack_start(*name, Gtk::PACK_SHRINK);
    // The description is muted ink, darkened where the cover would leave it too faint: on glass
    // the frost lets the backdrop through (at its thinnest, 42 % of the surface over the
    // backdrop's accent-tinted end).
    const bool frosted = !cube_ && theme.visualStyle == DiroDashVisualStyle::cloudWhite;
    const ui::Argb backdrop = ui::mix(palette.background, palette.accent, theme.night ? 0.14 : 0.10);
    const ui::Argb ground = frosted ? ui::mix(backdrop, palette.surface, 0.42)
                                    : ui::mix(palette.surface, palette.softAccent, 0.25);
    Gtk::Label* description = suite::styledLabel(
        std::string(category.description),
        {.size = compact ? 14.0 : 18.0, .color = suite::readableInk(palette.muted, palette.ink, ground, 5.4)},
        textScale_);
    description->set_margin_top(12);
    column->pack_start(*description, Gtk::PACK_SHRINK);
    Gtk::Label* explore = suite::styledLabel("Explore", {.size = 16, .color = palette.action}, textScale_, 1);
    explore->set_margin_top(24);
    column->pack_start(*explore, Gtk::PACK_SHRINK);
    tap->add(*column);
    surface->add(*tap);
    // The box asks for only the square, so a design of 540 in a square of 300 does not make the
    // page larger; its content is drawn at about 0.56 of its size.
    auto* fitted = Gtk::make_managed<ui::ScaledDownBox>(design, design);
    fitted->set_size_request(square, square);
    fitted->set_halign(Gtk::ALIGN_CENTER);
    fitted->set_valign(Gtk::ALIGN_CENTER);
    fitted->set_hexpand(true);
    fitted->set_vexpand(true);
    fitted->add(*surface);
    pack_start(*fitted, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

  int face_;
  bool cube_;
  double textScale_;
  std::function<void()> open_;
  bool built_ = false;
  bool compact_ = false;
  double side_ = 0;
  double design_ = 0;
  // Declared last, so it is destroyed before the fields that build() reads.
  ui::RebuildSoon pending_{[this] { build(); }};
};

}  // namespace

// The order of the fields matters: material calls look.ask(), so look has to be made before it and
// destroyed after it. The callback keeps the address of this object, which therefore must not
// move; the hub holds it by pointer.
struct DiroDashTempleHub::Watches {
  explicit Watches(DiroDashTempleHub& hub) : look([&hub] { hub.rebuild(); }), material(hub, [this] { look.ask(); }) {}
  ui::RebuildSoon look;
  DiroDashMaterialWatch material;
  platform::Subscription position;
  platform::Subscription motion;
  platform::Subscription pointers;
};

DiroDashTempleHub::DiroDashTempleHub(DiroDashTempleHubInputs inputs)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), inputs_(std::move(inputs)) {
  // With an initial category the hub starts on that category's open face, and going back from
  // there leads to the covers before it closes the hub.
  if (inputs_.initialCategory) {
    index_ = groupFor(*inputs_.initialCategory);
    detailOpen_ = true;
  }
  const DiroDashPalette& palette = diroDashMaterialTheme(*this).palette();
  auto* previous = suite::iconButton("go-previous-symbolic", palette.ink, "Previous category", "temple-previous");
  previous->signal_clicked().connect([this] { _move(-1); });
  auto* next = suite::iconButton("go-next-symbolic", palette.ink, "Next category", "temple-next");
  next->signal_clicked().connect([this] { _move(+1); });
  // The two buttons are made once and outlive theme changes, so their icons are kept for rebuild
  // to recolour.
  for (Gtk::Button* step : {previous, next}) {
    if (auto* icon = dynamic_cast<ui::TintedIcon*>(step->get_image())) stepIcons_.push_back(icon);
  }
  auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  middle->set_valign(Gtk::ALIGN_CENTER);
  name_.set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(name_, "temple-category-name");
  dots_ = std::make_unique<detail::TempleDots>();
  ui::setKey(*dots_, "temple-dots");
  middle->pack_start(name_, Gtk::PACK_SHRINK);
  middle->pack_start(*dots_, Gtk::PACK_SHRINK);
  bottomBar_.set_margin_top(8);
  bottomBar_.pack_start(*previous, Gtk::PACK_SHRINK);
  bottomBar_.pack_start(*middle, Gtk::PACK_EXPAND_WIDGET);
  bottomBar_.pack_end(*next, Gtk::PACK_SHRINK);

  column_.pack_start(stageArea_, Gtk::PACK_EXPAND_WIDGET);
  column_.pack_start(bottomBar_, Gtk::PACK_SHRINK);
  background_.add(column_);
  pack_start(background_, Gtk::PACK_EXPAND_WIDGET);

  // The order is fixed: buildStage cancels a subscription inside watches_, the pointer callback
  // and rebuild need the stage, and the closing rebuild corrects the stage if the cube turns out
  // to be on.
  watches_ = std::make_unique<Watches>(*this);
  buildStage(kFirstPage + index_);
  watches_->motion = ui::listenToAnimationsDisabled([this](bool) { rebuild(); });
  // The cube without animations does not follow the finger: a drag moves one face once it went
  // far enough, when it ends.
  watches_->pointers = ui::listenToPointers(stageArea_, [this](const ui::PointerEvent& event) {
    // In the other modes the paged view follows the finger itself, and acting here too would move
    // the page twice for one drag.
    if (!reduced()) return;
    switch (event.kind) {
      case ui::PointerKind::down:
        dragDx_ = 0;
        dragLastX_ = event.x;
        return;
      case ui::PointerKind::move:
        // A move with no press before it, or after a cancel, has no starting point and is ignored.
        if (dragLastX_) {
          dragDx_ += event.x - *dragLastX_;
          dragLastX_ = event.x;
        }
        return;
      case ui::PointerKind::up:
        if (!dragLastX_) return;
        dragDx_ += event.x - *dragLastX_;  // the finger may lift away from its last move
        // Pressing at 200, moving to 180 and lifting at 170 adds up to -30, so the next face
        // comes; dragging to the right brings the previous one. A drag of exactly 24 pixels does
        // nothing.
        if (std::abs(dragDx_) > kReducedDragDistance) _move(dragDx_ < 0 ? +1 : -1);
        dragLastX_.reset();
        return;
      case ui::PointerKind::cancel:
        dragLastX_.reset();
        return;
      default:
        return;
    }
  });
  rebuild();
}

// The subscriptions and the pending rebuild call back into this hub, so they go first, while the
// widgets they use still exist.
DiroDashTempleHub::~DiroDashTempleHub() {
  watches_.reset();
}

// Tells what the stage should be now, whereas builtCube_ tells what it was built as. Without a
// presentation above the hub the answer is no, and an open face is never on the cube.
bool DiroDashTempleHub::cubeMode() const {
  const DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(*this);
  return presentation && presentation->templeCubeEnabled() && !detailOpen_;
}

bool DiroDashTempleHub::reduced() const { return builtCube_ && ui::animationsDisabled(); }

// The curve belongs to the flat stage and shows only between pages: at position 2.5 it reaches its
// peak of 0.13, at 2.25 it is about 0.09, and at rest it is 0.
double DiroDashTempleHub::curveOpacity() const {
  if (builtCube_ || ui::animationsDisabled()) return 0;
  return curveOpacityAt(pages_->position().value());
}

// Keeps the stage and its page and renews only the content. The top bar is made again because its
// switch gets its state when it is created.
void DiroDashTempleHub::setSections(std::vector<DiroDashSuiteSection> sections, bool favesEnabled) {
  inputs_.sections = std::move(sections);
  inputs_.favesEnabled = favesEnabled;
  buildTopBar();
  pages_->rebuildPages();
}

void DiroDashTempleHub::rebuild() {
  // This rebuild already covers a look change that is still waiting, so the waiting one is dropped
  // instead of doing the work twice.
  if (watches_) watches_->look.cancel();
  const DiroDashPalette& palette = diroDashMaterialTheme(*this).palette();
  // The bottom bar keeps clear of the system's bottom and side insets.
  const ui::SafeAreaInsets insets = ui::MediaQuery::of(*this).padding;
  bottomBar_.set_margin_start(16 + static_cast<int>(insets.left));
  bottomBar_.set_margin_end(16 + static_cast<int>(insets.right));
  bottomBar_.set_margin_bottom(12 + static_cast<int>(insets.bottom));
  background_.setColor(palette.background);
  ui::applyTextStyle(name_, {.size = 16, .weight = 600, .color = palette.ink}, 1.0);
  for (ui::TintedIcon* icon : stepIcons_) icon->setColour(palette.ink);
  name_.set_text(std::string(diroDashSuiteCategory(index_).name));
  dots_->show(index_, palette.action, palette.border);
  curve_->setLook(palette);
  buildTopBar();
  const bool cube = cubeMode();
  const bool reducedNow = cube && ui::animationsDisabled();
  // Opening a face on the cube changes the cube state and needs a new stage. On the flat stage the
  // same tap changes neither flag, so the existing paged view only builds its pages again.
  const bool changed = cube != builtCube_ || reducedNow != builtReduced_;
  builtCube_ = cube;
  builtReduced_ = reducedNow;
  if (changed) {
    // buildStage reads the two flags set just above. It gets the current page, so the same face
    // stays in front across the change.
    buildStage(pages_->currentPage().value());
  } else {
    pages_->rebuildPages();
  }
  curve_->set_visible(!cube);
}

void DiroDashTempleHub::buildStage(int page) {
  // The stage is built again when it starts or stops following the finger.
  watches_->position.cancel();
  // The old stage may hold the cover whose tap got here: it goes after this turn of the loop.
  if (pages_) ui::destroyLater(std::move(pages_));
  if (curve_) ui::destroyLater(std::move(curve_));
  if (curveLayer_) ui::destroyLater(std::move(curveLayer_));
  if (stage_) ui::destroyLater(std::move(stage_));
  // The pages come first, because the stage wraps them and the curve reads their position. The old
  // stage_ is already gone here, so a page built now has no stage to ask for its size.
  pages_ = std::make_unique<ui::PagedView>(
      kPageCount, [this](int p) { return buildPage(p); },
      ui::PagedViewOptions{.frames = inputs_.frames, .followsFinger = !builtReduced_});
  ui::setKey(*pages_, "temple-group-pages");
  // The jump comes before the position is listened to, so placing the new view does not count as a
  // swipe.
  pages_->jumpToPage(page);
  stage_ = std::make_unique<detail::TempleStage>(*pages_, [this] { return cubeMode(); });
  ui::setKey(*stage_, "temple-group-stage");
  curve_ = std::make_unique<detail::TempleCurve>([this] { return curveOpacity(); });
  ui::setKey(*curve_, "temple-curve");
  ui::letPointersThrough(*curve_);
  curve_->setLook(diroDashMaterialTheme(*this).palette());
  curveLayer_ = std::make_unique<ui::HiddenFromAccessibility>();
  curveLayer_->add(*curve_);
  ui::letPointersThrough(*curveLayer_);
  stageArea_.add(*stage_);
  // The curve lies above the pages, so both it and its layer must let pointers through, or swipes
  // and taps would not reach the covers.
  stageArea_.add_overlay(*curveLayer_);
  stageArea_.set_overlay_pass_through(*curveLayer_, true);
  stageArea_.show_all();
  // show_all has just shown the curve as well, so its visibility is set again afterwards.
  curve_->set_visible(!builtCube_);
  watches_->position = pages_->position().listen([this] { onPosition(); });
}

void DiroDashTempleHub::buildTopBar() {
  if (topBar_) {
    column_.remove(*topBar_);
    ui::destroyLater(std::move(topBar_));
  }
  if (detailOpen_) return;  // an open face brings its own bar
  const DiroDashPalette& palette = diroDashMaterialTheme(*this).palette();
  auto bar = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  ui::setKey(*bar, "temple-hub-bar");
  bar->set_size_request(-1, 64);
  bar->set_margin_start(8);
  bar->set_margin_end(16);
  Gtk::Button* back = suite::iconButton("go-previous-symbolic", palette.ink, "Back", "temple-hub-back");
  back->signal_clicked().connect([this] { _back(); });
  bar->pack_start(*back, Gtk::PACK_SHRINK);
  Gtk::Label* title = suite::styledLabel("Rorade Zizer", suite::displayStyle(palette.ink, 28), 1.0, 1);
  title->set_valign(Gtk::ALIGN_CENTER);
  bar->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Widget* faves = suite::favesSwitch(inputs_.favesEnabled, palette.muted, 1.0, [this](bool on) {
    if (inputs_.onFavesChanged) inputs_.onFavesChanged(on);
  });
  bar->pack_end(*faves, Gtk::PACK_SHRINK);
  bar->show_all();
  column_.pack_start(*bar, Gtk::PACK_SHRINK);
  // pack_start adds the bar after the stage and the bottom bar, so it has to be moved to the top.
  column_.reorder_child(*bar, 0);
  topBar_ = std::move(bar);
}

// Gives one of three things: the full page of an open face, a bare cover, or a cover inside a
// CubeFace that turns with the position. The bare cover also serves a cube without animations,
// since its pages jump and are never seen part-way.
std::unique_ptr<Gtk::Widget> DiroDashTempleHub::buildPage(int page) {
  const int face = faceOfPage(page);
  if (detailOpen_) {
    return std::make_unique<DiroDashSuitePage>(DiroDashSuitePageInputs{
        .title = std::string(diroDashSuiteCategory(face).name),
        .sections = sectionsFor(inputs_.sections, face),
        .onBack = [this] { _back(); },
        .favesEnabled = inputs_.favesEnabled,
        .onFavesChanged = inputs_.onFavesChanged,
        .onSuspendEyeTracking = inputs_.onSuspendEyeTracking,
        .storageKey = "temple-group-detail-" + std::to_string(face)});
  }
  const bool cube = cubeMode();
  std::unique_ptr<Gtk::Widget> shown = cover(face, cube);
  if (!cube || ui::animationsDisabled()) return shown;
  // The face asks for position and side each time it needs them, so it follows the swipe without
  // being rebuilt. The side of 1 stands in until the stage exists.
  auto turned = std::make_unique<detail::CubeFace>(
      page, [this] { return pages_->position().value(); }, [this] { return stage_ ? stage_->side() : 1.0; });
  turned->setCover(*Gtk::manage(shown.release()));
  return turned;
}

std::unique_ptr<Gtk::Widget> DiroDashTempleHub::cover(int face, bool cube) {
  const auto* size = page_services::DiroTextSizeScope::maybeOf(*this);
  return std::make_unique<CoverView>(face, cube, size ? size->value() : 1.0, [this] { openFace(); });
}

// The flag is set before rebuild, because cubeMode, buildTopBar and buildPage all read it. No face
// is passed: the stage keeps its current page, and that page is now built as the full one.
void DiroDashTempleHub::openFace() {
  detailOpen_ = true;
  rebuild();
}

void DiroDashTempleHub::onPosition() {
  const double position = pages_->position().value();
  // A stage that starts moving drops the eye tracker's target.
  const bool moving = position != std::floor(position);
  // moving_ limits this to the start of a movement: going from 8 to 8.02 calls it once, and it is
  // not called again until the position has been whole in between.
  if (moving && !moving_ && inputs_.onSuspendEyeTracking) inputs_.onSuspendEyeTracking();
  moving_ = moving;
  // The face nearest the stage's centre, also in mid-swipe.
  const int face = faceOfPage(static_cast<int>(std::lround(position)));
  if (face != index_) {
    index_ = face;
    const DiroDashPalette& palette = diroDashMaterialTheme(*this).palette();
    name_.set_text(std::string(diroDashSuiteCategory(index_).name));
    dots_->show(index_, palette.action, palette.border);
  }
  if (curve_) curve_->queue_draw();
}

// A second press during the animation counts from where the pages are: at 7.2 a step forward still
// goes to 8, and at 7.6 it goes to 9.
void DiroDashTempleHub::_move(int delta) {
  const double current = pages_->position().value();
  // The nearest whole page, halves away from zero, then on.
  const int target = static_cast<int>(std::lround(current)) + delta;
  if (ui::animationsDisabled()) {
    pages_->jumpToPage(target);
  } else {
    pages_->animateToPage(target, 280ms);
  }
}

// Serves both the hub's own bar and the bar of an open face: the first call closes the face, and
// only a call from the covers leaves the hub.
void DiroDashTempleHub::_back() {
  if (detailOpen_) {
    detailOpen_ = false;
    rebuild();
    return;
  }
  if (inputs_.onClose) inputs_.onClose();
}

}  // namespace diro::dashboard
