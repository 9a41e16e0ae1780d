/*
 * Lays out the Throne Room page, a column of destination rows, and moves between it and the pages
 * behind them. destinationsOf joins fixed titles, icons and tints with the page builders given by
 * the caller, and the constructor turns each entry into a PathwayRow inside a tinted card. A press
 * goes through open, which builds the page and pushes it on the navigator found from the context
 * widget. The surrounding phone scaffold sends its back and home actions to back and home, which
 * use the same lookup and do nothing without a navigator.
 */
#include <diro/desktop/pages/throne_room.h>

#include "suite_blocks.h"

#include <diro/church/pages/lion_chamber.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

#include <gtkmm/button.h>

namespace diro::desktop {
namespace {

using throne::ThroneInk;

using Tint = throne::CardTint;

// The id ends up in the keys of the row and its labels, so it must be unique. An empty builder is
// allowed: the row still appears, but pressing it opens nothing.
struct ThroneDestination {
  std::string id;
  std::string title;
  std::string subtitle;
  std::string icon;
  Tint tint;
  DiroThronePageBuilder builder;
};

constexpr Tint kScriptureTint{0xFFEAF6F3, 0xFFF1ECF9};

// The order here is the order on the page. The Lion Chamber entry brings its own builder and
// ignores the context; the other four use what the caller supplied.
std::vector<ThroneDestination> destinationsOf(const DiroLiteThroneRoom::Builders& builders) {
  return {
      {"aleph", "THE ALEPH", "The Scriptures are reawakening.", "accessories-dictionary-symbolic",
       kScriptureTint, builders.aleph},
      {"lion-chamber", "LION CHAMBER", "A new chamber is awakening.", "face-monkey-symbolic", kScriptureTint,
       [](const Gtk::Widget&) { return std::make_unique<church::DiroNativeLionChamber>(); }},
      {"treasury", "Treasury Games", "Enter our Dream Engine, rewards, and blessings.",
       "applications-games-symbolic", {0xFFF4F1E4, 0xFFF6EEE4}, builders.treasury},
      {"judah", "LIONS DEN", "A lion is waiting inside.", "security-high-symbolic", {0xFFEEF3E6, 0xFFF3EAF1},
       builders.judah},
      {"developer", "Developer Portal", "The Truth Revealed.", "utilities-terminal-symbolic",
       {0xFFE8F0F6, 0xFFECEBF8}, builders.developer},
  };
}

// One pathway's row: the seal, the title over the subtitle and a forward arrow.
class PathwayRow : public Gtk::Button {
 public:
  // The black given to the arrow is a start value that restyle replaces before the constructor
  // returns.
  PathwayRow(const ThroneDestination& destination, std::function<void()> open)
      : title_(throne::throneLabel(destination.title, "throne-title-" + destination.id)),
        subtitle_(throne::throneLabel(destination.subtitle, "throne-subtitle-" + destination.id)),
        arrow_("go-next-symbolic", 20, 0xFF000000) {
    ui::setKey(*this, "throne-open-" + destination.id);
    set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
    row->set_border_width(12);
    row->pack_start(*Gtk::make_managed<throne::IconSeal>(destination.icon, 46), Gtk::PACK_SHRINK);
    auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    titles->set_valign(Gtk::ALIGN_CENTER);
    titles->pack_start(title_, Gtk::PACK_SHRINK);
    titles->pack_start(subtitle_, Gtk::PACK_SHRINK);
    row->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(arrow_, Gtk::PACK_SHRINK);
    add(*row);
    signal_clicked().connect(std::move(open));
    restyle();
  }

 private:
  void restyle() {
    const ThroneInk ink = throne::throneInkOf(*this, dashboard::diroCommunityPalette(*this));
    throne::setTextLook(title_, {.colour = ink.ink, .pixelSize = 16, .weight = 800});
    throne::setTextLook(subtitle_, {.colour = ink.muted, .pixelSize = 13});
    arrow_.setColour(ink.action);
  }
  Gtk::Label& title_;
  Gtk::Label& subtitle_;
  ui::TintedIcon arrow_;
  // Declared last so that it is destroyed before the arrow its callback paints.
  dashboard::DiroDashMaterialWatch watch_{*this, [this] { restyle(); }};
};

}  // namespace

DiroLiteThroneRoom::DiroLiteThroneRoom(Builders builders)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), builders_(std::move(builders)) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*Gtk::make_managed<throne::IntroCard>(
                         "THRONE ROOM", "Five original pathways",
                         "The original route labels and order are preserved. Each path opens its Native "
                         "Vuduvavion renderer or reports the unconnected adapter boundary without inventing "
                         "success."),
                     Gtk::PACK_SHRINK);
  column->pack_start(ui::verticalGap(15), Gtk::PACK_SHRINK);
  // Reads the member because the parameter has been moved from. The returned vector is a temporary
  // that lives only until the loop ends.
  for (const ThroneDestination& destination : destinationsOf(builders_)) {
    // Copied, and captured by value below, because the destination is gone by the time the row is
    // pressed.
    DiroThronePageBuilder builder = destination.builder;
    auto* row = Gtk::make_managed<PathwayRow>(destination, [this, builder] { open(*this, builder); });
    // No padding, as the row carries its own border of 12 and the button should fill the card.
    column->pack_start(*Gtk::make_managed<throne::WorkspaceCard>(
                           *row, destination.tint, 0),
                       Gtk::PACK_SHRINK);
    column->pack_start(ui::verticalGap(10), Gtk::PACK_SHRINK);
  }
  // The final false turns off the app bar's implied back button, since the phone scaffold built
  // below offers back and home itself.
  auto suite = std::make_unique<throne::SuiteScaffold>("throne-room-screen", "THRONE ROOM",
                                                       "Five original pathways", "view-grid-symbolic",
                                                       std::move(column), false);
  dashboard::DiroPhoneScaffold::Options options;
  options.onBack = [this] { back(*this); };
  options.onHome = [this] { home(*this); };
  options.homeLabel = "DIRO Home";
  options.homeSemanticLabel = "Return to DIRO Home";
  // The scaffold takes the palette's background and header colours itself when there is one.
  pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(options, std::move(suite)), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// The builder runs on each press, so each visit gets a new page, and it is not run when there is
// no navigator to take the result. The route's result is dropped, unlike in the Peaks list, which
// waits for it.
void DiroLiteThroneRoom::open(const Gtk::Widget& context, const DiroThronePageBuilder& builder) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(context);
  if (!navigator || !builder) return;
  (void)navigator->push(dashboard::diroSpiritRoute(builder(context)));
}

// Removes routes until the first one is on top: with three on the stack, two go.
void DiroLiteThroneRoom::home(const Gtk::Widget& context) {
  if (ui::Navigator* navigator = ui::Navigator::maybeOf(context)) {
    // popUntil even with one route: a tab's navigator shows the home tab for its own root.
    navigator->popUntil([](const ui::Route& route) { return route.isFirst(); });
  }
}

// Removes a single route. When the navigator has nothing to pop, the press is ignored and the page
// stays.
void DiroLiteThroneRoom::back(const Gtk::Widget& context) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(context);
  if (navigator && navigator->canPop()) navigator->pop();
}

}  // namespace diro::desktop
