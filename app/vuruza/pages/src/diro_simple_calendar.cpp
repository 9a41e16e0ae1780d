/*
 * Shows a calendar page with three views, a month, a day and an appointment editor, and picks the
 * view from the day and slot selected in the model. Clicks go to the model, its changes ask for a
 * rebuild, and rebuild() makes the bar and the current view anew from the model's state. What
 * surrounds the page (theme, appearance, text scale, screen size) is remembered at each build and
 * compared later, so a change there also leads to a rebuild. The month is built in steps, a screen
 * of days at a time, and is then scrolled to today. The sharing dialog runs as a coroutine tied to
 * the page's lifetime and keeps its own shared state.
 */
#include <diro/vuruza/pages/diro_simple_calendar.h>

#include <diro/vuruza/pages/calendar_presentation.h>

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/own_look.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <atkmm/object.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <cmath>

namespace diro::vuruza {
namespace {

using std::chrono::year_month_day;

// Margin on each side of the column; firstScreenOfDays() takes it off twice when it works out the
// width left for the slots.
constexpr int kPadding = 16;
// Between a day's slots, across and between their lines.
constexpr int kSlotSpacing = 4;
constexpr ui::Argb kAwakeSavedSlot = 0xFF26534E;
constexpr ui::Argb kDreamSavedSlot = 0xFF263653;

const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Month, day, year without leading zeros: 7 March 2025 gives "3/7/2025".
std::string shortDate(year_month_day date) {
  return std::to_string(static_cast<unsigned>(date.month())) + "/" + std::to_string(static_cast<unsigned>(date.day())) +
         "/" + std::to_string(static_cast<int>(date.year()));
}

// The awake or the dream action finish by the appearance.
const ui::ButtonFinish& actionFinish(const Gtk::Widget& context) {
  return page_services::DiroAppearanceScope::isAwake(context) ? dashboard::diroAwakeActionFinish()
                                                              : dashboard::diroItalianActionFinish();
}

// On a tablet the page's icon buttons take the palette's colours.
ui::ButtonFinish tabletFinish(const Gtk::Widget& context) {
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context);
  if (!presentation) return actionFinish(context);
  return dashboard::diroPaletteActionFinish(presentation->palette());
}

// The finish is picked from the context at the time of the call, so a button follows a new
// appearance or palette only by being built again. The key is how a button can be found in the
// tree later.
ui::FinishedButton& iconButton(const Gtk::Widget& context, const char* icon, const std::string& tooltip,
                               const std::string& key, bool tablet) {
  auto* button = Gtk::make_managed<ui::FinishedButton>(tablet ? tabletFinish(context) : actionFinish(context));
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(30);
  button->add(*image);
  button->set_tooltip_text(tooltip);
  // The button holds just an image, so a screen reader gets its name from the tooltip text.
  if (Glib::RefPtr<Atk::Object> accessible = button->get_accessible()) accessible->set_name(tooltip);
  ui::setKey(*button, key);
  button->get_style_context()->add_class("diro-icon");
  button->set_valign(Gtk::ALIGN_CENTER);
  return *button;
}

// The height is a minimum; -1 leaves the width to the container.
Gtk::Button& filledButton(const std::string& label, const std::string& key, int height) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class("diro-filled-button");
  button->get_style_context()->add_class("suggested-action");
  button->set_size_request(-1, height);
  ui::setKey(*button, key);
  return *button;
}

// An empty slot has a fill of 0, fully transparent, so what lies behind shows through its outline.
// A filled slot takes the awake or the dream colour, and the outline is drawn in both cases.
ui::ButtonFinish slotFinish(bool filled, bool awake, ui::Argb outline) {
  ui::ButtonFinish finish;
  const ui::Argb fill = filled ? (awake ? kAwakeSavedSlot : kDreamSavedSlot) : 0;
  finish.background = ui::StateValue<ui::Argb>::all(fill);
  finish.overlay = {{{{ui::WidgetState::pressed}, 0x33FFFFFF}, {{ui::WidgetState::hovered}, 0x1AFFFFFF}}, 0};
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{outline, 1});
  finish.shape = ui::ShapeBorder{8, std::nullopt, std::nullopt};
  return finish;
}

// Body text: the palette's ink in a presentation, else the theme's on-surface colour.
ui::Argb inkOf(const Gtk::Widget& context) {
  if (const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context)) {
    return presentation->palette().ink;
  }
  return ui::Theme::of(context).colorScheme.onSurface;
}

// Mixes channel by channel and returns an opaque colour; the alpha of both inputs is ignored. With
// opacity 0.10, a channel of 128 over 255 gives 12.8 + 229.5, rounded to 242. The opacity must
// stay within 0 and 1, or a channel could leave 0 to 255 and spill into its neighbour when
// shifted.
ui::Argb blend(ui::Argb over, double opacity, ui::Argb under) {
  auto mix = [&](int a, int b) { return static_cast<unsigned>(std::lround(a * opacity + b * (1 - opacity))); };
  return 0xFF000000u | (mix(ui::redOf(over), ui::redOf(under)) << 16) | (mix(ui::greenOf(over), ui::greenOf(under)) << 8) |
         mix(ui::blueOf(over), ui::blueOf(under));
}

}  // namespace

// Sets up the frame of the page and the listeners, but no view: the bar slot and the scroller stay
// empty until the page is anchored in a window and followPlace() runs. The listeners are in place
// before the model starts, so changes it reports while starting are not missed.
DiroSimpleCalendar::DiroSimpleCalendar(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      model_(std::make_unique<CalendarPageModel>(CalendarPageModel::Options{
          .collaboration = options.collaboration, .clock = options.clock, .zone = options.zone, .tools = options.tools})),
      onBack_(std::move(options.onBack)),
      collaboration_(options.collaboration),
      dayRequests_(std::move(options.dayRequests)) {
  ui::setKey(*this, "calendar-page");
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(false, buildPage(), &DiroDashCalendarFrame::build);
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  // The rebuild is asked for, not done here: a model change can come from a click on a slot or a
  // day, and rebuild() destroys that very button while its handler would still be running.
  modelChanges_ = model_->listen([this] { rebuildSoon_.ask(); });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // The text scale above may be another one in this place.
    page_services::DiroTextSizeController* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
    // The assignment drops the subscription to the controller of an earlier place; where there is
    // no controller, an empty subscription takes over.
    textSizeChanges_ = textSize ? textSize->listen([this] { followScreenMetrics(); }) : platform::Subscription();
    followPlace();
  });
  model_->start();
  show_all_children();
}

// The three fields are made the first time the editor is shown and then kept, each bound to its
// text in the model. rebuild() takes them out of the old view and buildEditor() packs the same
// ones into the new view, so a rebuild does not replace a field the user is typing in.
DiroSimpleCalendar::EditorFields& DiroSimpleCalendar::editorFields() {
  if (!editorFields_) {
    // The braces construct each field directly in its member, so no field widget has to be moved
    // or copied.
    editorFields_.reset(new EditorFields{
        ui::TextField(model_->title(), {.key = "calendar-appointment-title",
                                        .label = "Appointment",
                                        .textInputAction = ui::TextInputAction::next,
                                        .textCapitalization = ui::TextCapitalization::sentences,
                                        .unfocusOnTapOutside = true}),
        ui::TextField(model_->time(), {.key = "calendar-appointment-time",
                                       .label = "Time",
                                       .hint = "9:00 AM",
                                       .textInputAction = ui::TextInputAction::next,
                                       .unfocusOnTapOutside = true}),
        ui::MultilineTextField(model_->contingency(), {.key = "calendar-appointment-contingency",
                                                       .label = "Contingency plan (optional)",
                                                       .textInputAction = ui::TextInputAction::done,
                                                       .textCapitalization = ui::TextCapitalization::sentences,
                                                       .minLines = 2,
                                                       .maxLines = 4,
                                                       .unfocusOnTapOutside = true})});
  }
  return *editorFields_;
}

// The callbacks and both subscriptions capture this page, so they are ended first. Closing the
// model comes last, when a change it might still report can no longer ask for a rebuild of a page
// that is going away.
DiroSimpleCalendar::~DiroSimpleCalendar() {
  rebuildSoon_.cancel();
  laterDays_.cancel();
  centerSoon_.cancel();
  modelChanges_ = {};
  textSizeChanges_ = {};
  model_->close();
}

// The returned box owns what is packed into it; barSlot_ and scroller_ are plain pointers into
// that tree, kept so that rebuild() can refill them. The caller takes the box over.
std::unique_ptr<Gtk::Widget> DiroSimpleCalendar::buildPage() {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(*barSlot_, Gtk::PACK_SHRINK);
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  ui::setKey(*scroller_, "calendar-list");
  // There is no sideways scrolling, so the content has to fit the width: labels and slots wrap
  // instead.
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_->set_vexpand(true);
  dragUnfocus_ = ui::unfocusOnDrag(*scroller_);
  page->pack_start(*scroller_, Gtk::PACK_EXPAND_WIDGET);
  return page;
}

void DiroSimpleCalendar::on_map() {
  Gtk::Box::on_map();
  // The route is known once the page is shown in it.
  guardRoute();
}

// Runs each time the page is mapped. The same route keeps its one guard; a page moved to another
// route gets a new guard, which replaces the old one in backGuard_. A page outside a route goes
// unguarded until a later map finds one.
void DiroSimpleCalendar::guardRoute() {
  ui::Route* route = ui::Route::maybeOf(*this);
  if (!route || route == guardedRoute_) return;
  guardedRoute_ = route;
  // A system back goes one view back; only the month view leaves, through onBack.
  backGuard_ = route->addWillPop([this] {
    back();
    return false;
  });
}

// Used by both the bar's button and the system back. The focus is dropped first, so that a field
// of the editor does not hold it while its view goes away.
void DiroSimpleCalendar::back() {
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  // Read before the model steps back, since that changes the selection. It is true in the day view
  // alone: from there the month comes back and is centred on today, while from the editor the day
  // comes back and nothing is scrolled. When the page is left from the month view it is false, so
  // the last line stops there and reads no member after onBack_ has run.
  const bool inDay = model_->selectedDay() && !model_->selectedSlot();
  model_->back(onBack_);
  if (inDay && model_->monthIsCurrent()) scheduleTodayCenter();
}

// Compares the new size with the values the last build stored in tablet_ and barWidth_. The
// rebuild is put off until later, because replacing widgets during an allocation would change the
// tree GTK is laying out. Until it has run, a further allocation may ask again, and the first line
// of rebuild() clears what is pending.
void DiroSimpleCalendar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  if (dashboard::diroIsTablet(*this) != tablet_ || dashboard::DiroAppBar::usableWidthOf(*this) != barWidth_) {
    rebuildSoon_.ask();
    if (!model_->selectedDay() && model_->monthIsCurrent()) scheduleTodayCenter();
  }
  followScreenMetrics();
}

// Collects what the built widgets have taken from their surroundings, so that followPlace() can
// tell by one comparison whether they still fit. A builder that starts to read another colour or
// setting needs it added here, or the page keeps its old look after a move. Colours shown in the
// day rows belong in daysShown() as well.
DiroSimpleCalendar::Place DiroSimpleCalendar::currentPlace() const {
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
  const ui::ColorScheme& colours = ui::Theme::of(*this).colorScheme;
  return Place{.tablet = dashboard::diroIsTablet(*this),
               .barWidth = dashboard::DiroAppBar::usableWidthOf(*this),
               .refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this),
               .awake = page_services::DiroAppearanceScope::isAwake(*this),
               .ink = inkOf(*this),
               .surface = presentation ? presentation->palette().surface : colours.surface,
               .outline = colours.outline,
               .primary = colours.primary,
               .onSurface = colours.onSurface};
}

void DiroSimpleCalendar::followPlace() {
  // Kept in a variable because rebuild() fills builtFor_; it also guards the comparison below,
  // which may read builtFor_ only when it holds a value.
  const bool first = !builtFor_;
  // Anchored again in an equal place, such as after being taken out and put back: the widgets can
  // stay, and at most the screen or the text scale has changed.
  if (!first && *builtFor_ == currentPlace()) {
    followScreenMetrics();
    return;
  }
  // On screen the rebuild waits for its own turn; the widgets shown until then remain usable.
  if (get_mapped()) {
    rebuildSoon_.ask();
    return;
  }
  // Not on screen yet: built now, the whole page is styled and realised in one pass when it is
  // mapped, before its first frame.
  rebuild();
  if (first && !model_->selectedDay() && model_->monthIsCurrent()) scheduleTodayCenter();
}

double DiroSimpleCalendar::textScale() const {
  const page_services::DiroTextSizeController* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  return textSize ? textSize->value() : 1.0;
}

// Called from several sides (a new size, a new text scale, a new place), so equal metrics end it
// at once. rebuild() stores the metrics it built for, and the allocation that follows it therefore
// does not ask for another rebuild.
void DiroSimpleCalendar::followScreenMetrics() {
  const ui::MediaQueryData media = ui::MediaQuery::of(*this);
  const ScreenMetrics now{media.width, media.height, media.viewInsets, textScale()};
  if (lastMetrics_ == now) return;
  // Stored before the view is looked at, so a change seen in the day view or the editor is not
  // acted on later. Nothing is lost by that: those views clear monthHead_, so the month is built
  // in full, with the current metrics, on the way back.
  lastMetrics_ = now;
  // Only the month view follows them: its slots grow with the text and its last rows reach
  // the middle of the screen; the editor's fields are never rebuilt under the user's typing.
  if (!model_->ready() || model_->selectedDay()) return;
  rebuildSoon_.ask();
  if (model_->monthIsCurrent()) scheduleTodayCenter();
}

// Makes the whole bar again at each rebuild, since its title, its enabled buttons and its finish
// all depend on the model or the place. barWidth_ is stored first, as the width that
// on_size_allocate() compares against.
void DiroSimpleCalendar::rebuildBar() {
  barWidth_ = dashboard::DiroAppBar::usableWidthOf(*this);
  ui::removeAndDestroyChildren(*barSlot_);
  std::string titleText = "Calendar";
  // Slots count from 0 in the model and from 1 on screen: slot 0 of a day is titled "Appointment
  // 1". A day without a slot shows its date, and no day at all leaves "Calendar".
  if (model_->selectedDay() && model_->selectedSlot()) {
    titleText = "Appointment " + std::to_string(*model_->selectedSlot() + 1);
  } else if (model_->selectedDay()) {
    titleText = shortDate(*model_->selectedDay());
  }
  auto* title = Gtk::make_managed<Gtk::Label>(titleText);
  ui::setKey(*title, "calendar-title");
  title->set_xalign(0);
  ui::FinishedButton& leading = iconButton(*this, "go-previous-symbolic", "Back", "calendar-back", tablet_);
  leading.signal_clicked().connect(sound::DiroOsSoundControls::press(leading, [this] { back(); }));
  std::vector<Gtk::Widget*> actions;
  // A refresh is held back during other work and also while an appointment is being edited.
  const bool idle = !model_->busy() && !model_->selectedSlot();
  if (model_->hasCollaboration()) {
    ui::FinishedButton& refresh = iconButton(*this, "view-refresh-symbolic", "Refresh calendar", "calendar-refresh", tablet_);
    refresh.set_sensitive(idle);
    refresh.signal_clicked().connect([this] { model_->refreshCloud(); });
    ui::FinishedButton& sharing = iconButton(*this, "system-users-symbolic", "Calendar sharing", "calendar-sharing", tablet_);
    // Sharing needs loaded data besides an idle model; openSharing() tests busy and loaded once
    // more when the click arrives.
    sharing.set_sensitive(!model_->busy() && model_->loaded() && model_->ready());
    sharing.signal_clicked().connect([this] { openSharing(); });
    actions = {&refresh, &sharing};
  }
  ui::FinishedButton& about = iconButton(*this, "dialog-information-symbolic", "About Calendar", "calendar-information", tablet_);
  about.signal_clicked().connect([this] { showAbout(); });
  actions.push_back(&about);
  dashboard::DiroAppBar::Options bar;
  bar.usableWidth = barWidth_;
  // Without media data the bar is told that the keyboard state is unknown, which differs from
  // closed.
  bar.keyboardOpen = ui::MediaQuery::maybeOf(*this) ? std::optional<bool>(ui::MediaQuery::of(*this).viewInsets.bottom > 0)
                                                    : std::nullopt;
  bar.leading = &leading;
  bar.title = title;
  bar.actions = actions;
  bar.toolbarHeight = 84;
  auto* appBar = Gtk::make_managed<dashboard::DiroAppBar>(bar);
  barSlot_->pack_start(*appBar, Gtk::PACK_SHRINK);
  appBar->show_all();
}

Gtk::Widget& DiroSimpleCalendar::message(const std::string& text, const std::string& key) {
  Gtk::Label& label = ui::wrappingLabel(text, "diro-body-medium");
  ui::setKey(label, key);
  return label;
}

// Brings the bar and the view in line with the model and the place. It has two paths: if the month
// is on screen and its days are unchanged, just the part above them is made again; otherwise the
// column is destroyed and one of the views is built. A request that was pending is cancelled
// first, as this run already answers it.
void DiroSimpleCalendar::rebuild() {
  rebuildSoon_.cancel();
  // The theme, the presentation, the appearance and the text scale are those of the place the
  // page is shown in: nothing is built before it is in a window.
  if (!ui::anchoringWindow(*this)) return;
  builtFor_ = currentPlace();
  const ui::MediaQueryData media = ui::MediaQuery::of(*this);
  lastMetrics_ = ScreenMetrics{media.width, media.height, media.viewInsets, textScale()};
  tablet_ = dashboard::diroIsTablet(*this);
  chrome_->setTablet(tablet_);
  rebuildBar();
  // The editor's fields outlive the views that show them.
  if (editorFields_) {
    // The fields must leave the old column before it is destroyed below, or they would go with it
    // and editorFields_ would hold dead widgets. Fields that are in no container are skipped.
    for (Gtk::Widget* field : std::initializer_list<Gtk::Widget*>{&editorFields_->title, &editorFields_->time,
                                                                  &editorFields_->contingency}) {
      if (Gtk::Container* parent = field->get_parent()) parent->remove(*field);
    }
  }
  const bool monthView = !model_->busy() && model_->ready() && !model_->selectedDay();
  // monthHead_ is set only while the column holds a month, so this also rules out a return from
  // another view. Later days that are still to come are not cancelled on this path; they go on
  // filling the same column.
  if (monthView && monthHead_ && monthDays_ == daysShown()) {
    // The month's days show what they showed (a reply changed a sentence or a button above
    // them): only the part above them is built again. A month built again in a mapped window
    // is realised widget by widget and costs about as much as opening the page.
    ui::removeAndDestroyChildren(*monthHead_);
    buildMonthHead(*monthHead_);
    monthHead_->show_all();
    // The window's height is not part of daysShown(), so the gap is adjusted here without touching
    // the rows.
    monthGap_->set_size_request(-1, lateDaysGap());
    return;
  }
  // From here on the month's widgets are about to be destroyed. Clearing these pointers and
  // cancelling the later days keeps buildLaterDays() from adding rows to a column that is gone.
  monthHead_ = nullptr;
  monthGap_ = nullptr;
  monthDays_.clear();
  laterDays_.cancel();
  if (column_) {
    // The month's view goes with everything in it (the fields above are kept out of it), then
    // the viewport GTK put around it.
    if (Gtk::Container* holder = column_->get_parent()) ui::removeAndDestroy(*holder, *column_);
    scroller_->remove();
  }
  // The map held pointers to rows of the destroyed column; centerToday() must not find them.
  dayRows_.clear();
  column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column_->set_margin_start(kPadding);
  column_->set_margin_end(kPadding);
  column_->set_margin_top(kPadding);
  column_->set_margin_bottom(kPadding);
  // The order decides what wins: running work hides everything else, then a model that is not
  // ready shows its message, then a selected slot opens the editor, then a selected day its
  // agenda. The month is what is left. A slot counts only together with a day, so buildDay() and
  // buildEditor() may read the selected day without testing it.
  if (model_->busy()) {
    auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
    ui::setKey(*progress, "calendar-progress");
    progress->pulse();
    column_->pack_start(*progress, Gtk::PACK_SHRINK);
  } else if (!model_->ready()) {
    column_->pack_start(message(model_->message().value_or(kCalendarUnavailable), "calendar-message"), Gtk::PACK_SHRINK);
  } else if (model_->selectedDay() && model_->selectedSlot()) {
    buildEditor(*column_);
  } else if (model_->selectedDay()) {
    buildDay(*column_);
  } else {
    buildMonth(*column_);
  }
  scroller_->add(*column_);
  scroller_->show_all();
}

// Everything the month's day rows show, so that they are built again only when it changed.
std::string DiroSimpleCalendar::daysShown() const {
  const year_month_day month = model_->month();
  const Place place = currentPlace();
  std::string shown = std::to_string(static_cast<int>(month.year())) + "-" +
                      std::to_string(static_cast<unsigned>(month.month())) + " today " +
                      std::to_string(std::chrono::sys_days(model_->today()).time_since_epoch().count()) + " scale " +
                      std::to_string(textScale()) + (place.refined ? " refined" : "") + (place.awake ? " awake" : "") +
                      " " + std::to_string(place.ink) + " " + std::to_string(place.outline) + " " +
                      std::to_string(place.primary);
  for (unsigned d = 1; d <= CalendarPageModel::daysInMonth(month); ++d) {
    // The control character between the parts keeps title and time apart, so that text moved from
    // one to the other still gives a different string.
    for (const auto& [slot, appointment] : model_->appointments(year_month_day(month.year(), month.month(), std::chrono::day(d)))) {
      shown += "|" + std::to_string(d) + "/" + std::to_string(slot) + "\x1f" + appointment.title + "\x1f" + appointment.time;
    }
  }
  return shown;
}

// Late days can still reach the middle of the screen.
int DiroSimpleCalendar::lateDaysGap() const {
  // Half the window's height: 800 gives 400. With no toplevel, 720 is assumed. A window that has
  // not been laid out reports a height of 1 and gives no gap; the next rebuild sets the gap again.
  const int height = get_toplevel() ? get_toplevel()->get_allocated_height() : 720;
  return std::max(height, 1) / 2;
}

// The days the month's first frame can show: a screen of them from the first day. The view
// starts at the month's top; it is centred on today only once the month is laid out, after that
// frame. A day's six slots wrap in the three quarters of the row beside its name, two lines of
// them on a phone, so a row is counted as high as the lines of slots its width holds (at least,
// since a slot's look may make it taller than asked): a row counted one slot high built twice
// the days the screen shows.
unsigned DiroSimpleCalendar::firstScreenOfDays() const {
  // Example: a window 360 by 720 in the refined look at scale 1. A slot is 48 by 56, the slots get
  // (360 - 32) * 3 / 4 = 246, and (246 + 4) / 52 puts 4 on a line. Six slots then need 2 lines, a
  // row is 2 * 56 + 4 + 8 = 124 high, and 720 / 124 + 1 gives 6 days.
  const CalendarSlotSize slot = page_services::DiroAppearanceScope::usesRefinedPresentation(*this)
                                    ? calendarSlotSize(textScale())
                                    : CalendarSlotSize{};
  const Gtk::Widget* window = get_toplevel();
  const int height = window ? window->get_allocated_height() : 720;
  const int width = window ? window->get_allocated_width() : 360;
  const int slotsWidth = std::max(width - 2 * kPadding, 1) * 3 / 4;
  // One spacing is added to the width because the last slot on a line needs none after it. The
  // clamp keeps at least one slot on a line, so the division below cannot be by zero.
  const int perLine = std::clamp((slotsWidth + kSlotSpacing) / std::max(slot.width + kSlotSpacing, 1), 1,
                                 kCalendarSlotsPerDay);
  // Division rounded up: six slots at four to a line take two lines, not one.
  const int lines = (kCalendarSlotsPerDay + perLine - 1) / perLine;
  // The 8 is the bottom margin that the month gives each row.
  const int rowHeight = lines * slot.height + (lines - 1) * kSlotSpacing + 8;
  return static_cast<unsigned>(std::max(height, 1) / std::max(rowHeight, 1)) + 1;
}

// Packs the head, the first screen of days and the gap, in that order. rebuild() relies on the
// head being a box of its own, and buildLaterDays() on the gap being the last child.
void DiroSimpleCalendar::buildMonth(Gtk::Box& column) {
  const year_month_day month = model_->month();
  monthHead_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  buildMonthHead(*monthHead_);
  column.pack_start(*monthHead_, Gtk::PACK_SHRINK);

  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const unsigned days = CalendarPageModel::daysInMonth(month);
  // A tall window could hold more days than the month has.
  const unsigned first = std::min(days, firstScreenOfDays());
  for (unsigned d = 1; d <= first; ++d) {
    Gtk::Widget& row = dayRow(year_month_day(month.year(), month.month(), std::chrono::day(d)), refined, awake);
    row.set_margin_bottom(8);
    dayRows_[d] = &row;
    column.pack_start(row, Gtk::PACK_SHRINK);
  }
  monthGap_ = &ui::verticalGap(lateDaysGap());
  column.pack_start(*monthGap_, Gtk::PACK_SHRINK);
  // Describes the whole month, although just its first days are built yet. If an appointment on a
  // later day changes before its row is made, the strings differ and the month is built in full.
  monthDays_ = daysShown();
  // The rest of the month lies below the first screen: its rows (some hundred widgets that GTK
  // styles, realises and lays out) wait until the month's first frame is painted.
  if (first < days) laterDays_ = ui::addIdleAfterFrameCallback(*this, [this, first] { buildLaterDays(first + 1); });
}

// Adds one screen of days and books the next step until the month is complete. With 31 days and 6
// to a screen, the month's own build makes 1 to 6, and these steps make 7 to 12, 13 to 18, 19 to
// 24, 25 to 30 and then 31 alone.
void DiroSimpleCalendar::buildLaterDays(unsigned from) {
  // Both pointers are needed: the column takes the rows, and a missing gap means that no month is
  // being shown.
  if (!column_ || !monthGap_) return;
  const year_month_day month = model_->month();
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const unsigned days = CalendarPageModel::daysInMonth(month);
  // A screen of days at a time, one step after each frame: the whole rest of the month in one
  // step held the main loop for longer than the first frame took. Each screen is built whole in
  // a box of its own before it joins the mapped column, so that GTK maps it in one pass; it goes
  // below the days before it, so what is on screen does not move.
  const unsigned last = std::min(days, from + std::max(firstScreenOfDays(), 1u) - 1);
  auto* later = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (unsigned d = from; d <= last; ++d) {
    Gtk::Widget& row = dayRow(year_month_day(month.year(), month.month(), std::chrono::day(d)), refined, awake);
    row.set_margin_bottom(8);
    // centerToday() looks a row up by its day, whether it sits directly in the column or inside
    // one of these boxes.
    dayRows_[d] = &row;
    later->pack_start(row, Gtk::PACK_SHRINK);
  }
  // Shown here because the box joins a column that is already visible; the show_all() in rebuild()
  // has run long before.
  later->show_all();
  column_->pack_start(*later, Gtk::PACK_SHRINK);
  // Moves the new box above the gap. A head, 6 rows and the gap are 8 children; the box makes 9
  // and lands at index 8, and moving it to 9 - 2 = 7 pushes the gap back to the end.
  column_->reorder_child(*later, static_cast<int>(column_->get_children().size()) - 2);
  if (last < days) laterDays_ = ui::addIdleAfterFrameCallback(*this, [this, last] { buildLaterDays(last + 1); });
  // Today is centred once its row is there (the gap below the month leaves room for a late one),
  // and once more with the month's last days.
  const unsigned today = static_cast<unsigned>(model_->today().day());
  const bool todayCame = today >= from && today <= last;
  // Each call starts a fresh count of attempts, so tries spent while today's row was still missing
  // do not use up those that can succeed. With today the 15th and steps of 6, the scroll is set
  // after days 13 to 18 and again after the 31st.
  if ((todayCame || last == days) && !model_->selectedDay() && model_->monthIsCurrent()) scheduleTodayCenter();
}

// The sentences, buttons and heading above the month's days.
void DiroSimpleCalendar::buildMonthHead(Gtk::Box& column) {
  const year_month_day month = model_->month();
  // The model's message appears in one of two places: here while a collaboration is still loading,
  // with a default sentence if there is none, or further down once loaded. The two conditions
  // exclude each other, so the message is not shown twice.
  if (model_->hasCollaboration() && !model_->loaded()) {
    column.pack_start(message(model_->message().value_or(kCheckingCalendar), "calendar-message"), Gtk::PACK_SHRINK);
  }
  if (model_->online()) {
    Gtk::Button& refresh = filledButton("Refresh private calendar", "calendar-refresh-private", 48);
    refresh.set_image_from_icon_name("view-refresh-symbolic");
    refresh.signal_clicked().connect([this] { model_->refreshPrivateMonth(); });
    column.pack_start(refresh, Gtk::PACK_SHRINK);
    // The import is offered only for an online calendar with appointments of this month kept on
    // the device, and it asks before it starts.
    if (model_->hasLocalMonth()) {
      Gtk::Button& import = filledButton("Local appointments are preserved. Import this month", "calendar-import-month", 48);
      import.signal_clicked().connect([this] { askToImport(); });
      column.pack_start(import, Gtk::PACK_SHRINK);
    }
  }
  if (model_->message() && model_->loaded()) column.pack_start(message(*model_->message(), "calendar-message"), Gtk::PACK_SHRINK);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  ui::FinishedButton& previous = iconButton(*this, "go-previous-symbolic", "Previous month", "calendar-previous-month", tablet_);
  previous.signal_clicked().connect(sound::DiroOsSoundControls::press(previous, [this] {
    model_->changeMonth(-1);
    // Asked after the change, so it is the new month that is tested. The centring itself waits in
    // centerToday() until the pending rebuild has put that month on screen.
    if (model_->monthIsCurrent()) scheduleTodayCenter();
  }));
  ui::FinishedButton& next = iconButton(*this, "go-next-symbolic", "Next month", "calendar-next-month", tablet_);
  next.signal_clicked().connect(sound::DiroOsSoundControls::press(next, [this] {
    model_->changeMonth(1);
    if (model_->monthIsCurrent()) scheduleTodayCenter();
  }));
  // Months count from 1 and the names from 0: March is 3 and takes entry 2.
  auto* heading = Gtk::make_managed<Gtk::Label>(std::string(kMonthNames[static_cast<unsigned>(month.month()) - 1]) + " " +
                                                std::to_string(static_cast<int>(month.year())));
  ui::setKey(*heading, "calendar-month-title");
  heading->get_style_context()->add_class(tablet_ ? "diro-headline-medium" : "diro-headline-small");
  if (tablet_) ui::setOwnLook(*heading, "font-family: \"Libre Caslon Display\";");
  header->pack_start(previous, Gtk::PACK_SHRINK);
  header->pack_start(*heading, Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(next, Gtk::PACK_SHRINK);
  column.pack_start(*header, Gtk::PACK_SHRINK);
  column.pack_start(ui::verticalGap(16), Gtk::PACK_SHRINK);
}

// A month is 31 of these rows with six slots each, several hundred widgets that GTK styles,
// realises and lays out one by one before the page's first frame: each part below is one widget
// where one draws the same (no box around a single child).
Gtk::Widget& DiroSimpleCalendar::dayRow(year_month_day date, bool refined, bool awake) {
  auto* dayButton = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*dayButton, "calendar-day-" + std::to_string(static_cast<unsigned>(date.day())));
  dayButton->set_relief(Gtk::RELIEF_NONE);
  // The ISO number runs from 1 for Monday to 7 for Sunday. 7 March 2025 is a Friday, 5, so entry 4
  // gives "Fri 7".
  const unsigned weekday = std::chrono::weekday(std::chrono::sys_days(date)).iso_encoding();
  Gtk::Label& name = ui::wrappingLabel(std::string(kWeekdays[weekday - 1]) + " " +
                                       std::to_string(static_cast<unsigned>(date.day())));
  name.set_justify(Gtk::JUSTIFY_CENTER);
  name.set_xalign(0.5);
  std::vector<Gtk::Widget*> lines{&name};
  // The plain look shows the name alone. The refined one adds a line for today, underlined by a
  // thin rule when awake, and a count on days that have appointments.
  if (refined) {
    if (date == model_->today()) {
      auto* today = Gtk::make_managed<Gtk::Label>();
      today->set_markup("<b>Today</b>");
      lines.push_back(today);
      if (awake) {
        auto* rule = Gtk::make_managed<Gtk::Box>();
        ui::setKey(*rule, "calendar-today-rule");
        rule->set_size_request(18, 1);
        rule->set_halign(Gtk::ALIGN_CENTER);
        ui::setOwnLook(*rule, "background-color: " + ui::cssColor(ui::Theme::of(*this).colorScheme.primary) + ";");
        lines.push_back(rule);
      }
    }
    const std::size_t count = model_->appointments(date).size();
    if (count > 0) {
      auto* counted = Gtk::make_managed<Gtk::Label>(std::to_string(count) + (count == 1 ? " appointment" : " appointments"));
      counted->set_justify(Gtk::JUSTIFY_CENTER);
      counted->set_line_wrap(true);
      ui::setOwnLook(*counted, "font-size: 11px;");
      lines.push_back(counted);
    }
  }
  if (lines.size() == 1) {
    // At the top of the day's row, where it stands when other lines are below it.
    name.set_valign(Gtk::ALIGN_START);
    dayButton->add(name);
  } else {
    auto* label = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    for (Gtk::Widget* line : lines) label->pack_start(*line, Gtk::PACK_SHRINK);
    dayButton->add(*label);
  }
  // The date is captured by value, as the button outlives this call.
  dayButton->signal_clicked().connect(sound::DiroOsSoundControls::press(*dayButton, [this, date] { model_->selectDay(date); }));

  auto* slots = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = kSlotSpacing, .runSpacing = kSlotSpacing});
  for (int slot = 0; slot < kCalendarSlotsPerDay; ++slot) slots->add(slotButton(date, slot, refined, awake));

  // A quarter of the width for the day, three quarters for the slots.
  auto* row = Gtk::make_managed<Gtk::Grid>();
  ui::setKey(*row, "calendar-row-" + std::to_string(static_cast<unsigned>(date.day())));
  // Equal columns make the 1 to 3 split hold: the grid has four, one for the day and three for the
  // slots. firstScreenOfDays() counts on the same three quarters.
  row->set_column_homogeneous(true);
  row->attach(*dayButton, 0, 0, 1, 1);
  row->attach(*slots, 1, 0, 3, 1);
  dayButton->set_hexpand(true);
  slots->set_hexpand(true);
  return *row;
}

// Makes a slot's button for both cases; a click opens the editor whether the slot is filled or
// empty. The outline and ink are read from the place, which is why they are part of daysShown().
Gtk::Widget& DiroSimpleCalendar::slotButton(year_month_day date, int slot, bool refined, bool awake) {
  // Kept in a local for the whole method, because found points into it and is read again for the
  // spoken name.
  const CalendarDay day = model_->appointments(date);
  auto found = day.find(slot);
  const bool filled = found != day.end();
  auto* button = Gtk::make_managed<ui::FinishedButton>(slotFinish(filled, awake, ui::Theme::of(*this).colorScheme.outline));
  ui::setKey(*button, "calendar-slot-" + std::to_string(static_cast<unsigned>(date.day())) + "-" + std::to_string(slot));
  const CalendarSlotSize size = refined ? calendarSlotSize(textScale()) : CalendarSlotSize{};
  button->set_size_request(size.width, size.height);
  auto* number = Gtk::make_managed<Gtk::Label>(std::to_string(slot + 1));
  // The colour as a text attribute: a style provider of the label's own, in each of the
  // month's 186 slots, made building and styling the month several times dearer.
  ui::applyTextStyle(*number, {.color = filled ? 0xFFFFFFFF : inkOf(*this)});
  // The number alone is the button's child; a box only where the check stands beside it.
  Gtk::Widget* content = number;
  if (refined && filled) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 3);
    auto* check = Gtk::make_managed<ui::TintedIcon>("object-select-symbolic", 14, 0xFFFFFFFF);
    check->set_size_request(awake ? 16 : 14, -1);
    line->pack_start(*check, Gtk::PACK_SHRINK);
    line->pack_start(*number, Gtk::PACK_SHRINK);
    content = line;
  }
  content->set_halign(Gtk::ALIGN_CENTER);
  if (awake) {
    content->set_margin_top(4);
    content->set_margin_bottom(4);
  }
  button->add(*content);
  // The button shows just a number, so its accessible name carries the content: title and time, or
  // "Empty appointment 3" for slot 2.
  const std::string spoken = filled ? found->second.title + ", " + found->second.time
                                    : "Empty appointment " + std::to_string(slot + 1);
  if (Glib::RefPtr<Atk::Object> accessible = button->get_accessible()) accessible->set_name(spoken);
  button->signal_clicked().connect(
      sound::DiroOsSoundControls::press(*button, [this, date, slot] { model_->edit(date, slot); }));
  return *button;
}

// Shows received requests, a message if there is one, a card for each slot and a button for a new
// appointment. rebuild() calls it only with a day selected.
void DiroSimpleCalendar::buildDay(Gtk::Box& column) {
  const year_month_day date = *model_->selectedDay();
  const CalendarDay day = model_->appointments(date);
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  if (collaboration_ && dayRequests_) {
    // The part for requests is made by a callback given to the page and may be null, in which case
    // nothing is packed. It gets a function to call when a request is accepted, which passes the
    // news to the model.
    if (Gtk::Widget* requests = dayRequests_(collaboration_, date, [this] { return model_->receivedAppointmentAccepted(); })) {
      ui::setKey(*requests, "calendar-requests-" + messenger::DiroSocialCollaboration::dateKey(date));
      requests->set_margin_bottom(16);
      column.pack_start(*requests, Gtk::PACK_SHRINK);
    }
  }
  if (model_->message()) column.pack_start(message(*model_->message(), "calendar-message"), Gtk::PACK_SHRINK);
  if (refined && day.empty()) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (page_services::DiroAppearanceScope::isAwake(*this)) {
      line->pack_start(*Gtk::make_managed<ui::TintedIcon>("x-office-calendar-symbolic", 20,
                                                          ui::Theme::of(*this).colorScheme.onSurface),
                       Gtk::PACK_SHRINK);
    }
    line->pack_start(ui::wrappingLabel("No appointments planned for this day."), Gtk::PACK_EXPAND_WIDGET);
    line->set_margin_bottom(16);
    column.pack_start(*line, Gtk::PACK_SHRINK);
  }
  for (int slot = 0; slot < kCalendarSlotsPerDay; ++slot) {
    Gtk::Widget& card = agendaCard(date, slot);
    card.set_margin_bottom(8);
    column.pack_start(card, Gtk::PACK_SHRINK);
  }
  // Decides the label and whether the button can be pressed; on a full day it stays visible but
  // disabled.
  std::optional<int> free = model_->firstFreeSlot(date);
  Gtk::Button& add = filledButton(free ? "Make an appointment" : "All six slots are filled", "calendar-add-appointment", 52);
  add.set_sensitive(free.has_value());
  add.signal_clicked().connect(sound::DiroOsSoundControls::press(add, [this, date] {
    // Looked up again at the click rather than taken from free above, so that an appointment added
    // in the meantime does not have its slot opened as the new one. If none is left, the click
    // does nothing.
    if (std::optional<int> slot = model_->firstFreeSlot(date)) model_->edit(date, *slot);
  }));
  column.pack_start(add, Gtk::PACK_SHRINK);
}

// An empty slot gets a thin neutral outline and the word "Available". A filled one is tinted and
// outlined in the colour of its origin, so received appointments stand apart from the user's own.
// Either card opens the editor for its slot.
Gtk::Widget& DiroSimpleCalendar::agendaCard(year_month_day date, int slot) {
  const CalendarDay day = model_->appointments(date);
  auto found = day.find(slot);
  const ui::ThemeData& theme = ui::Theme::of(*this);
  ui::ButtonFinish finish;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  content->set_margin_start(12);
  content->set_margin_end(12);
  content->set_margin_top(10);
  content->set_margin_bottom(10);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  if (found == day.end()) {
    texts->pack_start(ui::wrappingLabel("Appointment " + std::to_string(slot + 1), "diro-title-medium"), Gtk::PACK_SHRINK);
    texts->pack_start(ui::wrappingLabel("Available", "diro-body-medium"), Gtk::PACK_SHRINK);
    finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{theme.colorScheme.outlineVariant, 1});
  } else {
    const Appointment& appointment = found->second;
    const ui::Argb origin = DiroCalendarOrigin::color(*this, appointment.isReceived());
    const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
    const ui::Argb surface = presentation ? presentation->palette().surface : theme.colorScheme.surface;
    texts->pack_start(ui::wrappingLabel(appointment.title, "diro-title-medium"), Gtk::PACK_SHRINK);
    texts->pack_start(*Gtk::make_managed<DiroCalendarOriginLabel>(appointment.isReceived(), appointment.fromName),
                      Gtk::PACK_SHRINK);
    std::string details = appointment.time;
    // The line break goes in only when a time stands before the note: "9:00 AM" and a note take
    // two lines, while a note without a time starts at the top. With neither, no label is made.
    if (!appointment.contingency.empty()) details += (details.empty() ? "" : "\n") + appointment.contingency;
    if (!details.empty()) texts->pack_start(ui::wrappingLabel(details, "diro-body-medium"), Gtk::PACK_SHRINK);
    // One part origin to nine parts surface. blend() ignores alpha and would read a surface of 0
    // as black, so white is used in its place.
    finish.background = ui::StateValue<ui::Argb>::all(blend(origin, 0.10, surface == 0 ? 0xFFFFFFFF : surface));
    finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{origin, 1.5});
  }
  finish.overlay = {{{{ui::WidgetState::pressed}, 0x1F000000}, {{ui::WidgetState::hovered}, 0x0F000000}}, 0};
  finish.shape = ui::ShapeBorder{12, std::nullopt, std::nullopt};
  auto* card = Gtk::make_managed<ui::FinishedButton>(finish);
  ui::setKey(*card, "calendar-agenda-" + std::to_string(slot));
  content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*Gtk::make_managed<ui::TintedIcon>("document-edit-symbolic", 20, theme.colorScheme.onSurface),
                      Gtk::PACK_SHRINK);
  card->add(*content);
  card->signal_clicked().connect([this, date, slot] { model_->edit(date, slot); });
  return *card;
}

// The bar names just the number of the appointment, so the refined look adds the date it is for.
// The column around the fields is new each time; the fields themselves are the kept ones.
void DiroSimpleCalendar::buildEditor(Gtk::Box& column) {
  if (page_services::DiroAppearanceScope::usesRefinedPresentation(*this)) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (page_services::DiroAppearanceScope::isAwake(*this)) {
      auto* glyph = Gtk::make_managed<ui::TintedIcon>("x-office-calendar-symbolic", 18,
                                                      ui::Theme::of(*this).colorScheme.onSurface);
      ui::setKey(*glyph, "calendar-editor-date-glyph");
      line->pack_start(*glyph, Gtk::PACK_SHRINK);
    }
    line->pack_start(ui::wrappingLabel("For " + shortDate(*model_->selectedDay())), Gtk::PACK_EXPAND_WIDGET);
    line->set_margin_bottom(16);
    column.pack_start(*line, Gtk::PACK_SHRINK);
  }
  if (model_->message()) {
    Gtk::Widget& notice = message(*model_->message(), "calendar-message");
    // Marks the label as a notification for assistive technology, since the message can appear in
    // answer to a press on the save button.
    if (Glib::RefPtr<Atk::Object> accessible = notice.get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
    notice.set_margin_bottom(16);
    column.pack_start(notice, Gtk::PACK_SHRINK);
  }
  // rebuild() has already taken these out of their former parent; GTK refuses to pack a widget
  // that still has one.
  EditorFields& fields = editorFields();
  column.pack_start(fields.title, Gtk::PACK_SHRINK);
  column.pack_start(ui::verticalGap(16), Gtk::PACK_SHRINK);
  column.pack_start(fields.time, Gtk::PACK_SHRINK);
  column.pack_start(ui::verticalGap(16), Gtk::PACK_SHRINK);
  column.pack_start(fields.contingency, Gtk::PACK_SHRINK);
  column.pack_start(ui::verticalGap(20), Gtk::PACK_SHRINK);
  Gtk::Button& save = filledButton("Save appointment", "calendar-save-appointment", 64);
  save.signal_clicked().connect(sound::DiroOsSoundControls::press(save, [this] {
    // Takes the focus out of the fields before saving, as back() does before leaving.
    if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
    model_->save();
  }));
  column.pack_start(save, Gtk::PACK_SHRINK);
}

// Starts a new round of centring. Retries inside centerToday() ask centerSoon_ directly instead,
// so that their count goes on rather than starting over.
void DiroSimpleCalendar::scheduleTodayCenter() {
  centerAttempts_ = 0;
  centerSoon_.ask();
}

// Scrolls the month so that today's row stands in the middle. The row may not exist or be laid out
// yet, so each run either finds it usable or asks for another run, up to a limit.
void DiroSimpleCalendar::centerToday() {
  // The first build, in the window, centres it.
  if (!builtFor_) return;
  // A view without today ends the round. If a rebuild is pending, the answer may differ after it,
  // so the round waits for it; this waiting does not count as an attempt.
  if (!model_->ready() || model_->selectedDay() || !model_->monthIsCurrent() || rebuildSoon_.pending()) {
    if (rebuildSoon_.pending()) centerSoon_.ask();
    return;
  }
  const unsigned days = CalendarPageModel::daysInMonth(model_->month());
  // Ends a round that does not settle: in a month of 31 days, 33 attempts go through and the next
  // one stops.
  if (++centerAttempts_ > static_cast<int>(days) + 2) return;
  const unsigned today = static_cast<unsigned>(model_->today().day());
  auto row = dayRows_.find(today);
  Glib::RefPtr<Gtk::Adjustment> adjustment = scroller_->get_vadjustment();
  // A height of 1 or less is what GTK reports before the first layout, so positions read now would
  // be meaningless.
  if (row == dayRows_.end() || !adjustment || row->second->get_allocated_height() <= 1 ||
      scroller_->get_allocated_height() <= 1) {
    centerSoon_.ask();
    return;
  }
  int x = 0, y = 0;
  // Rows built later sit in boxes of their own, so the position is translated to the column
  // instead of being read from the row's place in its parent.
  if (!row->second->translate_coordinates(*column_, 0, 0, x, y)) {
    centerSoon_.ask();
    return;
  }
  // A widget's coordinates start inside its margin, while the scroll position counts from outside
  // it, so the top margin is added. A row 124 high at 1500 has its middle at 1500 + 16 + 62 =
  // 1578.
  const double centre = y + column_->get_margin_top() + row->second->get_allocated_height() / 2.0;
  // With a page 700 high, a middle of 1578 gives 1578 - 350 = 1228. The clamp holds early and late
  // days at the ends of the range. The inner max covers a month shorter than the page, where the
  // upper bound would otherwise fall below the lower one, which std::clamp does not allow.
  const double target = std::clamp(centre - adjustment->get_page_size() / 2.0, adjustment->get_lower(),
                                   std::max(adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size()));
  // After a move the position is checked once more, because the layout may still be growing. A
  // difference below half a pixel counts as arrived and ends the round.
  if (std::abs(target - adjustment->get_value()) >= 0.5) {
    adjustment->set_value(target);
    centerSoon_.ask();
  }
}

void DiroSimpleCalendar::showAbout() {
  (void)ui::showAlertDialog(*this, ui::AlertDialog{.title = "Your Calendar",
                                                   .message = "This is your calendar. Your days are blessed. Plan your "
                                                              "appointments and keep a contingency note when you need one.",
                                                   .actions = {{.label = "Close", .key = "calendar-about-close"}},
                                                   .scrollable = true});
}

// The import starts only after a clear yes. The answer arrives later, when the page may be gone,
// so the ticket is tested before any member is used.
void DiroSimpleCalendar::askToImport() {
  if (model_->busy()) return;
  ui::RouteResult answer = ui::showAlertDialog(
      *this,
      ui::AlertDialog{.title = "Import local appointments?",
                      .message = "Import saved appointments for " + monthKey(model_->month()) +
                                 " into your private online calendar. Existing online appointments will not be "
                                 "overwritten. The local original stays on this device.",
                      .actions = {{.label = "Cancel", .value = false, .key = "calendar-import-cancel"},
                                  {.label = "Import this month", .value = true, .key = "calendar-import-confirm",
                                   .filled = true}}});
  answer.then([this, ticket = lifetime_.ticket()](const std::any& value) {
    if (!ticket.holds()) return;
    // The pointer form of the cast gives null when the dialog closed without a bool, and that
    // counts as no, just like the cancel button.
    const bool* confirmed = std::any_cast<bool>(&value);
    if (confirmed && *confirmed) model_->importLocalMonth();
  });
}

void DiroSimpleCalendar::openSharing() {
  if (model_->busy() || !model_->loaded()) return;
  // The task is spawned on the page's lifetime and not awaited here, so the click returns at once
  // while the settings load.
  lifetime_.spawn(runSharing(), "Opening calendar sharing");
}

// Loads the sharing settings, then builds and opens the dialog and ends; it does not wait for the
// dialog to close. Everything that happens afterwards runs in handlers, which is why they hold
// shared state and copies and no reference to a local of this coroutine.
platform::Task<void> DiroSimpleCalendar::runSharing() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  CalendarSharing sharing;
  try {
    platform::Task<CalendarSharing> loading = model_->loadSharing();
    // The page can go away while this waits. The ticket is therefore checked on both ways out,
    // after success and in the handler for failures, before the model or a widget is used.
    sharing = co_await std::move(loading);
  } catch (const platform::GuardLost&) {
    // The end of the guarded lifetime is not a failed load, so it is passed on and not reported as
    // one.
    throw;
  } catch (...) {
    ticket.check();
    model_->sharingFailed();
    co_return;
  }
  ticket.check();
  // The dialog's own state lives as long as the dialog.
  struct DialogState {
    bool enabled;
    std::vector<std::string> readers;
    bool saving = false;
    // Whether the dialog is still shown: its widgets are touched only then.
    bool open = true;
    // The switch and the friends' check boxes, disabled while saving.
    std::vector<Gtk::Widget*> inputs;
  };
  // Shared by the check boxes, the switch, the confirm action, a save under way and the closing
  // handler, so it lasts as long as the last of them. It starts with the loaded values, and the
  // inputs change this copy until it is confirmed.
  auto state = std::make_shared<DialogState>(DialogState{sharing.enabled, sharing.readers});
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The reference stays good after content is moved into the dialog: moving the pointer hands over
  // the widget without relocating it.
  Gtk::Box& box = *content;
  // Read once, so the explanation and the button's label agree for as long as the dialog is open.
  const bool online = model_->online();
  box.pack_start(ui::wrappingLabel(online ? "Friends you select can see appointment names and times. Your contingency "
                                            "notes remain private."
                                          : "Share appointments for " + monthKey(model_->month()) +
                                                " from this device. Other months and the local original remain on "
                                                "this device. Friends see names and times; contingency notes stay "
                                                "private."),
                 Gtk::PACK_SHRINK);
  auto* switchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* toggle = Gtk::make_managed<Gtk::Switch>();
  ui::setKey(*toggle, "calendar-sharing-switch");
  // Set before the change handler is connected further down, so the starting value does not
  // trigger it.
  toggle->set_active(state->enabled);
  switchRow->pack_start(ui::wrappingLabel("Share with selected friends"), Gtk::PACK_EXPAND_WIDGET);
  switchRow->pack_start(*toggle, Gtk::PACK_SHRINK);
  box.pack_start(*switchRow, Gtk::PACK_SHRINK);
  state->inputs.push_back(toggle);
  for (const CalendarSharing::Friend& friendEntry : sharing.friends) {
    auto* check = Gtk::make_managed<Gtk::CheckButton>(friendEntry.name);
    ui::setKey(*check, "calendar-sharing-friend-" + friendEntry.uid);
    check->set_active(std::find(state->readers.begin(), state->readers.end(), friendEntry.uid) != state->readers.end());
    // The handler needs its own copy, as the list of friends ends with this coroutine.
    const std::string uid = friendEntry.uid;
    check->signal_toggled().connect([state, check, uid] {
      // Looked up at each toggle, so an id is added only if it is missing and erased only if it is
      // there. A reader without a check box here stays in the list as loaded.
      auto at = std::find(state->readers.begin(), state->readers.end(), uid);
      if (check->get_active() && at == state->readers.end()) state->readers.push_back(uid);
      if (!check->get_active() && at != state->readers.end()) state->readers.erase(at);
    });
    box.pack_start(*check, Gtk::PACK_SHRINK);
    state->inputs.push_back(check);
  }
  if (sharing.friends.empty()) box.pack_start(ui::wrappingLabel("Add friends in your Vadov List to choose them here."), Gtk::PACK_SHRINK);
  Gtk::Label& error = ui::wrappingLabel("");
  ui::setKey(error, "calendar-sharing-error");
  box.pack_start(error, Gtk::PACK_SHRINK);
  auto* progress = Gtk::make_managed<Gtk::ProgressBar>();
  ui::setKey(*progress, "calendar-sharing-progress");
  // Keeps show_all() from revealing the bar; setSaving shows it while a save runs.
  progress->set_no_show_all(true);
  box.pack_start(*progress, Gtk::PACK_SHRINK);
  // Online, or with the switch off, the button saves settings. Offline with the switch on it says
  // "Share this month", as that is what confirming does.
  auto confirmLabel = [online, state] { return online || !state->enabled ? "Save sharing" : "Share this month"; };
  ui::DialogAction confirm{.label = confirmLabel(), .key = "calendar-sharing-confirm", .filled = true};
  confirm.onPressed = [this, state, &error, progress, ticket](Gtk::Button& button) {
    // A second press during a save is dropped, so two saves do not run side by side.
    if (state->saving) return;
    ui::Route* route = ui::Route::maybeOf(button);
    // Looked up at the press because the dialog makes its buttons from the actions, after this
    // handler is written. The result may be null and is tested before use.
    auto* cancel = dynamic_cast<Gtk::Button*>(ui::findByKey(*button.get_toplevel(), "calendar-sharing-cancel"));
    // While saving nothing in the dialog can be changed, and it cannot be left.
    auto setSaving = [state, progress, &button, cancel](bool saving) {
      state->saving = saving;
      for (Gtk::Widget* input : state->inputs) input->set_sensitive(!saving);
      button.set_sensitive(!saving);
      if (cancel) cancel->set_sensitive(!saving);
      progress->set_visible(saving);
      if (saving) progress->pulse();
    };
    // Wrapped in a named type so that it can be handed to the coroutine below as a parameter.
    std::function<void(bool)> saving = setSaving;
    saving(true);
    // The lambda captures nothing on purpose: its closure ends when this handler returns, while
    // the coroutine goes on. Parameters taken by value are copied into the coroutine's own frame
    // and stay valid across the wait. The model comes as a reference and is used before the wait,
    // at the start of the save.
    auto run = [](CalendarPageModel& model, std::shared_ptr<DialogState> state, Gtk::Label* error,
                  std::function<void(bool)> setSaving, ui::Route* route,
                  platform::LifetimeTicket ticket) -> platform::Task<void> {
      try {
        platform::Task<void> confirming = model.confirmSharing(state->enabled, state->readers);
        co_await std::move(confirming);
        ticket.check();
        // The dialog may have closed during the save, and its route is then no longer ours to
        // close.
        if (route && state->open) route->close();
      } catch (const platform::GuardLost&) {
        throw;
      } catch (...) {
        ticket.check();
        // The error line and the inputs belong to the dialog, so after it has closed a failure is
        // dropped silently.
        if (!state->open) co_return;
        error->set_text(kSharingNotSaved);
        // Makes the inputs usable again with the user's choices still in place, so the save can be
        // repeated. After a success this is not needed, since the dialog closes.
        setSaving(false);
      }
    };
    lifetime_.spawn(run(*model_, state, &error, saving, route, ticket), "Saving calendar sharing");
  };
  toggle->property_active().signal_changed().connect([state, toggle, confirmLabel] {
    state->enabled = toggle->get_active();
    // The confirm button names what it will do: share the device's month, or save settings.
    if (auto* button = dynamic_cast<Gtk::Button*>(ui::findByKey(*toggle->get_toplevel(), "calendar-sharing-confirm"))) {
      button->set_label(confirmLabel());
    }
  });
  // Once the account is no longer the collaboration's, the dialog only says so and closes.
  auto signedOut = [&box] {
    // The old content is hidden, not taken out: a save under way still reaches its error line,
    // progress and switches, and they all go with the dialog.
    for (Gtk::Widget* child : box.get_children()) {
      // Needed because show_all() below would otherwise bring the hidden children back. If this
      // runs twice, the earlier sentence is hidden as well and one remains visible.
      child->set_no_show_all(true);
      child->hide();
    }
    Gtk::Label& sentence = ui::wrappingLabel("Sign in again to manage calendar sharing.");
    ui::setKey(sentence, "calendar-sharing-signed-out");
    box.pack_start(sentence, Gtk::PACK_SHRINK);
    box.show_all();
    Gtk::Widget& top = *box.get_toplevel();
    // With the confirm button gone no new save can start, and the remaining button just closes, so
    // it is renamed to say so.
    if (Gtk::Widget* confirmButton = ui::findByKey(top, "calendar-sharing-confirm")) confirmButton->hide();
    if (auto* cancel = dynamic_cast<Gtk::Button*>(ui::findByKey(top, "calendar-sharing-cancel"))) cancel->set_label("Close");
  };
  // From here the dialog owns the content and the confirm action; box, error and progress stay
  // usable only while it is open.
  ui::RouteResult closed = ui::showAlertDialog(
      *this, ui::AlertDialog{.title = "Calendar sharing",
                             .content = std::move(content),
                             .actions = {{.label = "Cancel", .key = "calendar-sharing-cancel"}, std::move(confirm)},
                             .scrollable = true});
  // Held by a shared pointer so that the closing handler below can end a subscription whose own
  // callback refers to the dialog's result.
  auto watching = std::make_shared<platform::Subscription>();
  if (collaboration_) {
    // The dialog's widgets are only touched while it is open.
    *watching = collaboration_->listen([this, signedOut, closed] {
      if (!closed.isCompleted() && !model_->collaborationCurrent()) signedOut();
    });
  }
  // The account may have changed while the settings were loading, before anyone was listening, so
  // the state is tested once directly.
  if (!model_->collaborationCurrent()) signedOut();
  closed.then([this, ticket, watching, state](const std::any&) {
    // Set first, so that a save still under way leaves the dialog's widgets alone when it resumes.
    // This and the end of the subscription happen even if the page is gone; only the call to the
    // model depends on the ticket.
    state->open = false;
    *watching = {};
    if (ticket.holds()) model_->sharingClosed();
  });
}

}  // namespace diro::vuruza
