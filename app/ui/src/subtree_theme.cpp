#include <diro/ui/subtree_theme.h>

#include <diro/ui/theme_css.h>

#include "kept_shadow_detail.h"
#include "screen_sheet.h"

#include <gtkmm/stylecontext.h>

#include <algorithm>

namespace diro::ui {
namespace {

// Stands for a sheet's style class in its text, so that two subtrees' sheets compare equal
// when only their classes would differ.
constexpr std::string_view kScopeMark = ".diro-theme-scope";

std::string nextClass() {
  static unsigned counter = 0;
  return "diro-theme-" + std::to_string(++counter);
}

std::string scopedTo(const std::string& text, const std::string& selector) {
  std::string css;
  css.reserve(text.size() + text.size() / 8);
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(kScopeMark, from)) != std::string::npos; from = at + kScopeMark.size()) {
    css.append(text, from, at - from);
    css += selector;
  }
  css.append(text, from, std::string::npos);
  return css;
}

bool isAbove(const Gtk::Widget& above, const Gtk::Widget& below) {
  return gtk_widget_is_ancestor(const_cast<GtkWidget*>(below.gobj()), const_cast<GtkWidget*>(above.gobj()));
}

}  // namespace

SubtreeSheets::SubtreeSheets(platform::Clock& clock, std::chrono::milliseconds keep) : clock_(clock), keep_(keep) {}

SubtreeSheets::~SubtreeSheets() {
  while (!sheets_.empty()) remove(sheets_.back().get());
}

SubtreeSheets& SubtreeSheets::shared() {
  // Never destroyed: at exit the screen may be gone before a static would let its sheets go.
  static auto* sheets = new SubtreeSheets(platform::systemClock(), std::chrono::minutes(1));
  return *sheets;
}

SubtreeSheets::Sheet& SubtreeSheets::add(const std::string& text) {
  // The new sheet restyles the screen: those past their while leave in the same restyle.
  std::erase_if(sheets_, [](const std::unique_ptr<Sheet>& kept) { return kept->expired; });
  auto sheet = std::make_unique<Sheet>();
  sheet->text = text;
  sheet->cssClass = nextClass();
  sheet->screen = std::make_unique<detail::ScreenSheet>(scopedTo(text, "." + sheet->cssClass));
  sheets_.push_back(std::move(sheet));
  return *sheets_.back();
}

void SubtreeSheets::remove(Sheet* sheet) {
  // Its ScreenSheet takes it off the screen.
  std::erase_if(sheets_, [sheet](const std::unique_ptr<Sheet>& kept) { return kept.get() == sheet; });
}

void SubtreeSheets::placeOne(SubtreeTheme& subtree) {
  // Its sheet must come after those of the themed subtrees around it (one of the same text
  // sets the same rules, so it may come anywhere) and after the screen's theme.
  std::uint64_t after = detail::latestScreenThemeSheet();
  for (SubtreeTheme* other : themed_) {
    if (other != &subtree && other->sheet_->text != subtree.sheetText_ && isAbove(*other, subtree)) {
      after = std::max(after, other->sheet_->screen->order());
    }
  }
  Sheet* current = subtree.sheet_;
  if (current && current->text == subtree.sheetText_ && current->screen->order() > after) return;
  Sheet* chosen = nullptr;
  for (const auto& sheet : sheets_) {
    if (sheet->screen->order() > after && sheet->text == subtree.sheetText_ && (!chosen || sheet->screen->order() > chosen->screen->order())) {
      chosen = sheet.get();
    }
  }
  if (!chosen) chosen = &add(subtree.sheetText_);
  ++chosen->users;
  chosen->expiry.cancel();
  chosen->expired = false;
  auto context = subtree.get_style_context();
  context->add_class(chosen->cssClass);
  // The kept boxes below are drawn from the subtree's rules without being restyled by them.
  detail::keptLooksChanged();
  subtree.sheet_ = chosen;
  if (current) {
    context->remove_class(current->cssClass);
    if (--current->users == 0) current->expiry = clock_.startTimer(keep_, [current] { current->expired = true; });
  } else {
    themed_.push_back(&subtree);
  }
}

void SubtreeSheets::place(SubtreeTheme& subtree) {
  placeOne(subtree);
  // The themed subtrees below it, outermost first, since each one's place depends on those
  // above it.
  std::vector<std::pair<int, SubtreeTheme*>> below;
  for (SubtreeTheme* other : themed_) {
    if (other == &subtree || !isAbove(subtree, *other)) continue;
    const auto depth = std::count_if(themed_.begin(), themed_.end(),
                                     [other](SubtreeTheme* above) { return above != other && isAbove(*above, *other); });
    below.emplace_back(static_cast<int>(depth), other);
  }
  std::stable_sort(below.begin(), below.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [depth, other] : below) placeOne(*other);
}

void SubtreeSheets::release(SubtreeTheme& subtree) {
  Sheet* sheet = subtree.sheet_;
  // A managed subtree is destroyed after its GTK object: then only the sheet's use ends.
  if (subtree.gobj()) {
    subtree.get_style_context()->remove_class(sheet->cssClass);
    detail::keptLooksChanged();
  }
  subtree.sheet_ = nullptr;
  std::erase(themed_, &subtree);
  if (--sheet->users == 0) sheet->expiry = clock_.startTimer(keep_, [sheet] { sheet->expired = true; });
}

SubtreeTheme::SubtreeTheme() : SubtreeTheme(SubtreeSheets::shared()) {}

SubtreeTheme::SubtreeTheme(SubtreeSheets& sheets) : sheets_(sheets) { set_visible_window(false); }

SubtreeTheme::~SubtreeTheme() {
  scope_.detach();
  if (sheet_) sheets_.release(*this);
}

const std::string& SubtreeTheme::cssClass() const {
  static const std::string none;
  return sheet_ ? sheet_->cssClass : none;
}

void SubtreeTheme::setTheme(std::shared_ptr<const ThemeData> theme) {
  if (!theme) {
    clearTheme();
    return;
  }
  if (theme == theme_) return;
  theme_ = std::move(theme);
  if (!host_) {
    host_ = std::make_unique<ThemeHost>(platform::systemClock(), ThemeHost::WithoutSheet{});
    scope_ = host_->attachTo(*this);
  }
  std::string text = themeCss(*theme_, std::string(kScopeMark));
  if (!sheet_ || text != sheetText_) {
    sheetText_ = std::move(text);
    sheets_.place(*this);
  }
  host_->setTheme(theme_);
}

void SubtreeTheme::clearTheme() {
  if (!host_) return;
  theme_.reset();
  scope_.detach();
  host_.reset();
  if (sheet_) sheets_.release(*this);
  sheetText_.clear();
}

void SubtreeTheme::on_hierarchy_changed(Gtk::Widget* previousToplevel) {
  Gtk::EventBox::on_hierarchy_changed(previousToplevel);
  // Placed in (or out of) another themed subtree: its sheet may now have to come later.
  if (sheet_) sheets_.placeOne(*this);
}

}  // namespace diro::ui
