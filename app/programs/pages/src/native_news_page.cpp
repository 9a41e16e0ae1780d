/*
 * Builds a Gtk::Stack of three views (feed, article, information) inside a program frame, and
 * moves between them through show(). The feed is described as keyed rows: a changed category, a
 * refresh or a change of view runs describe(), which makes the rows afresh from articles_,
 * category_ and status_ and hands them to the list. State is therefore set first and describe()
 * called after it. The information rows are set once, in the constructor.
 */
#include <diro/programs/pages/native_news_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <algorithm>

namespace diro::programs {
namespace {

constexpr const char* kNewsIcon = "x-office-document-symbolic";
constexpr const char* kInfoIcon = "dialog-information-symbolic";

// The index is not checked, so it must be 0, 1 or 2. The titles stand in the order feed, article,
// information, the same order as the widgets in show(), and both must match the numeric values of
// View.
const char* titleOf(int view) {
  static constexpr const char* kTitles[] = {"Orvonix Times", "Article Reader", "News Information"};
  return kTitles[view];
}

}  // namespace

DiroNativeNewsPage::DiroNativeNewsPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onBack_(std::move(onBack)) {
  auto views = std::make_unique<Gtk::Stack>();
  // A plain pointer is kept because the stack itself is moved into the frame below, while show()
  // still has to switch its child.
  views_ = views.get();
  feed_ = Gtk::make_managed<ProgramList>("news-feed-list");
  info_ = Gtk::make_managed<ProgramList>("news-info-list");
  article_ = &centredText("No Orvonix Times article is selected.", "news-article");
  views_->add(*feed_, "feed");
  views_->add(*article_, "article");
  views_->add(*info_, "info");
  // GtkStack takes only a visible widget as its visible child, so the three are shown before
  // show() picks one.
  views_->show_all();
  frame_ = std::make_unique<NativeProgramFrame>(
      NativeProgramFrameOptions{.programId = "news",
                                .title = titleOf(0),
                                .subtitle = "Firebase feed → article → information or public source",
                                .icon = kNewsIcon,
                                .onBack = [this] { back(); },
                                .onHome = std::move(onHome),
                                .lookChanged = [this](const ProgramLook& look) {
                                  // A new look changes no row's key or content, so both lists are
                                  // told to build all their rows again. The article is a plain
                                  // label outside the lists and is restyled by itself.
                                  feed_->rebuildAll();
                                  info_->rebuildAll();
                                  styleCentredText(*article_, look);
                                }},
      std::move(views));
  // The frame is packed without Gtk::manage: frame_ goes on owning it, and the box only displays
  // it.
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  frame_->show();

  // The row builders run later than this constructor, so they hold a pointer to the frame's look
  // and not a reference to a local. This also means the frame must exist before any rows are set.
  const ProgramLook* look = &frame_->look();
  info_->setRows(
      {{.key = "news-info-times",
        .build = [look] {
          return textSection(*look, {.title = "Orvonix Times", .key = "news-info-times"},
                             "The reader loads the orvonix_global_news collection in newest-first order, displays the "
                             "record supplied by Firebase, and keeps the original source visible when one is provided.");
        }},
       {.key = "news-info-refresh", .build = [look] {
          return textSection(*look, {.title = "Refresh boundary", .key = "news-info-refresh"},
                             "The ordinary refresh requests the latest verified feed. Global replacement of the news "
                             "collection remains a separate administrator operation and is not exposed in this reader.");
        }}});
  show(View::feed);
}

DiroNativeNewsPage::~DiroNativeNewsPage() = default;

// Gives kAllCategories first and then each article's category in order of first appearance,
// without repeats: articles in Sport, Art, Sport give all, Sport, Art. With no articles the list
// still has its first entry.
std::vector<std::string> DiroNativeNewsPage::categories() const {
  std::vector<std::string> offered{kAllCategories};
  for (const DiroNewsArticle& article : articles_) {
    if (std::find(offered.begin(), offered.end(), article.category) == offered.end()) offered.push_back(article.category);
  }
  return offered;
}

// view_ is set before anything else because back() decides by it. The feed's rows are described
// again even when another view is being shown, so the feed is up to date on return.
void DiroNativeNewsPage::show(View view) {
  view_ = view;
  frame_->setTitle(titleOf(static_cast<int>(view)));
  describe();
  Gtk::Widget* shown[] = {feed_, article_, info_};
  views_->set_visible_child(*shown[static_cast<int>(view)]);
}

void DiroNativeNewsPage::describe() { feed_->setRows(feedRows()); }

std::vector<ui::DescribedRow> DiroNativeNewsPage::feedRows() {
  const ProgramLook* look = &frame_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "news-adapter-boundary", "Orvonix Times data boundary",
                                    "Only articles returned by the orvonix_global_news Firebase feed adapter are "
                                    "rendered. Consumer refresh and public source opening remain separate typed "
                                    "operations."));
  addStatusRow(rows, *look, status_, "news-status");
  const std::vector<std::string> offered = categories();
  // The content string stands for what the controls display: the chosen category, then every
  // offered one on its own line. Choosing Art where all, Sport and Art are offered changes the
  // first line, and a new category adds a line; either way the row counts as changed.
  std::string described = category_;
  for (const std::string& item : offered) described += "\n" + item;
  rows.push_back({.key = "news-controls", .content = described, .build = [this, look, offered] {
                    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
                    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
                    // The dropdown works with positions, so the category's name is turned into its
                    // index in offered, and onChanged turns an index back into a name using its
                    // own copy of the same list. Both must use one order.
                    const auto chosen = std::find(offered.begin(), offered.end(), category_);
                    row->pack_start(*Gtk::manage(programDropdown(*look, {.key = "news-category",
                                                                          .label = "Category",
                                                                          .items = offered,
                                                                          .active = static_cast<int>(chosen - offered.begin()),
                                                                          .onChanged = [this, offered](std::optional<int> index) {
                                                                            // No selection leaves the category as it was.
                                                                            if (!index) return;
                                                                            category_ = offered[static_cast<std::size_t>(*index)];
                                                                            describe();
                                                                          }})
                                                      .release()),
                                    Gtk::PACK_EXPAND_WIDGET);
                    auto refresh = outlinedIconButton({.key = "news-refresh",
                                                       .label = "Refresh Orvonix Times",
                                                       .icon = kProgramRefreshIcon,
                                                       .action = [this] { loadFeed(); }});
                    // Puts the button at the bottom of the row instead of stretching it to the
                    // height of the dropdown beside it.
                    refresh->set_valign(Gtk::ALIGN_END);
                    row->pack_start(*Gtk::manage(refresh.release()), Gtk::PACK_SHRINK);
                    column->pack_start(*row, Gtk::PACK_SHRINK);
                    column->pack_start(*Gtk::manage(secondaryButton(*look, {.key = "news-open-info",
                                                                            .label = "News Information",
                                                                            .icon = kInfoIcon,
                                                                            .action = [this] { show(View::info); }})
                                                        .release()),
                                       Gtk::PACK_SHRINK);
                    column->show_all();
                    return section(*look, {.title = "Feed controls", .key = "news-controls"}, std::move(column));
                  }});
  // any_of is false for an empty range, so the notice appears both when there are no articles and
  // when none belongs to the chosen category.
  const bool anyShown = std::any_of(articles_.begin(), articles_.end(), [this](const DiroNewsArticle& article) {
    return category_ == kAllCategories || article.category == category_;
  });
  if (!anyShown) {
    rows.push_back({.key = "news-empty-feed", .build = [look] {
                      return textSection(*look, {.title = "No articles", .key = "news-empty-feed"},
                                         "No verified Orvonix Times articles are currently loaded.");
                    }});
  }
  return rows;
}

void DiroNativeNewsPage::loadFeed() {
  // No request is made: the list is emptied and stays empty.
  articles_.clear();
  // Set before describe(), since feedRows() turns status_ into the status row.
  status_ = kNotConnected;
  describe();
}

// Back has two levels: from the article or the information it returns to the feed, and only from
// the feed does it call the handler that the page was given.
void DiroNativeNewsPage::back() {
  if (view_ == View::feed) {
    onBack_();
    return;
  }
  show(View::feed);
}

}  // namespace diro::programs
