/*
 * Builds a page from an app bar, a headline and a welcome text over one coloured background. The
 * constructor puts the lasting parts together once and leaves an empty slot above them for the
 * bar. refresh() then colours everything from the community palette, passing along the page's own
 * night colours, and puts a newly built bar into the slot. It runs once during construction and
 * again each time the page is mapped.
 */
#include <diro/bible/pages/living_bible_page.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>

namespace diro::bible {
namespace {

constexpr ui::Argb kNight = 0xFF0B1424;
constexpr ui::Argb kAccent = 0xFFE8C478;

}  // namespace

LivingBiblePage::LivingBiblePage() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "living-bible-page");
  background_ = std::make_unique<ui::ColoredBox>(kNight);
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content_.pack_start(*barSlot_, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  body->set_border_width(24);
  headline_.set_text("Known by name.\nAcross every age.");
  ui::setKey(headline_, "living-bible-headline");
  welcome_.set_text("Kaelo welcomes you into a personal journey through the Bible. Meet its people, choose your "
                    "road, and read every book along the way.");
  welcome_.set_line_wrap(true);
  for (Gtk::Label* label : {&headline_, &welcome_}) {
    label->set_xalign(0);
    body->pack_start(*label, Gtk::PACK_SHRINK);
  }
  content_.pack_start(*body, Gtk::PACK_SHRINK);
  background_->add(content_);
  pack_start(*background_, Gtk::PACK_EXPAND_WIDGET);
  // Mapping happens whenever the page comes on screen, so a palette or width that changed while it
  // was hidden is read anew.
  signal_map().connect([this] { refresh(); });
  refresh();
  show_all();
}

LivingBiblePage::~LivingBiblePage() = default;

void LivingBiblePage::refresh() {
  background_->setColor(dashboard::diroCommunityBackground(*this, kNight));
  const ui::Argb ink = dashboard::diroCommunityInk(*this, ui::kWhite);
  ui::setOwnLook(headline_, "font-family: 'Libre Caslon Display', serif; font-size: 32px; color: " +
                                ui::cssColor(dashboard::diroCommunityAccent(*this, kAccent)) + ";");
  ui::setOwnLook(welcome_, "font-size: 18px; color: " + ui::cssColor(ink) + ";");
  // The slot lets go of the old bar while bar_ still owns it; the assignment below then destroys
  // it. On the first run bar_ is null.
  if (bar_) barSlot_->remove(*bar_);
  auto* title = Gtk::make_managed<Gtk::Label>(kTitle);
  ui::setKey(*title, "living-bible-title");
  bar_ = std::make_unique<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
      .usableWidth = dashboard::DiroAppBar::usableWidthOf(*this),
      .title = title,
      .backgroundColor = dashboard::diroCommunityTopbar(*this, 0xFF1E2D43),
      .foregroundColor = dashboard::diroCommunityHeaderInk(*this, ui::kWhite)});
  barSlot_->pack_start(*bar_, Gtk::PACK_SHRINK);
  bar_->show();
}

}  // namespace diro::bible
