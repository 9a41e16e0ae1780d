/*
 * Builds the header strip of a chat and the page shown while a conversation is empty. The header
 * makes its press actions once, then layOut() builds the controls from them, so the actions must
 * be set before the first layOut(). A size allocation decides between the compact row and the
 * corner arrangement, and an idle callback replaces the controls when that choice changes. The
 * empty page builds its widgets once; afterwards recolor() alone refreshes the colours that depend
 * on the palette.
 */
#include <diro/dashboard/dash_chat_chrome.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_painters.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/tinted_icon.h>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <vector>

namespace diro::dashboard {
namespace {

// An empty action gives an insensitive button with nothing connected, so callers can pass an
// optional callback straight through.
Gtk::Button* iconButton(const char* icon, int size, const char* tooltip, const char* key,
                        const std::function<void()>& action) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image(*Gtk::make_managed<ui::TintedIcon>(icon, size, ui::styleColour));
  button->get_style_context()->add_class("diro-icon");
  button->set_tooltip_text(tooltip);
  button->set_size_request(48, 48);
  ui::setKey(*button, key);
  button->set_sensitive(static_cast<bool>(action));
  if (action) button->signal_clicked().connect(action);
  return button;
}

// The mask drops the alpha byte, which the markup colour has no place for: 0xFF1A2B3C becomes
// "#1A2B3C". The mask also keeps the text at seven characters, which with the terminator fill the
// buffer exactly.
std::string colourOf(ui::Argb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", unsigned(colour & 0xFFFFFF));
  return text;
}

}  // namespace

DiroDashChatHeader::DiroDashChatHeader(Options options)
    : DiroFilledStrip([this] {
        // The palette is looked up inside the function, so each call gives the colours in force at
        // that moment and not those of construction.
        const DiroDashPalette& p = diroDashMaterialTheme(*this).palette();
        return DiroStripColors{p.surface, p.border};
      }),
      options_(std::move(options)) {
  ui::setKey(*this, "dash-chat-header");
  // Wrapped once: the press sound is found at press time from this header.
  back_ = sound::DiroOsSoundControls::press(*this, options_.onBack);
  reset_ = sound::DiroOsSoundControls::press(*this, options_.onReset);
  save_ = sound::DiroOsSoundControls::press(*this, options_.onSave);
  // Starts in the corner arrangement; the first size allocation that finds a compact screen
  // replaces it.
  layOut(false);
}

void DiroDashChatHeader::on_size_allocate(Gtk::Allocation& allocation) {
  DiroFilledStrip::on_size_allocate(allocation);
  const ui::MediaQueryData screen = ui::MediaQuery::of(*this);
  const bool compact = compactFor(screen.width, screen.height);
  // Drops a change still waiting before comparing. If the screen turns compact and back before the
  // idle callback runs, the waiting compact layout is cancelled here and the equal states then
  // leave the controls alone.
  pendingLayout_.disconnect();
  if (compact == compact_) return;
  // The tree may not change while GTK lays it out: lay out again right after.
  pendingLayout_ = Glib::signal_idle().connect([this, compact] {
    layOut(compact);
    // Returning false removes the idle source, so a change is laid out once. The high idle
    // priority puts it ahead of GTK's own resize and redraw work.
    return false;
  }, Glib::PRIORITY_HIGH_IDLE);
}

// Replaces the whole content. compact_ is set first because on_size_allocate() compares against
// it, and the controls are made anew since each arrangement packs them into a different container.
void DiroDashChatHeader::layOut(bool compact) {
  compact_ = compact;
  if (content_) {
    remove();
    content_ = nullptr;
  }
  auto* back = iconButton("go-previous-symbolic", 23, "Back to Temple", "dash-chat-back", back_);

  auto* titleBox = Gtk::make_managed<Gtk::EventBox>();
  // Without a window of its own the event box still receives clicks, yet paints nothing over the
  // strip's fill.
  titleBox->set_visible_window(false);
  titleBox->set_hexpand(true);
  titleBox->set_size_request(-1, 48);
  ui::setKey(*titleBox, "dash-chat-title");
  auto* title = Gtk::make_managed<Gtk::Label>(options_.title);
  title->get_style_context()->add_class("diro-title-large");
  title->set_line_wrap(true);
  // A line limit takes effect only on a label that both wraps and ellipsizes, so these three
  // settings belong together.
  title->set_lines(2);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_xalign(0);
  title->set_margin_top(8);
  title->set_margin_bottom(8);
  titleBox->add(*title);
  // Without a tap callback no handler is connected, and a click on the title goes on to the
  // widgets around it.
  if (options_.onTitleTap) {
    titleBox->signal_button_release_event().connect([this](GdkEventButton*) {
      options_.onTitleTap();
      return true;
    });
  }

  auto* reset = iconButton("view-refresh-symbolic", 22, "Reset conversation", "dash-chat-reset", reset_);
  auto* save = iconButton("bookmark-new-symbolic", 22, "Save conversation to Journal", "dash-chat-save", save_);

  auto* options = Gtk::make_managed<Gtk::MenuButton>();
  options->set_tooltip_text("Conversation options");
  options->set_size_request(48, 48);
  options->get_style_context()->add_class("diro-icon");
  ui::setKey(*options, "dash-chat-options");
  auto* menu = Gtk::make_managed<Gtk::Menu>();
  menu->get_style_context()->add_class("diro-popup-menu");
  auto* community = Gtk::make_managed<Gtk::MenuItem>("Kaelo Online");
  ui::setKey(*community, "community");
  // The menu items stay active without a callback; the test at activation makes such a choice do
  // nothing.
  community->signal_activate().connect([this] { if (options_.onCommunity) options_.onCommunity(); });
  auto* settings = Gtk::make_managed<Gtk::MenuItem>("Settings");
  ui::setKey(*settings, "settings");
  settings->signal_activate().connect([this] { if (options_.onSettings) options_.onSettings(); });
  menu->append(*community);
  menu->append(*settings);
  // The menu pops up in its own window and is no child of the header's content, so
  // content->show_all() below does not reach its items.
  menu->show_all();
  options->set_popup(*menu);

  // The order here is the order on screen in the compact row, where the title alone takes the
  // spare width.
  const std::vector<Gtk::Widget*> controls{back, titleBox, reset, save, options};
  Gtk::Box* content = nullptr;
  if (compact) {
    content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    for (Gtk::Widget* control : controls) {
      content->pack_start(*control, control == titleBox ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
    }
  } else {
    content = Gtk::make_managed<DiroCornerHeader>(controls);
  }
  ui::setKey(*content, compact ? "dash-chat-row" : "dash-chat-corner");
  const ui::SafeAreaInsets safe = ui::MediaQuery::of(*this).padding;
  // The margins keep the controls clear of screen cut-outs: a left inset of 30 gives a start
  // margin of 44, and no inset gives 14.
  content->set_margin_start(int(14 + safe.left));
  content->set_margin_end(int(14 + safe.right));
  content->set_margin_top(compact ? 0 : 10);
  content->set_margin_bottom(compact ? 0 : 10);
  add(*content);
  content->show_all();
  content_ = content;
}

DiroDashEmptyConversation::DiroDashEmptyConversation(std::function<void()> onBegin, std::function<void()> onExplore)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "dash-empty-conversation");
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // With sideways scrolling off, the texts must wrap to the width they get; a short window scrolls
  // up and down instead.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_border_width(28);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_halign(Gtk::ALIGN_CENTER);

  // The sparkles on a soft-accent disc.
  auto* badge = Gtk::make_managed<Gtk::Overlay>();
  auto* disc = Gtk::make_managed<Gtk::DrawingArea>();
  disc->set_size_request(40, 40);
  disc->signal_draw().connect([disc](const Cairo::RefPtr<Cairo::Context>& cr) {
    setSource(cr, diroDashMaterialTheme(*disc).palette().softAccent);
    // Centre and radius are half of the 40 by 40 size requested above; a new size has to change
    // all three.
    cr->arc(20, 20, 20, 0, 2 * M_PI);
    cr->fill();
    return true;
  });
  badge->add(*disc);
  auto* sparkles = Gtk::make_managed<ui::TintedIcon>("starred-symbolic", 26, ui::styleColour);
  sparkles->get_style_context()->add_class("diro-icon-color");
  badge->add_overlay(*sparkles);
  badge->set_halign(Gtk::ALIGN_CENTER);
  // The whole badge is kept, not just the icon, so that the redraw in recolor() covers the disc
  // too.
  sparkles_ = badge;
  column->pack_start(*badge, Gtk::PACK_SHRINK);

  auto* heading = Gtk::make_managed<Gtk::Label>("A quiet place to begin.");
  heading->get_style_context()->add_class("diro-headline-medium");
  heading->set_justify(Gtk::JUSTIFY_CENTER);
  heading->set_line_wrap(true);
  heading->set_margin_top(18);
  column->pack_start(*heading, Gtk::PACK_SHRINK);

  note_ = Gtk::make_managed<Gtk::Label>();
  note_->set_justify(Gtk::JUSTIFY_CENTER);
  note_->set_line_wrap(true);
  note_->set_margin_top(12);
  column->pack_start(*note_, Gtk::PACK_SHRINK);

  auto* begin = Gtk::make_managed<Gtk::Button>("Begin your conversation");
  begin->set_image_from_icon_name("mail-message-new-symbolic", Gtk::ICON_SIZE_BUTTON);
  begin->set_always_show_image(true);
  begin->get_style_context()->add_class("diro-filled");
  begin->set_margin_top(24);
  begin->set_halign(Gtk::ALIGN_CENTER);
  ui::setKey(*begin, "dash-chat-begin");
  // An empty press action leaves the button visible but insensitive, as iconButton() does for the
  // header.
  if (auto action = sound::DiroOsSoundControls::press(*this, std::move(onBegin))) {
    begin->signal_clicked().connect(action);
  } else {
    begin->set_sensitive(false);
  }
  column->pack_start(*begin, Gtk::PACK_SHRINK);

  auto* explore = Gtk::make_managed<Gtk::Button>("Explore Kaelo Online");
  explore->get_style_context()->add_class("diro-text");
  explore->set_halign(Gtk::ALIGN_CENTER);
  ui::setKey(*explore, "dash-chat-explore");
  if (onExplore) explore->signal_clicked().connect(onExplore);
  else explore->set_sensitive(false);
  column->pack_start(*explore, Gtk::PACK_SHRINK);

  scroller->add(*column);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  // Needs note_ and sparkles_, so it comes after both have been set.
  recolor();
}

// The palette is looked up from this widget, so a move to another place in a window, or the first
// entry into one, may change the answer.
void DiroDashEmptyConversation::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  recolor();
}

void DiroDashEmptyConversation::recolor() {
  // The secondary text takes the palette's muted colour as a Pango attribute of its text,
  // deepened toward the ink where it would not read: the glass panes behind it are drawn a
  // little darker than the palette's background, so it keeps a margin above 4.5:1 on that.
  const DiroDashPalette& p = diroDashMaterialTheme(*this).palette();
  const ui::Argb muted = ui::readableOn(p.muted, p.background, 5.2, p.ink);
  note_->set_markup("<span foreground='" + colourOf(muted) + "' line_height='1.6'>" +
                    Glib::Markup::escape_text("Bring your questions, reflections, and prayers.") + "</span>");
  // The disc reads the palette while it draws, so a redraw is enough to give it the new colour.
  sparkles_->queue_draw();
}

}  // namespace diro::dashboard
