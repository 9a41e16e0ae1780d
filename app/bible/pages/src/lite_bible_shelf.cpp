/*
 * Presents the Bible books as a searchable list of cards and opens a book screen when one is
 * clicked. The constructor builds the widgets, then starts follow(), which waits for the text to
 * load and either hides the preparation notice or puts an error view in place of the list. Typing
 * runs filter(), which replaces the contents of books_, and the list view builds its rows from
 * that model through buildRow(). The names come from a static list, so browsing and filtering do
 * not wait for the load. The destructor ends lifetime_, on which follow() depends after its wait.
 */
#include <diro/bible/pages/lite_bible.h>

#include "lite_bible_parts.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/platform/errors.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/own_look.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <algorithm>

namespace diro::bible {
namespace {

constexpr double kShelfWidth = 1120;
// The last one-based canon position that counts as Old Testament: position 39 is Old, position 40
// is New.
constexpr int kOldTestamentBooks = 39;

// Lowers one byte at a time. The lambda takes unsigned char because std::tolower is undefined for
// negative values other than EOF, which a plain char may hold for bytes outside ASCII.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text has to leave here, since npos as a start position would make substr throw. For "
  // Job " first is 1 and the last non-blank is 3, so the length is 3 - 1 + 1 = 3.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

Gtk::Widget& offlineChip() {
  auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  ui::setKey(*chip, "bible-offline-chip");
  chip->set_valign(Gtk::ALIGN_CENTER);
  auto* bolt = Gtk::make_managed<Gtk::Image>();
  bolt->set_from_icon_name("airplane-mode-symbolic", Gtk::ICON_SIZE_BUTTON);
  chip->pack_start(*bolt, Gtk::PACK_SHRINK);
  // Drawn in the bar's own ink, as its title is.
  Gtk::Label& label = bible::pages::liteLabel("66 BOOKS · OFFLINE", "diro-app-bar-title", 1);
  ui::setOwnLook(label, "font-size: 12px; font-weight: 700;");
  chip->pack_start(label, Gtk::PACK_SHRINK);
  chip->show_all();
  return *chip;
}

}  // namespace

// A null repository selects the shared one. The model's keys are made from the book names, so two
// entries with one name would share a key.
DiroLiteBible::DiroLiteBible(DiroBibleRevealOperation reveal, DiroBibleRepository* repository)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      repository_(repository ? *repository : DiroBibleRepository::shared()),
      reveal_(std::move(reveal)),
      books_(std::make_unique<ui::VectorListModel<std::string>>(
          [](const std::string& name) { return "bible-book-" + name; }, DiroBibleRepository::books())) {
  ui::setKey(*this, "bible-shelf");
  auto* area = Gtk::make_managed<dashboard::DiroDreamAreaTheme>("bible-prayer");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  page->pack_start(pages::liteAppBar("Bible", "bible-shelf-title", {}, &offlineChip()), Gtk::PACK_SHRINK);

  // Kept as a pointer because follow() hides the notice later, when the load has ended.
  notice_ = &pages::biblePreparationNotice(*this);
  column_.pack_start(*notice_, Gtk::PACK_SHRINK);
  auto* field = Gtk::make_managed<ui::TextField>(
      filterText_, ui::TextFieldOptions{.key = "bible-book-search",
                                        .label = "Find a book",
                                        .hint = "Find a book",
                                        .textInputAction = ui::TextInputAction::search,
                                        .onChanged = [this](const std::string& text) { filter(text); },
                                        .unfocusOnTapOutside = true});
  // At the end, clear of the hint that stands over the empty field.
  field->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_SECONDARY);
  field->set_margin_bottom(12);
  column_.pack_start(*field, Gtk::PACK_SHRINK);
  // The row builder looks the name up in books_ at the time a row is built, so after a filter the
  // same index can stand for another book.
  auto* list = Gtk::make_managed<ui::ListView>(
      *books_, [this](int index) { return buildRow(books_->at(index)); },
      ui::ListViewOptions{.rowSpacing = 8, .padding = {0, 0, 0, 24}, .estimatedRowHeight = 72, .dropFocusOnDrag = true});
  ui::setKey(*list, "bible-book-list");
  list->set_vexpand(true);
  column_.pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  column_.set_border_width(16);
  // The column goes into body_ rather than straight into the page, which lets follow() swap it for
  // the error view and leave the app bar and frame alone.
  body_.pack_start(column_, Gtk::PACK_EXPAND_WIDGET);
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  page->pack_start(pages::liteModuleFrame(std::move(body), kShelfWidth), Gtk::PACK_EXPAND_WIDGET);
  area->add(*page);
  pack_start(*area, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // This must follow show_all(), which would otherwise bring the notice back when the text is
  // already loaded.
  if (repository_.loaded()) notice_->hide();
  // Started last, because follow() uses notice_, column_ and body_ and may find the load already
  // finished.
  lifetime_.spawn(follow(), "Loading the Bible text");
}

DiroLiteBible::~DiroLiteBible() { lifetime_.end(); }

std::vector<std::string> DiroLiteBible::shownBooks() const { return books_->items(); }

platform::Task<void> DiroLiteBible::follow() {
  // Taken before the wait, so the check after it can tell whether the page has ended in the
  // meantime.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::exception_ptr> loading = pages::loadFailureOf(repository_);  // at once when loaded
  // A failed load arrives here as a value, not as a throw: the pointer is null on success and
  // holds the exception otherwise.
  std::exception_ptr failure = co_await std::move(loading);
  // Has to stand before the first use of a member after the wait, as the page may have been
  // destroyed by then.
  ticket.check();
  notice_->hide();  // the notice's emblem stops turning once it is unmapped
  if (failure) {
    // column_ is a member of the page, so removing it takes the search field and list off the
    // screen without destroying them.
    body_.remove(column_);
    body_.pack_start(pages::bibleErrorView(failure), Gtk::PACK_EXPAND_WIDGET);
  }
}

void DiroLiteBible::filter(const std::string& text) {
  // Both sides are lowered before comparing, so " JOHN " becomes "john" and matches a name with
  // that word anywhere in it, not just at its start.
  const std::string wanted = lowered(trimmed(text));
  std::vector<std::string> shown;
  // Goes through the full canon and not the books now shown. That is how names come back when
  // letters are deleted, and why the result keeps canon order.
  for (const std::string& name : DiroBibleRepository::books()) {
    if (wanted.empty() || lowered(name).find(wanted) != std::string::npos) shown.push_back(name);
  }
  books_->assign(std::move(shown));
}

std::unique_ptr<Gtk::Widget> DiroLiteBible::buildRow(const std::string& book) {
  const auto& canon = DiroBibleRepository::books();
  // The zero-based index plus one: the first book gives 0 + 1 = 1, and index 39 gives 40, the
  // first New Testament place. A name not in the canon would give the size of the canon plus one,
  // so callers must pass a listed name.
  const int position = static_cast<int>(std::find(canon.begin(), canon.end(), book) - canon.begin()) + 1;
  const bool newTestament = position > kOldTestamentBooks;
  const pages::LiteBibleColors colors = pages::liteBibleColors(*this);
  // The width is read once, while the row is being built. A later resize does not restyle a row
  // that already exists.
  const bool tablet = colors.palette && get_width() >= 760;

  auto tile = std::make_unique<Gtk::Button>();
  tile->get_style_context()->add_class("diro-card");
  tile->get_style_context()->add_class("diro-list-tile");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  row->set_border_width(tablet ? 10 : 4);

  // The badge: the book's place in the canon, also when the list is filtered.
  ui::Argb ground;
  ui::Argb ink;
  // With a palette, both testaments share the community colours. Without one, the badge colour
  // tells them apart: translucent gold for the New Testament, solid violet for the Old.
  if (colors.palette) {
    ground = dashboard::diroCommunitySoftAccent(*this, colors.softAccent);
    ink = dashboard::diroCommunityAction(*this, colors.accent);
  } else if (newTestament) {
    ground = ui::withOpacity(0xFFD8B560, 0.22);
    ink = colors.accent;
  } else {
    ground = 0xFF5B3FA0;  // violet; the white number must stay readable on it
    ink = ui::kWhite;
  }
  auto* badge = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = ground, .borderRadius = 20});
  badge->set_size_request(40, 40);
  badge->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& number = pages::liteLabel(std::to_string(position), "diro-label-large", 1);
  number.set_xalign(0.5);
  ui::setKey(number, "bible-book-badge-" + book);
  ui::setOwnLook(number, "color: " + ui::cssColor(ink) + "; font-weight: 700;");
  badge->add(number);
  row->pack_start(*badge, Gtk::PACK_SHRINK);

  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& title = pages::liteLabel(book, "diro-title-medium", 1);
  ui::setKey(title, "bible-book-title-" + book);
  if (tablet) ui::setOwnLook(title, "font-family: 'Libre Caslon Display', serif; font-size: 24px;");
  text->pack_start(title, Gtk::PACK_SHRINK);
  text->pack_start(pages::liteLabel(newTestament ? "New Testament" : "Old Testament", "diro-body-medium", 1),
                   Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  tile->add(*row);
  // Read by the book's name, not by the number of its badge, which a reader meets first.
  tile->get_accessible()->set_name(book);
  tile->get_accessible()->set_description(newTestament ? "New Testament" : "Old Testament");
  // The name is captured by value, because the string passed in belongs to the model and filter()
  // may replace it while the button still exists.
  tile->signal_clicked().connect([this, book] {
    // The shelf does not wait for the load: the book screen shows its own preparation.
    pages::pushLitePage(*this, std::make_unique<DiroLiteBibleBook>(repository_, book, reveal_), "bible-book");
  });
  // Rows can be built after the constructor's show_all() has run, so each shows its own children.
  tile->show_all();
  return tile;
}

}  // namespace diro::bible
