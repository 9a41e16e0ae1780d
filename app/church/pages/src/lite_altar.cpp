#include <diro/church/pages/lite_altar.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/color.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::church {

const std::array<AltarFlame, 3> kAltarFlames = {{
    {"normal", "Normal Flame", "assets/altar/normal.png", 0xFFFFB13B,
     "A quiet flame for prayer, reflection, and first offerings."},
    {"medium", "Medium Flame", "assets/altar/medium.png", 0xFFB44CFF,
     "A stronger flame representing steady spiritual growth."},
    {"god", "God Flame", "assets/altar/god.png", 0xFFFFD700, "The highest Altar flame presentation."},
}};

namespace {

Glib::RefPtr<Gdk::Pixbuf> picture(const char* asset, int size) {
  try {
    return Gdk::Pixbuf::create_from_file((platform::AssetBundle::root() / asset).string(), size, size, true);
  } catch (const Glib::Error&) {
    return {};  // a bundle without its pictures shows the frame alone
  }
}

Gtk::Box& card(const std::string& key) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  box->get_style_context()->add_class("diro-card");
  box->set_border_width(16);
  ui::setKey(*box, key);
  return *box;
}

std::string firstWord(const char* name) {
  const std::string text = name;
  return text.substr(0, text.find(' '));
}

}  // namespace

DiroLiteAltar::DiroLiteAltar()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      prayerField_(prayer_, {.key = "altar-prayer", .label = "Prayer", .hint = "Write a prayer for this moment...",
                             .minLines = 2, .maxLines = 5}) {
  ui::setKey(*this, "diro-lite-altar");
  dashboard::DiroAppBar::Options bar;
  auto* title = Gtk::make_managed<Gtk::Label>("Altar");
  ui::setKey(*title, "altar-title");
  bar.title = title;
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(bar), Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  column->set_border_width(16);

  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* heart = Gtk::make_managed<Gtk::Image>(picture("assets/altar/heart.png", 58));
  heart->set_size_request(58, 58);
  head->pack_start(*heart, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& heading = ui::wrappingLabel("Sacred Altar", "diro-headline-small");
  heading.set_xalign(0);
  Gtk::Label& line = ui::wrappingLabel("A quiet place for prayer and reflection", "diro-body-medium");
  line.set_xalign(0);
  words->pack_start(heading, Gtk::PACK_SHRINK);
  words->pack_start(line, Gtk::PACK_SHRINK);
  head->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* badge = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* bolt = Gtk::make_managed<Gtk::Image>();
  bolt->set_from_icon_name("weather-storm-symbolic", Gtk::ICON_SIZE_BUTTON);
  badge->pack_start(*bolt, Gtk::PACK_SHRINK);
  badge->pack_start(*Gtk::make_managed<Gtk::Label>("DIRO"), Gtk::PACK_SHRINK);
  badge->set_valign(Gtk::ALIGN_CENTER);
  head->pack_start(*badge, Gtk::PACK_SHRINK);
  column->pack_start(*head, Gtk::PACK_SHRINK);

  auto* flamePanel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  flamePanel_ = flamePanel;
  ui::setKey(*flamePanel, "altar-flame-panel");
  flamePanel->set_size_request(-1, 300);
  flameImage_.set_size_request(280, 280);
  ui::setKey(flameImage_, "altar-flame-image");
  flamePanel->pack_start(flameImage_, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*flamePanel, Gtk::PACK_SHRINK);

  flameName_.get_style_context()->add_class("diro-title-large");
  flameName_.set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(flameName_, "altar-flame-name");
  column->pack_start(flameName_, Gtk::PACK_SHRINK);
  flameDescription_.set_line_wrap(true);
  flameDescription_.set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(flameDescription_, "altar-flame-description");
  column->pack_start(flameDescription_, Gtk::PACK_SHRINK);

  auto* selector = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  selector->set_homogeneous(true);
  selector->get_style_context()->add_class("linked");
  for (int i = 0; i < static_cast<int>(kAltarFlames.size()); ++i) {
    const AltarFlame& flame = kAltarFlames[static_cast<std::size_t>(i)];
    auto* segment = Gtk::make_managed<Gtk::Button>();
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    inside->set_halign(Gtk::ALIGN_CENTER);
    auto* symbol = Gtk::make_managed<Gtk::Image>();
    symbol->set_from_icon_name("weather-clear-symbolic", Gtk::ICON_SIZE_BUTTON);
    ui::setOwnLook(*symbol, "color: " + ui::cssColor(flame.color) + ";");
    inside->pack_start(*symbol, Gtk::PACK_SHRINK);
    inside->pack_start(*Gtk::make_managed<Gtk::Label>(firstWord(flame.name)), Gtk::PACK_SHRINK);
    segment->add(*inside);
    ui::setKey(*segment, std::string("altar-flame-") + flame.id);
    segment->signal_clicked().connect([this, i] { selectFlame(i); });
    segments_[static_cast<std::size_t>(i)] = segment;
    selector->pack_start(*segment, Gtk::PACK_EXPAND_WIDGET);
  }
  column->pack_start(*selector, Gtk::PACK_SHRINK);

  Gtk::Box& status = card("altar-status-card");
  auto* cloud = Gtk::make_managed<Gtk::Image>();
  cloud->set_from_icon_name("network-offline-symbolic", Gtk::ICON_SIZE_DND);
  cloud->set_halign(Gtk::ALIGN_START);
  status.pack_start(*cloud, Gtk::PACK_SHRINK);
  status.pack_start(ui::wrappingLabel("Account progress protected", "diro-title-medium"), Gtk::PACK_SHRINK);
  status.pack_start(ui::wrappingLabel("Rings, sacrifices, rewards, and flame level changes stay safely read-only "
                                      "until your verified account is connected. No progress is invented.",
                                      "diro-body-medium"),
                    Gtk::PACK_SHRINK);
  column->pack_start(status, Gtk::PACK_SHRINK);

  Gtk::Box& prayerCard = card("altar-prayer-card");
  prayerCard.pack_start(ui::wrappingLabel("Prayer at the Altar", "diro-title-medium"), Gtk::PACK_SHRINK);
  prayerCard.pack_start(prayerField_, Gtk::PACK_SHRINK);
  auto* hold = Gtk::make_managed<Gtk::Button>();
  auto* holdInside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  holdInside->set_halign(Gtk::ALIGN_CENTER);
  auto* heartSymbol = Gtk::make_managed<Gtk::Image>();
  heartSymbol->set_from_icon_name("emblem-favorite-symbolic", Gtk::ICON_SIZE_BUTTON);
  holdInside->pack_start(*heartSymbol, Gtk::PACK_SHRINK);
  holdInside->pack_start(*Gtk::make_managed<Gtk::Label>("HOLD IN THIS SESSION"), Gtk::PACK_SHRINK);
  hold->add(*holdInside);
  ui::setKey(*hold, "altar-hold");
  hold->signal_clicked().connect(sound::DiroOsSoundControls::press(*hold, [this] { holdPrayerLocally(); }));
  prayerCard.pack_start(*hold, Gtk::PACK_SHRINK);
  status_.set_line_wrap(true);
  status_.set_xalign(0);
  ui::setKey(status_, "altar-prayer-status");
  status_.set_no_show_all(true);
  prayerCard.pack_start(status_, Gtk::PACK_SHRINK);
  column->pack_start(prayerCard, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*column);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  selectFlame(0);
  show_all_children();
}

void DiroLiteAltar::selectFlame(int index) {
  selected_ = index;
  const AltarFlame& flame = kAltarFlames[static_cast<std::size_t>(index)];
  flameImage_.set(picture(flame.asset, 280));
  flameName_.set_text(flame.name);
  ui::setOwnLook(*flamePanel_, "border: 2px solid " + ui::cssColor((flame.color & 0x00FFFFFFu) | 0x66000000u) +
                                   "; border-radius: 24px;");
  flameDescription_.set_text(flame.description);
  // The palette's action colour where one is in force; else the flame's own, deepened until it
  // reads on the page.
  const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this);
  const dashboard::DiroDashPalette& page = dashboard::diroCommunityPaletteOrLinen(*this);
  const ui::Argb ink = palette ? palette->action : ui::readableOn(flame.color, page.background, 4.5, page.ink);
  ui::setOwnLook(flameName_, "color: " + ui::cssColor(ink) + ";");
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (static_cast<int>(i) == index) {
      segments_[i]->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    } else {
      segments_[i]->unset_state_flags(Gtk::STATE_FLAG_CHECKED);
    }
  }
}

void DiroLiteAltar::holdPrayerLocally() {
  status_.set_text(platform::diroTrimmedText(prayer_.text()).empty() ? kWriteFirst : kHeld);
  status_.show();
}

}  // namespace diro::church
