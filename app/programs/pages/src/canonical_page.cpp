/*
 * Lays out a program page as one column of header, divider and body, and hands the column to the
 * programs' chrome. A new look arrives through watch_, which first restyles the page and then runs
 * the owner's lookChanged. canonicalPageOverList hooks a ProgramList into that same callback, so
 * the rows are rebuilt only after the page and its owner have taken the look.
 */
#include "canonical_page.h"

#include "program_list.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/wrapping_label.h>

namespace diro::programs {
namespace {

constexpr const char* kTabletTitleFamily = "Libre Caslon Display";

}  // namespace

// The body must not be null, and the page takes it over. watch_ is the last member, so it is
// destroyed first and no look reaches a page whose chrome is already gone.
CanonicalPage::CanonicalPage(CanonicalPageOptions options, std::unique_ptr<Gtk::Widget> body)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      watch_(*this, [this](const ProgramLook& look) {
        applyLook(look);
        if (options_.lookChanged) options_.lookChanged(look);
      }) {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  header_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  title_ = Gtk::make_managed<ui::WrappingLabel>(options_.title);
  subtitle_ = Gtk::make_managed<ui::WrappingLabel>(options_.subtitle);
  ui::setKey(*title_, "canonical-page-title");
  ui::setKey(*subtitle_, "canonical-page-subtitle");
  header_->pack_start(*title_, Gtk::PACK_SHRINK);
  header_->pack_start(*subtitle_, Gtk::PACK_SHRINK);
  column->pack_start(*header_, Gtk::PACK_SHRINK);

  divider_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  divider_->set_size_request(-1, 1);
  column->pack_start(*divider_, Gtk::PACK_SHRINK);
  if (!options_.bodyKey.empty()) ui::setKey(*body, options_.bodyKey);
  body->set_vexpand(true);
  column->pack_start(*Gtk::manage(body.release()), Gtk::PACK_EXPAND_WIDGET);

  chrome_ = std::make_unique<ProgramChrome>(
      *this, ProgramChromeOptions{.onBack = options_.onBack, .onHome = options_.onHome}, std::move(column));
  show_all_children();
  // Styles the finished tree once. It must stay last, since applyLook dereferences the chrome, the
  // divider and both labels. It does not run options_.lookChanged; only the watch does.
  applyLook(look());
}

CanonicalPage::~CanonicalPage() = default;

void CanonicalPage::applyLook(const ProgramLook& look) {
  chrome_->applyLook(look);
  divider_->setDecoration({.color = look.border});
  if (look.tablet) {
    boost::styleNativeLabel(*title_, look.native, {.size = 32, .colour = look.ink, .family = kTabletTitleFamily});
    boost::styleNativeLabel(*subtitle_, look.native, {.size = 15, .colour = look.muted, .lineHeight = 1.4});
    header_->set_margin_start(24);
    header_->set_margin_end(24);
    header_->set_margin_top(22);
    header_->set_margin_bottom(18);
  } else {
    boost::styleNativeLabel(*title_, look.native, {.size = 23, .weight = 700, .colour = look.ink});
    boost::styleNativeLabel(*subtitle_, look.native, {.size = 13, .colour = look.muted});
    header_->set_margin_start(18);
    header_->set_margin_end(18);
    header_->set_margin_top(16);
    header_->set_margin_bottom(14);
  }
  // Broken between words only, so the header never asks for the height of a column one letter
  // wide.
  title_->set_line_wrap_mode(Pango::WRAP_WORD);
  subtitle_->set_line_wrap_mode(Pango::WRAP_WORD);
}

std::unique_ptr<CanonicalPage> canonicalPageOverList(Gtk::Box& page, const std::string& listKey, ProgramList*& list,
                                                     CanonicalPageOptions options) {
  auto body = std::make_unique<ProgramList>(listKey);
  // A plain pointer for the callback below, because the list itself moves into the page. `list` is
  // set before the page is built, so the owner's lookChanged can already use it.
  ProgramList* rows = body.get();
  list = rows;
  rows->buildFromFirstLook();
  // The lambda is complete before the assignment, so `own` holds the caller's callback and not
  // this new one. It may be empty.
  options.lookChanged = [rows, own = std::move(options.lookChanged)](const ProgramLook& look) {
    if (own) own(look);
    rows->rebuildAll();
  };
  auto canonical = std::make_unique<CanonicalPage>(std::move(options), std::move(body));
  page.pack_start(*canonical, Gtk::PACK_EXPAND_WIDGET);
  canonical->show();
  // Packed without Gtk::manage, so the returned pointer is the owner and dropping it removes the
  // page from its parent.
  return canonical;
}

}  // namespace diro::programs
