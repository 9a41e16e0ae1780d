/*
 * Shows one reading out of a fixed list, with buttons to step through the list and to copy the
 * reading. The constructor only stores the list and the starting position; build() creates the
 * widgets once the page is anchored in a window, then calls show() to fill them. move() changes
 * index_ and calls show() again, so index_ is the one piece of state that decides what the labels,
 * the buttons and copy() work with.
 */
#include "aleph_reading_page.h"

#include "aleph_look.h"

#include <diro/codex/codex_theme.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/clipboard.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::dashboard {

// The start index is clamped into the list: with 5 readings, 9 becomes 4 and -1 becomes 0. An
// empty list also gives 0, which then names no reading, so entries_ must be checked for emptiness
// before indexing. The clamp reads the member, which is already filled because entries_ is
// declared before index_.
AlephReadingPage::AlephReadingPage(std::vector<DiroAlephEntry> entries, int index)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      entries_(std::move(entries)),
      index_(std::clamp(index, 0, std::max(0, static_cast<int>(entries_.size()) - 1))) {
  set_name("aleph-reading-page");
  // build() looks up the theme from this widget, so it waits for the anchoring. A non-null themed_
  // marks the page as built and keeps a second anchoring from adding a second widget tree.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!themed_) build();
  });
}

AlephReadingPage::~AlephReadingPage() = default;

void AlephReadingPage::build() {
  // Title and colours are taken once from the starting reading, and show() does not renew them.
  // They fit the whole walk as long as the list keeps to one volume.
  const DiroAlephVolume volume = entries_.empty() ? DiroAlephVolume::aleph : entries_[index_].volume;
  const AlephLook look = AlephLook::of(*this, volume);
  themed_ = Gtk::make_managed<ui::SubtreeTheme>();
  themed_->setTheme(std::make_shared<const ui::ThemeData>(codex::diroCodexTheme(ui::Theme::of(*this), false)));
  background_ = Gtk::make_managed<ui::ColoredBox>(look.background);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  auto* title = Gtk::make_managed<Gtk::Label>(diroAlephVolumeName(volume));
  ui::setOwnLook(*title, alephTextLook(look.headerInk, 20, 600));
  Gtk::Button& copyButton = alephIconButton(*this, "edit-copy-symbolic", "Copy reading", "aleph-copy-entry");
  copyButton.signal_clicked().connect(sound::DiroOsSoundControls::press(copyButton, [this] { copy(); }));
  auto* bar = Gtk::make_managed<DiroAppBar>(DiroAppBar::Options{.title = title,
                                                                .actions = {&copyButton},
                                                                .leadingWidth = 84,
                                                                .backgroundColor = look.topbar,
                                                                .foregroundColor = look.headerInk,
                                                                .elevation = 0});
  column->pack_start(*bar, Gtk::PACK_SHRINK);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  ui::setKey(*scroll, "aleph-reading-scroll");
  // Without horizontal scrolling the content has to fit the window's width, which makes the long
  // labels wrap.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  dragUnfocus_ = ui::unfocusOnDrag(*scroll);
  // The width limit of 680 is passed only when the screen is not a tablet; the height gets no
  // limit on either.
  auto* width = Gtk::make_managed<ui::MaxSizeBox>(diroIsTablet(*this) ? std::optional<double>() : 680.0, std::nullopt);
  auto* card = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = look.surface, .borderRadius = look.radius + 4, .borderColor = ui::withOpacity(look.border, 0.48)});
  card->set_margin_start(16);
  card->set_margin_end(16);
  card->set_margin_top(16);
  card->set_margin_bottom(16);
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  inside->set_border_width(24);
  letter_ = Gtk::make_managed<Gtk::Label>();
  ui::setOwnLook(*letter_, alephTextLook(look.action, 34, 400));
  heading_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*heading_, "aleph-reading-heading");
  ui::setOwnLook(*heading_, alephTextLook(look.action, 11, 600));
  heading_->set_line_wrap(true);
  heading_->set_justify(Gtk::JUSTIFY_CENTER);
  text_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*text_, "aleph-reading-text");
  ui::setOwnLook(*text_, alephTextLook(look.ink, 19, 400));
  // The line height is set here, apart from the look above: 19 * 1.66 puts the lines about 31.5 px
  // apart. Size and weight appear in both calls and have to be changed together.
  ui::applyTextStyle(*text_, {.size = 19, .weight = 400, .height = 1.66});
  text_->set_line_wrap(true);
  text_->set_xalign(0);
  text_->set_selectable(true);
  inside->pack_start(*letter_, Gtk::PACK_SHRINK);
  heading_->set_margin_top(13);
  inside->pack_start(*heading_, Gtk::PACK_SHRINK);
  text_->set_margin_top(22);
  inside->pack_start(*text_, Gtk::PACK_SHRINK);
  card->add(*inside);
  width->add(*card);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Packed to shrink, the card keeps its own height at the top, so a short reading is not
  // stretched over the whole scroll area.
  top->pack_start(*width, Gtk::PACK_SHRINK);
  scroll->add(*top);
  column->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

  auto* bottom = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = look.surface});
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(12);
  previous_ = Gtk::make_managed<Gtk::Button>("PREVIOUS");
  previous_->set_image(*Gtk::make_managed<Gtk::Image>("go-previous-symbolic", Gtk::ICON_SIZE_BUTTON));
  previous_->set_always_show_image(true);
  ui::setKey(*previous_, "aleph-previous");
  previous_->get_style_context()->add_class("diro-outlined");
  previous_->signal_clicked().connect(sound::DiroOsSoundControls::press(*previous_, [this] { move(-1); }));
  position_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*position_, "aleph-reading-position");
  // Tabular figures are equally wide, which keeps the counter from shifting as its digits change.
  ui::setOwnLook(*position_, alephTextLook(look.ink, 12, 600) + " font-feature-settings: \"tnum\";");
  next_ = Gtk::make_managed<Gtk::Button>("NEXT");
  next_->set_image(*Gtk::make_managed<Gtk::Image>("go-next-symbolic", Gtk::ICON_SIZE_BUTTON));
  next_->set_always_show_image(true);
  next_->set_image_position(Gtk::POS_RIGHT);
  ui::setKey(*next_, "aleph-next");
  next_->get_style_context()->add_class("diro-outlined");
  next_->signal_clicked().connect(sound::DiroOsSoundControls::press(*next_, [this] { move(1); }));
  row->pack_start(*previous_, Gtk::PACK_SHRINK);
  row->pack_start(*position_, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*next_, Gtk::PACK_SHRINK);
  bottom->add(*row);
  column->pack_start(*bottom, Gtk::PACK_SHRINK);

  background_->add(*column);
  themed_->add(*background_);
  pack_start(*themed_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // This is the page's own show(), which hides the toolkit's method of that name. It runs last
  // because it writes to the labels and buttons created above.
  show();
}

void AlephReadingPage::show() {
  // position_ is null until build() has run. With an empty list the labels stay blank.
  if (!position_ || entries_.empty()) return;
  const DiroAlephEntry& entry = entries_[index_];
  letter_->set_text(diroAlephVolumeLetter(entry.volume));
  heading_->set_text(entry.heading());
  text_->set_text(entry.text);
  position_->set_text(std::to_string(index_ + 1) + " / " + std::to_string(entries_.size()));
  previous_->set_sensitive(index_ > 0);
  next_->set_sensitive(index_ < static_cast<int>(entries_.size()) - 1);
}

void AlephReadingPage::move(int step) {
  const int target = index_ + step;
  // A step past either end is ignored, not wrapped: with 5 readings, index 4 plus 1 gives 5 and
  // nothing changes.
  if (target < 0 || target >= static_cast<int>(entries_.size())) return;
  index_ = target;
  show();
}

void AlephReadingPage::copy() {
  if (entries_.empty()) return;
  const DiroAlephEntry& entry = entries_[index_];
  Gtk::Clipboard::get()->set_text(entry.heading() + "\n\n" + entry.text);
  // The clipboard is already set by now; without an overlay host only the notice is left out.
  if (auto* host = ui::OverlayHost::maybeOf(*this)) {
    host->showSnackBar({.message = "Reading copied", .duration = std::chrono::milliseconds(1000), .key = "aleph-copied"});
  }
}

}  // namespace diro::dashboard
