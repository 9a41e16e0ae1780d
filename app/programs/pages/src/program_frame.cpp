#include "program_frame.h"

#include "program_list.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrapping_label.h>

namespace diro::programs {
namespace {

constexpr const char* kTabletTitleFamily = "Libre Caslon Display";
// What a tablet (760 pixels and more) always leaves the texts beside the icon box and a control.
constexpr int kTabletTextsWidth = 480;

// The label's line limits as they were before it was styled for the other layout.
void resetLines(Gtk::Label& label) {
  label.set_ellipsize(Pango::ELLIPSIZE_NONE);
  label.set_lines(-1);
}

}  // namespace

NativeProgramFrame::NativeProgramFrame(NativeProgramFrameOptions options, std::unique_ptr<Gtk::Widget> body)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      watch_(*this, [this](const ProgramLook& look) {
        applyLook(look);
        if (options_.lookChanged) options_.lookChanged(look);
      }) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  header_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  headerRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  iconBox_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  iconBox_->set_valign(Gtk::ALIGN_START);
  headerRow_->pack_start(*iconBox_, Gtk::PACK_SHRINK);
  texts_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  Gtk::Box* texts = texts_;
  texts->set_valign(Gtk::ALIGN_CENTER);
  title_ = Gtk::make_managed<ui::WrappingLabel>(options_.title);
  subtitle_ = Gtk::make_managed<ui::WrappingLabel>(options_.subtitle);
  ui::setKey(*title_, options_.programId + "-frame-title");
  ui::setKey(*subtitle_, options_.programId + "-frame-subtitle");
  texts->pack_start(*title_, Gtk::PACK_SHRINK);
  texts->pack_start(*subtitle_, Gtk::PACK_SHRINK);
  headerRow_->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (options_.trailing) {
    options_.trailing->set_valign(Gtk::ALIGN_CENTER);
    headerRow_->pack_end(*Gtk::manage(options_.trailing.release()), Gtk::PACK_SHRINK);
  }
  header_->add(*headerRow_);
  column->pack_start(*header_, Gtk::PACK_SHRINK);

  divider_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  divider_->set_size_request(-1, 1);
  column->pack_start(*divider_, Gtk::PACK_SHRINK);
  body->set_vexpand(true);
  column->pack_start(*Gtk::manage(body.release()), Gtk::PACK_EXPAND_WIDGET);

  chrome_ = std::make_unique<ProgramChrome>(
      *this,
      ProgramChromeOptions{.onBack = options_.onBack,
                           .onHome = options_.onHome,
                           .key = "native-account-personal-" + options_.programId},
      std::move(column));
  show_all_children();
  applyLook(look());
}

NativeProgramFrame::~NativeProgramFrame() = default;

void NativeProgramFrame::setTitle(const std::string& title) {
  options_.title = title;
  title_->set_text(title);
}

void NativeProgramFrame::applyLook(const ProgramLook& look) {
  chrome_->applyLook(look);
  divider_->setDecoration({.color = look.border});

  const bool tablet = look.tablet;
  resetLines(*title_);
  resetLines(*subtitle_);
  if (tablet) {
    boost::styleNativeLabel(*title_, look.native, {.size = 32, .colour = look.ink, .family = kTabletTitleFamily});
    boost::styleNativeLabel(*subtitle_, look.native, {.size = 15, .colour = look.muted, .lineHeight = 1.5});
    // The window's least height is the header's at its least width: broken between words only
    // and never narrower than a tablet leaves room for, a long title cannot ask for the height
    // of a column one word (or letter) wide.
    title_->set_line_wrap_mode(Pango::WRAP_WORD);
    subtitle_->set_line_wrap_mode(Pango::WRAP_WORD);
    texts_->set_size_request(kTabletTextsWidth, -1);
    header_->setDecoration({});
    headerRow_->set_border_width(0);
    headerRow_->set_margin_start(20);
    headerRow_->set_margin_end(20);
    headerRow_->set_margin_top(20);
    headerRow_->set_margin_bottom(16);
  } else {
    boost::styleNativeLabel(*title_, look.native, {.size = 22, .weight = 600, .colour = look.ink, .lines = 1});
    texts_->set_size_request(-1, -1);
    boost::styleNativeLabel(*subtitle_, look.native, {.size = 13, .colour = look.muted, .lines = 2});
    header_->setDecoration({.color = look.panel});
    headerRow_->set_margin_start(16);
    headerRow_->set_margin_end(12);
    headerRow_->set_margin_top(12);
    headerRow_->set_margin_bottom(12);
  }

  const int box = tablet ? 60 : 52;
  iconBox_->set_size_request(box, box);
  iconBox_->setDecoration({.color = look.softAccent, .borderRadius = tablet ? 16.0 : 14.0});
  // The icon the constructor made stays while its size does (a phone's first look in its window
  // changes only its colour): made again, it would be styled and realised on its own in the
  // mapped window of the page's first frame.
  const int iconSize = tablet ? 30 : 26;
  if (auto* shown = dynamic_cast<ui::TintedIcon*>(iconBox_->get_child()); shown && shown->pixelSize() == iconSize) {
    shown->setColour(look.ink);
    return;
  }
  if (Gtk::Widget* old = iconBox_->get_child()) ui::removeAndDestroy(*iconBox_, *old);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(options_.icon, iconSize, look.ink);
  icon->set_halign(Gtk::ALIGN_CENTER);
  icon->set_valign(Gtk::ALIGN_CENTER);
  iconBox_->add(*icon);
  icon->show();
}

std::unique_ptr<NativeProgramFrame> programFrameOverList(Gtk::Box& page, const std::string& listKey,
                                                         ProgramList*& list, NativeProgramFrameOptions options) {
  auto body = std::make_unique<ProgramList>(listKey);
  ProgramList* rows = body.get();
  list = rows;
  rows->buildFromFirstLook();
  options.lookChanged = [rows](const ProgramLook&) { rows->rebuildAll(); };
  auto frame = std::make_unique<NativeProgramFrame>(std::move(options), std::move(body));
  page.pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  frame->show();
  return frame;
}

}  // namespace diro::programs
