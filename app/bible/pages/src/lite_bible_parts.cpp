/*
 * Supplies the labels, colours, panels and bars the pages are put together from, and the card that
 * shows one verse and its revelation. Widget helpers return references for the caller to pack, and
 * colours are looked up from a widget in whose place the result will stand. On the card, a tap
 * calls back to the page, which answers through setSelected, while a long press starts a coroutine
 * that awaits the reveal operation. Its outcome is stored first and then shown, and whether the
 * row must stay alive is worked out again from that stored state.
 */
#include "lite_bible_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/errors.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route_transition.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>
#include <gtkmm/revealer.h>

namespace diro::bible::pages {
namespace {

constexpr ui::Argb kDreamGold = 0xFF765409;  // readable on the light reading ground and its gold badges
constexpr ui::Argb kAwakeBlue = 0xFF1F4F8F;

// Pango markup takes #RRGGBB, not CSS's rgba().
std::string markupColor(ui::Argb colour) {
  // Eight characters hold '#', six digits and the terminator. The alpha byte is dropped, so
  // 0xFF765409 becomes "#765409".
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  return text;
}

// An exception_ptr can only be read by rethrowing it. A null pointer, or something thrown that is
// not a std::exception, falls through to the general sentence.
std::string describe(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "The Bible text could not be read.";
}

}  // namespace

platform::Task<std::exception_ptr> loadFailureOf(DiroBibleRepository& repository) {
  try {
    platform::Task<void> loading = repository.load();
    co_await std::move(loading);
  } catch (const platform::OperationCancelled&) {
    // Cancellation is passed on and not returned, since as a value it would look to the caller
    // like a load that failed.
    throw;
  } catch (...) {
    co_return std::current_exception();
  }
  co_return nullptr;
}

// Each colour comes from the community lookup, which is given a fallback. The accent is settled
// first because the fallbacks for the border and the soft accent are that accent at 14 and 6
// percent opacity.
LiteBibleColors liteBibleColors(const Gtk::Widget& context) {
  const ui::ThemeData& theme = ui::Theme::of(context);
  const ui::Argb fallbackAccent = page_services::DiroAppearanceScope::isAwake(context) ? kAwakeBlue : kDreamGold;
  const ui::Argb accent = dashboard::diroCommunityAccent(context, fallbackAccent);
  return {.accent = accent,
          .border = dashboard::diroCommunityBorder(context, ui::withOpacity(accent, 0.14)),
          .softAccent = dashboard::diroCommunitySoftAccent(context, ui::withOpacity(accent, 0.06)),
          .ink = dashboard::diroCommunityInk(context, theme.colorScheme.onSurface),
          .surface = dashboard::diroCommunitySurface(context, theme.colorScheme.surface),
          .palette = dashboard::diroCommunityPalette(context) != nullptr};
}

// Only a `lines` of 1 changes anything, to a single line with an ellipsis. Other values leave the
// label wrapping without a limit; a caller that wants one sets it, as verseSummary does.
Gtk::Label& liteLabel(const std::string& text, const char* styleClass, int lines) {
  Gtk::Label& label = ui::wrappingLabel(text, styleClass);
  if (lines == 1) {
    label.set_line_wrap(false);
    label.set_ellipsize(Pango::ELLIPSIZE_END);
  }
  return label;
}

Gtk::Widget& verseSummary(const RememberedVerse& verse, int lines) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  Gtk::Label& reference = liteLabel(verse.reference(), "diro-title-small", 1);
  // Markup replaces the plain text set above to make it bold. The reference is escaped because a
  // bare '&' or '<' would make Pango reject the markup.
  reference.set_markup("<b>" + Glib::Markup::escape_text(verse.reference()) + "</b>");
  column->pack_start(reference, Gtk::PACK_SHRINK);
  Gtk::Label& text = liteLabel(verse.text, "diro-body-medium");
  // GTK honours a line limit only on a label that both wraps and ellipsizes, so this needs the
  // ellipsis set next and the wrapping liteLabel left on.
  text.set_lines(lines);
  text.set_ellipsize(Pango::ELLIPSIZE_END);
  column->pack_start(text, Gtk::PACK_SHRINK);
  return *column;
}

Gtk::Widget& bibleErrorView(std::exception_ptr failure) {
  auto* view = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::setKey(*view, "bible-error");
  view->set_valign(Gtk::ALIGN_CENTER);
  view->set_halign(Gtk::ALIGN_CENTER);
  view->set_border_width(24);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("dialog-error-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(48);
  icon->get_style_context()->add_class("diro-error-text");
  view->pack_start(*icon, Gtk::PACK_SHRINK);
  Gtk::Label& title = liteLabel("Bible integrity check failed", "diro-title-large");
  // Justification only lines up the lines of a wrapped text with each other; xalign places the
  // whole block, so both are needed to centre it.
  title.set_justify(Gtk::JUSTIFY_CENTER);
  title.set_xalign(0.5);
  ui::setKey(title, "bible-error-title");
  view->pack_start(title, Gtk::PACK_SHRINK);
  Gtk::Label& description = liteLabel(describe(failure), "diro-body-medium");
  description.set_justify(Gtk::JUSTIFY_CENTER);
  description.set_xalign(0.5);
  ui::setKey(description, "bible-error-description");
  view->pack_start(description, Gtk::PACK_SHRINK);
  view->show_all();
  return *view;
}

// The panel is not in the widget tree yet while it is being built, so colours and appearance are
// read from `context`.
Gtk::Widget& biblePreparationNotice(const Gtk::Widget& context) {
  const LiteBibleColors colors = liteBibleColors(context);
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  auto* panel = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = colors.softAccent, .borderRadius = awake ? 7.7 : 14, .borderColor = colors.border});
  ui::setKey(*panel, "bible-preparation-notice");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(12);
  auto* emblem = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 24, .turnPeriod = std::chrono::milliseconds(5000), .color = colors.accent, .label = "Preparing Scripture"});
  emblem->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*emblem, Gtk::PACK_SHRINK);
  Gtk::Label& note = liteLabel("The 66-book shelf is ready. Scripture text is being prepared quietly.", "diro-body-medium");
  // In the ink that goes with the panel's colours (taken together above), not the theme's.
  ui::setOwnLook(note, "color: " + ui::cssColor(colors.ink) + ";");
  row->pack_start(note, Gtk::PACK_EXPAND_WIDGET);
  panel->add(*row);
  panel->set_margin_bottom(12);
  panel->show_all();
  return *panel;
}

Gtk::Widget& liteModuleFrame(std::unique_ptr<Gtk::Widget> body, double maxWidth) {
  dashboard::DiroDashModuleFrame::Options options;
  options.maxWidth = maxWidth;
  options.insets = {0, 0, 0, 0};
  // Fill, together with the vertical expansion below, gives the body the full height, which a
  // scrolling list inside it needs.
  options.valign = Gtk::ALIGN_FILL;
  auto* frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(body), options);
  frame->set_vexpand(true);
  return *frame;
}

// With `beside`, label and chip share a row that becomes the bar's title; without it the label is
// the title itself.
dashboard::DiroAppBar& liteAppBar(const std::string& title, const std::string& titleKey, std::vector<Gtk::Widget*> actions,
                                  Gtk::Widget* beside) {
  Gtk::Label& label = liteLabel(title, "diro-app-bar-title", 1);
  ui::setKey(label, titleKey);
  Gtk::Widget* shown = &label;
  if (beside) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(label, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*beside, Gtk::PACK_SHRINK);
    row->set_margin_end(8);
    shown = row;
  }
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(
      dashboard::DiroAppBar::Options{.title = shown, .actions = std::move(actions)});
  // The bar holds its title at the start at its own width; a row with a chip takes the whole
  // slot instead, so that the chip stands at the bar's far end.
  if (beside) shown->set_halign(Gtk::ALIGN_FILL);
  return *bar;
}

std::string groupedNumber(long long value) {
  // The sign is taken off first so that it does not count as a digit: -123456 is grouped as
  // "123,456" and then gets its minus back.
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567
  // becomes "1234,567" at 4, then "1,234,567" at 1. With three digits or fewer the start is 0 or
  // below and nothing is inserted.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}

void pushLitePage(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page, const char* name) {
  (void)ui::Navigator::of(context).push(dashboard::diroSpiritRoute(std::move(page), ui::RouteSettings{name}));
}

// Builds the card's fixed parts once; what depends on selection and colours is left to restyle(),
// and the revelation slot stays empty until a reveal succeeds.
BibleVerseCard::BibleVerseCard(std::string book, int chapter, DiroBibleVerse verse, bool selected,
                               std::function<void()> select, DiroBibleRevealOperation reveal,
                               ui::FrameSource& frames)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      book_(std::move(book)),
      chapter_(chapter),
      verse_(std::move(verse)),
      selected_(selected),
      select_(std::move(select)),
      revealOperation_(std::move(reveal)),
      frames_(frames) {
  const std::string number = std::to_string(verse_.number);
  ui::setKey(*this, "bible-verse-card-" + number);
  auto frame = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{});
  column_.set_border_width(16);
  text_.set_xalign(0);
  text_.set_line_wrap(true);
  text_.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text_.set_selectable(true);
  ui::setKey(text_, "bible-verse-text-" + number);
  column_.pack_start(text_, Gtk::PACK_SHRINK);
  errorLine_.set_xalign(0);
  errorLine_.set_line_wrap(true);
  errorLine_.set_margin_top(8);
  errorLine_.get_style_context()->add_class("diro-error-text");
  ui::setKey(errorLine_, "bible-verse-error-" + number);
  column_.pack_start(errorLine_, Gtk::PACK_SHRINK);
  column_.pack_start(revelationSlot_, Gtk::PACK_SHRINK);
  frame->add(column_);
  // Taps anywhere on the card, its selectable text included, select it: the gesture sees the
  // press before the label does.
  tap_ = Gtk::GestureMultiPress::create(*frame);
  tap_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  // The card does not mark itself selected. The page decides and calls setSelected on the cards it
  // has built.
  tap_->signal_released().connect([this](int, double, double) {
    if (select_) select_();
  });
  hold_ = Gtk::GestureLongPress::create(*frame);
  // Capture again, so that a long press on the selectable text reaches the card too.
  hold_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  hold_->signal_pressed().connect([this](double, double) {
    // The explicit `this->` is needed because the constructor's parameter `reveal` hides the
    // method of that name. A press on an unselected card, or during a running reveal, does
    // nothing.
    if (selected_ && !revealing_) lifetime_.spawn(this->reveal(), "Revealing a verse");
  });
  pack_start(*frame, Gtk::PACK_SHRINK);
  // Kept as a member because restyle() redecorates it; this must come before the call to restyle()
  // below, which dereferences frame_.
  frame_ = std::move(frame);
  show_all();
  // show_all() has just shown the empty error line as well, so it is hidden afterwards.
  errorLine_.hide();
  restyle();
}

// reveal() goes on to use members after its await, so its lifetime is ended here, before any
// member is destroyed.
BibleVerseCard::~BibleVerseCard() { lifetime_.end(); }

void BibleVerseCard::setSelected(bool selected) {
  // A selection calls this on every built card; those whose state stays the same skip the markup
  // and colour work.
  if (selected == selected_) return;
  selected_ = selected;
  restyle();
}

// Applies everything that depends on selection and theme. Colours are looked up afresh on each
// call and not stored.
void BibleVerseCard::restyle() {
  const LiteBibleColors colors = liteBibleColors(*this);
  // The cast holds because the constructor puts nothing but a DecoratedBox into frame_.
  auto& frame = static_cast<ui::DecoratedBox&>(*frame_);
  frame.setDecoration({.color = colors.surface,
                       .borderRadius = 14,
                       .borderColor = selected_ ? ui::withOpacity(colors.accent, 0.55) : colors.border,
                       .borderWidth = selected_ ? 2.0 : 1.0});
  // Larger text needs both a community palette and a window at least 760 wide; a wide window alone
  // keeps 17.
  const bool tablet = colors.palette && get_toplevel() && get_toplevel()->get_width() >= 760;
  const int size = tablet ? 20 : 17;
  // Pango's numeric size is in 1024ths of a point, so 17 is written as 17408. The verse text is
  // escaped, as it stands inside markup.
  text_.set_markup("<span size=\"" + std::to_string(size * PANGO_SCALE) + "\"><b><span foreground=\"" +
                   markupColor(colors.accent) + "\">" + std::to_string(verse_.number) + "</span></b>  " +
                   Glib::Markup::escape_text(verse_.text) + "</span>");
  ui::setOwnLook(text_, "color: " + ui::cssColor(colors.ink) + ";");
  auto object = get_accessible();
  // The outline is only visible, so the change is also announced to assistive technology; this
  // sends a notification and stores nothing.
  if (object) {
    if (selected_) {
      atk_object_notify_state_change(object->gobj(), ATK_STATE_SELECTED, TRUE);
    } else {
      atk_object_notify_state_change(object->gobj(), ATK_STATE_SELECTED, FALSE);
    }
  }
}

// Runs one reveal from the long press to its outcome. Without an operation it ends before touching
// any state.
platform::Task<void> BibleVerseCard::reveal() {
  if (!revealOperation_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Set before the first suspension, so a second long press during the wait is refused.
  revealing_ = true;
  error_.reset();
  errorLine_.hide();
  // Called before the wait as well, otherwise scrolling the card out of view could destroy the row
  // while the answer is on its way.
  holdState();
  std::string revelation;
  std::optional<std::string> failure;
  try {
    platform::Task<std::string> asking = revealOperation_(verse_.text);
    revelation = co_await std::move(asking);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (...) {
    // The reader gets this fixed sentence whatever was thrown. A revelation from an earlier reveal
    // stays in place under it, since only success replaces revelation_.
    failure = "This verse's revelation could not be shown. Try again.";
  }
  // The card may have ended during the wait, so the ticket is checked before any member is used
  // again.
  ticket.check();
  revealing_ = false;
  if (failure) {
    error_ = failure;
    errorLine_.set_text(*failure);
    errorLine_.show();
  } else {
    revelation_ = revelation;
    showRevelation();
  }
  holdState();
}

// Rebuilds the slot from revelation_, so a repeated reveal replaces the earlier panel and does not
// add a second one.
void BibleVerseCard::showRevelation() {
  fade_.reset();  // it drives the panel that goes now
  ui::removeAndDestroyChildren(revelationSlot_);
  if (!revelation_) return;
  const LiteBibleColors colors = liteBibleColors(*this);
  auto* revealer = Gtk::make_managed<Gtk::Revealer>();
  revealer->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  revealer->set_transition_duration(ui::animationsDisabled() ? 0 : 280);
  auto* panel = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = colors.softAccent});
  ui::setKey(*panel, "bible-revelation-" + std::to_string(verse_.number));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  auto* rule = Gtk::make_managed<ui::ColoredBox>(colors.accent);
  rule->set_size_request(2, -1);
  row->pack_start(*rule, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_border_width(12);
  Gtk::Label& title = liteLabel("REVELATION · " + book_ + " " + std::to_string(chapter_) + ":" +
                                    std::to_string(verse_.number),
                                "diro-label-small");
  ui::setOwnLook(title, "font-weight: 600; font-size: 11px; color: " + ui::cssColor(colors.ink) + ";");
  column->pack_start(title, Gtk::PACK_SHRINK);
  Gtk::Label& text = liteLabel(*revelation_, "diro-body-large");
  text.set_selectable(true);
  ui::setOwnLook(text, "font-size: 16px; color: " + ui::cssColor(colors.ink) + ";");
  column->pack_start(text, Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  panel->add(*row);
  revealer->add(*panel);
  revealer->set_margin_top(12);
  revelationSlot_.pack_start(*revealer, Gtk::PACK_SHRINK);
  revealer->show_all();
  // GTK slides only a revealer that is already mapped, so the child is revealed last, after
  // packing and showing.
  revealer->set_reveal_child(true);
  // The panel fades in while it slides open; both happen at once when animations are off.
  if (ui::animationsDisabled()) return;
  // The callback reads fade_ and the revealer, so fade_ must be assigned before forward() starts
  // it and reset before the revealer is destroyed. At 320 ms the fade ends 40 ms after the slide.
  fade_ = std::make_unique<ui::AnimationController>(
      *revealer, std::chrono::milliseconds(320), std::chrono::milliseconds(320),
      [this, revealer] { revealer->set_opacity(ui::easeOutCubic(fade_->value())); }, frames_);
  // Without this the panel could appear at full opacity until the first tick of the fade.
  revealer->set_opacity(0);
  fade_->forward(0.0);
}

// Has to be called after each change to one of these three. The optionals count as soon as they
// hold a value, so even an empty revelation keeps the row.
void BibleVerseCard::holdState() { ui::keepRowAlive(*this, revealing_ || revelation_ || error_); }

}  // namespace diro::bible::pages
