/*
 * Builds the widgets a journal page is assembled from and styles its icon actions. Small pieces
 * come back as managed widgets, owned by the container they are packed into, while the empty state
 * and the entry card come back as unique_ptr roots with their children already packed and shown.
 * JournalAction keeps an optional colour by state and reapplies it when its state flags change.
 * dressJournalAction() picks that colour and the finish from the page's present look, so it has to
 * run again when the look changes.
 */
#include "journal_parts.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/local_time_zone.h>
#include <diro/ui/color.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_host.h>
#include <diro/wellbeing/pages/simple_journal.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

namespace diro::wellbeing {
namespace {

// A bar that paints itself in the theme's primary colour while filled, else its outline.
class ProgressBar : public Gtk::DrawingArea {
 public:
  ProgressBar() { set_size_request(28, 6); }
  void setFilled(bool filled) {
    if (filled == filled_) return;
    filled_ = filled;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The scheme is looked up at each draw, so a changed theme shows at the next redraw without
    // the bar storing any colour.
    const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
    const ui::Argb colour = filled_ ? scheme.primary : scheme.outlineVariant;
    // Argb packs alpha, red, green and blue from the top byte down, and Cairo wants fractions:
    // 0xFFFFD166 gives red 1.0, green 209/255 = 0.82, blue 102/255 = 0.4 and alpha 1.0.
    cr->set_source_rgba(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                        ((colour >> 24) & 0xFF) / 255.0);
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    cr->fill();
    return true;
  }

 private:
  bool filled_ = false;
};

}  // namespace

Gtk::Image& journalIcon(const char* name, int size) {
  auto& image = *Gtk::make_managed<Gtk::Image>();
  image.set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  // The pixel size overrides the named icon size set above.
  image.set_pixel_size(size);
  return image;
}

Gtk::Widget& journalProgressBar(const std::string& key) {
  auto& bar = *Gtk::make_managed<ProgressBar>();
  ui::setKey(bar, key);
  return bar;
}

void setJournalProgressFilled(Gtk::Widget& bar, bool filled) {
  // ProgressBar is private to this file, so callers hold a plain Gtk::Widget; a widget of another
  // type is left as it is.
  if (auto* progress = dynamic_cast<ProgressBar*>(&bar)) progress->setFilled(filled);
}

std::unique_ptr<Gtk::Widget> journalEmptyState(bool refined) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_margin_top(24);
  if (refined) {
    box->pack_start(journalIcon("document-edit-symbolic", 40), Gtk::PACK_SHRINK);
    Gtk::Label& title = ui::wrappingLabel("Start with a note", "title");
    // Justify centres the wrapped lines against each other, xalign centres the whole block in the
    // label; a title that wraps needs both.
    title.set_justify(Gtk::JUSTIFY_CENTER);
    title.set_xalign(0.5);
    box->pack_start(title, Gtk::PACK_SHRINK);
    Gtk::Label& hint = ui::wrappingLabel("Use the plus button to write your first journal entry.");
    hint.set_justify(Gtk::JUSTIFY_CENTER);
    hint.set_xalign(0.5);
    box->pack_start(hint, Gtk::PACK_SHRINK);
  } else {
    Gtk::Label& none = ui::wrappingLabel("No notes yet.");
    none.set_xalign(0.5);
    box->pack_start(none, Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

std::string journalLocalTime(platform::UtcTime at) {
  // Sixteen characters reach as far as the minutes: a text of the form YYYY-MM-DDTHH:MM:SS is cut
  // to YYYY-MM-DDTHH:MM, and the character at index 10 then becomes a space.
  std::string text = platform::DiroLocalTimeZone().format(at).substr(0, 16);
  if (text.size() > 10) text[10] = ' ';
  return text;
}

std::unique_ptr<Gtk::Widget> journalEntryCard(const DiroJournalEntry& entry, bool refined, bool awake,
                                              std::function<void()> open) {
  const DiroJournalSourceLook& look = diroJournalSourceLook(entry.source);
  // One source colour tints the whole card: the fill at 0.14 opacity, the card's edge and the
  // icon's frame at 0.5.
  const ui::Argb colour = awake ? look.awakeColor : look.dreamColor;
  auto card = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = ui::withOpacity(colour, 0.14),
                                                                   .borderRadius = awake ? 6.6 : 12,
                                                                   .borderColor = ui::withOpacity(colour, 0.5)});
  auto& button = *Gtk::make_managed<Gtk::Button>();
  button.set_relief(Gtk::RELIEF_NONE);
  ui::setKey(button, "journal-entry-open-" + entry.id);
  button.signal_clicked().connect(std::move(open));
  auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row.set_margin_top(6);
  row.set_margin_bottom(6);
  if (refined) {
    Gtk::Image& icon = journalIcon(look.icon, 24);
    icon.set_valign(Gtk::ALIGN_START);
    if (awake) {
      auto& frame = *Gtk::make_managed<ui::DecoratedBox>(
          ui::BoxDecoration{.borderRadius = 6, .borderColor = ui::withOpacity(colour, 0.5)});
      ui::setKey(frame, "journal-source-frame");
      // The margins sit on the icon, inside the frame, so they keep the frame's edge clear of the
      // drawing.
      icon.set_margin_start(4);
      icon.set_margin_end(4);
      icon.set_margin_top(4);
      icon.set_margin_bottom(4);
      frame.add(icon);
      frame.set_valign(Gtk::ALIGN_START);
      row.pack_start(frame, Gtk::PACK_SHRINK);
    } else {
      row.pack_start(icon, Gtk::PACK_SHRINK);
    }
  }
  auto& texts = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto& title = *Gtk::make_managed<Gtk::Label>(entry.title());
  title.set_xalign(0);
  title.set_line_wrap(true);
  title.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // GTK applies the line limit only to a label that both wraps and ellipsizes, so the wrap and
  // ellipsize calls around it belong together.
  title.set_lines(2);
  title.set_ellipsize(Pango::ELLIPSIZE_END);
  title.get_style_context()->add_class("title");
  texts.pack_start(title, Gtk::PACK_SHRINK);
  auto& subtitle = *Gtk::make_managed<Gtk::Label>(std::string(look.label) + " \u00B7 " + journalLocalTime(entry.createdAt));
  subtitle.set_xalign(0);
  texts.pack_start(subtitle, Gtk::PACK_SHRINK);
  row.pack_start(texts, Gtk::PACK_EXPAND_WIDGET);
  button.add(row);
  card->add(button);
  card->show_all();
  return card;
}

JournalAction::JournalAction(const char* icon, const std::string& tooltip, const std::string& key)
    : ui::FinishedButton(dashboard::diroItalianActionFinish()) {
  set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  set_tooltip_text(tooltip);
  get_style_context()->add_class("diro-icon");
  if (auto accessible = get_accessible()) accessible->set_name(tooltip);
  ui::setKey(*this, key);
  // The colour is resolved to one fixed value when applied, so hover, press, focus and
  // insensitivity each need it resolved again.
  signal_state_flags_changed().connect([this](Gtk::StateFlags) { applyForeground(); });
}

void JournalAction::setForeground(std::optional<ui::StateValue<ui::Argb>> foreground) {
  // An unchanged colour returns early, so dressing the action again with the same look does not
  // restyle it.
  if (foreground == foreground_) return;
  foreground_ = std::move(foreground);
  applyForeground();
}

void JournalAction::applyForeground() {
  ui::setOwnLook(*this, foreground_ ? "color: " + ui::cssColor(foreground_->resolve(states())) + ";" : std::string());
}

void dressJournalAction(JournalAction& action, const Gtk::Widget& page, bool tablet, bool newNote) {
  // A null palette, on a phone or on a tablet page without one, falls through to the awake and
  // Italian finishes below; with a palette, newNote makes no difference.
  const dashboard::DiroDashPalette* palette = tablet ? dashboard::diroCommunityPalette(page) : nullptr;
  if (palette) {
    action.setFinish(dashboard::diroPaletteActionFinish(*palette));
    action.setForeground(dashboard::diroPaletteActionForeground(*palette));
    return;
  }
  const bool awake = page_services::DiroAppearanceScope::isAwake(page);
  ui::ButtonFinish finish = awake ? dashboard::diroAwakeActionFinish() : dashboard::diroItalianActionFinish();
  if (awake && newNote) finish.background = dashboard::diroItalianActionFinish().background;
  // The icon in the finish's own light accent (its focus edge): the theme's icon colour may be
  // a presentation's dark action colour, which does not read on the deep fills.
  const std::optional<ui::BorderSide> edge = finish.side.resolve({ui::WidgetState::focused});
  // The edge colour is read before the finish is moved away below; a finish without a focus edge
  // clears the foreground instead.
  action.setForeground(edge ? std::optional(ui::StateValue<ui::Argb>::all(edge->color)) : std::nullopt);
  action.setFinish(std::move(finish));
}

}  // namespace diro::wellbeing
