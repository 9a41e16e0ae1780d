/*
 * Shows a news edition as a scrolling list of cards and opens single stories in a reader page. The
 * store holds the edition. When it announces a change, changed() merges the edition into shown_
 * and hands that order to stories_, from which the list builds its cards; showState() then brings
 * the button, the strip and the texts into line. The refresh button, the pull on the list and "Try
 * again" just start store_->refresh() and leave the drawing to that path. Opening a story looks it
 * up in the store's present edition, not in what the list shows.
 */
#include <diro/maps/pages/news_page.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/maps/news_book.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/university/pages/zuvo_book_reader.h>

#include <gtkmm/image.h>

#include <algorithm>
#include <random>
#include <set>

namespace diro::maps {

namespace {

constexpr const char* kTitle = "Orvonix Times";

// The label belongs to the container it is packed into, so the reference is good for as long as
// that container keeps it. xalign places the text block inside the label while justify lines up
// wrapped rows with one another, so centred text that wraps needs both.
Gtk::Label& label(const std::string& text, const char* styleClass, bool centred = false) {
  auto* made = Gtk::make_managed<Gtk::Label>(text);
  made->set_line_wrap(true);
  made->set_xalign(centred ? 0.5f : 0.0f);
  made->set_justify(centred ? Gtk::JUSTIFY_CENTER : Gtk::JUSTIFY_LEFT);
  made->get_style_context()->add_class(styleClass);
  return *made;
}

dashboard::DiroAppBar& appBar(Gtk::Widget& action) {
  return *Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
      .title = &label(kTitle, "diro-app-bar-title"),
      .actions = {&action}});
}

// The body on the dashboard backdrop as one card on a tablet, bare on a phone.
dashboard::DiroDashModuleFrame& bodyFrame(std::unique_ptr<Gtk::Widget> body, double maxWidth) {
  // The two pages differ in the width they pass: 1200 for the list, 1040 for the reader.
  dashboard::DiroDashModuleFrame::Options options;
  options.maxWidth = maxWidth;
  options.insets = {24, 24, 24, 24};
  options.valign = Gtk::ALIGN_FILL;
  auto* frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(body), options);
  frame->set_vexpand(true);
  return *frame;
}

// Gives two rows: the credit, then the mode label with a bullet and the date. Without publishedAt
// the second row ends after the mode label, so no bullet is left hanging.
std::string metaLine(const DiroNewsArticle& article) {
  std::string meta = article.credit() + "\n" + article.modeLabel();
  if (article.publishedAt) meta += " \u2022 " + newsDate(*article.publishedAt);
  return meta;
}

}  // namespace

// The order of steps matters. buildHeader() runs while the list is being made and sets freshness_
// and emptyState_, which showState() dereferences, so changed() must not be called before that.
// The listener is added before load() starts so that what loading brings reaches the page, and the
// direct call to changed() settles the widgets without waiting for it.
DiroNewsPage::DiroNewsPage(OpenLink openLink, DiroNewsStoreDependencies storeDependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      openLink_(std::move(openLink)),
      store_(std::make_unique<DiroNewsStore>(std::move(storeDependencies))),
      stories_([](const DiroNewsArticle& article) { return "news-story-" + article.id; }) {
  get_style_context()->add_class("diro-scaffold");
  refreshButton_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh news", "news-refresh");
  refreshButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(
      *refreshButton_, [this] { lifetime_.spawn(store_->refresh(), "Refreshing the news"); }));
  pack_start(appBar(*refreshButton_), Gtk::PACK_SHRINK);

  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  refreshStrip_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  refreshStrip_->set_size_request(-1, 42);
  ui::setKey(*refreshStrip_, "news-refreshing");
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 32, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560,
      .label = "Refreshing news"});
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  refreshStrip_->pack_start(*loader, Gtk::PACK_EXPAND_WIDGET);
  // GTK's show_all passes over a widget with this flag, along with its children. The strip thus
  // stays hidden through the show_all calls below until showState() shows it, and the loader
  // inside has to be shown by hand.
  refreshStrip_->set_no_show_all(true);
  loader->show();
  body->pack_start(*refreshStrip_, Gtk::PACK_SHRINK);

  // Pulling the list past its top refreshes, with the list's spinner until it is done.
  list_ = Gtk::make_managed<ui::ListView>(
      stories_, [this](int index) { return buildCard(stories_.at(index)); },
      ui::ListViewOptions{.header = buildHeader(),
                          .rowSpacing = 12,
                          .padding = {16, 8, 16, 24},
                          .onRefresh = [this] { return store_->refresh(); },
                          .refreshIndicatorKey = "news-pull-indicator"});
  ui::ListView* list = list_;
  ui::setKey(*list, "news-list");
  list->set_vexpand(true);
  body->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  body->show_all();
  pack_start(bodyFrame(std::move(body), 1200), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();

  storeListener_ = store_->addListener([this] { changed(); });
  changed();
  lifetime_.spawn(store_->load(), "Loading the news");
}

// The spawned loads and refreshes use the store, so their lifetime is ended before the store is
// disposed of. The listener captures this page and is taken off before dispose(), so that nothing
// announced there can call changed() on a page being torn down.
DiroNewsPage::~DiroNewsPage() {
  lifetime_.end();
  store_->removeListener(storeListener_);
  store_->dispose();
}

// Besides making the list's header, this sets freshness_ and emptyState_, which showState() writes
// to later. The list owns the widgets; the page just keeps plain pointers to them.
std::unique_ptr<Gtk::Widget> DiroNewsPage::buildHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  header->pack_start(label("Positive Zozaziian news", "diro-headline-large"), Gtk::PACK_SHRINK);
  header->pack_start(label("Faith, service, worship, and communities doing good.", "diro-body-large"),
                     Gtk::PACK_SHRINK);
  freshness_ = &label("", "diro-body-medium");
  ui::setKey(*freshness_, "news-freshness");
  header->pack_start(*freshness_, Gtk::PACK_SHRINK);

  emptyState_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  ui::setKey(*emptyState_, "news-empty");
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("x-office-document-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(56);
  emptyState_->pack_start(*icon, Gtk::PACK_SHRINK);
  emptyState_->pack_start(label("No edition available yet", "diro-title-large", true), Gtk::PACK_SHRINK);
  emptyState_->pack_start(
      label("Suitable stories will appear here after the next successful collection.", "diro-body-large", true),
      Gtk::PACK_SHRINK);
  auto* again = Gtk::make_managed<Gtk::Button>("Try again");
  again->get_style_context()->add_class("diro-filled");
  again->set_halign(Gtk::ALIGN_CENTER);
  ui::setKey(*again, "news-try-again");
  again->signal_clicked().connect(sound::DiroOsSoundControls::press(
      *again, [this] { lifetime_.spawn(store_->refresh(), "Refreshing the news"); }));
  emptyState_->pack_start(*again, Gtk::PACK_SHRINK);
  emptyState_->set_margin_top(24);
  // The children are shown before the flag is set, because show_all would do nothing on a widget
  // that already carries it. The flag then keeps later show_all calls from bringing the box back
  // after showState() has hidden it.
  emptyState_->show_all();
  emptyState_->set_no_show_all(true);
  header->pack_start(*emptyState_, Gtk::PACK_SHRINK);
  header->show_all();
  return header;
}

std::unique_ptr<Gtk::Widget> DiroNewsPage::buildCard(const DiroNewsArticle& article) {
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  card->get_style_context()->add_class("diro-card");
  auto* open = Gtk::make_managed<Gtk::Button>();
  open->get_style_context()->add_class("diro-list-tile");
  ui::setKey(*open, "news-open-" + article.id);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  text->pack_start(label(article.headline, "diro-title-large"), Gtk::PACK_SHRINK);
  text->pack_start(label(metaLine(article), "diro-body-medium"), Gtk::PACK_SHRINK);
  open->add(*text);
  // The click handler keeps a copy of the id, not the article reference, because stories_ can be
  // reassigned between drawing the card and the click.
  const std::string id = article.id;
  open->signal_clicked().connect(sound::DiroOsSoundControls::press(*open, [this, id] { read(id); }));
  card->pack_start(*open, Gtk::PACK_SHRINK);

  auto* original = Gtk::make_managed<Gtk::Button>();
  auto* originalContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  originalContent->pack_start(*Gtk::make_managed<Gtk::Image>("window-new-symbolic", Gtk::ICON_SIZE_BUTTON),
                              Gtk::PACK_SHRINK);
  originalContent->pack_start(*Gtk::make_managed<Gtk::Label>("Original article"), Gtk::PACK_SHRINK);
  original->add(*originalContent);
  original->get_style_context()->add_class("diro-text");
  original->set_halign(Gtk::ALIGN_END);
  ui::setKey(*original, "news-original-" + article.id);
  const std::string link = article.sourceUrl;
  original->signal_clicked().connect(sound::DiroOsSoundControls::press(*original, [this, link] {
    // Calling an empty std::function throws, so without a link opener the button does nothing.
    if (openLink_) openLink_(link);
  }));
  card->pack_start(*original, Gtk::PACK_SHRINK);
  card->show_all();
  return card;
}

// Decides the order in which stories stand. A new edition is shuffled once, while further changes
// within the same edition leave the stories where the reader saw them. With C, A, B on screen and
// an edition of A, C, D, the result is C, A, D: B is dropped, C and A hold their places and D goes
// to the end.
void DiroNewsPage::changed() {
  const std::optional<DiroNewsEdition> edition = store_->edition();
  const std::optional<std::string> editionId =
      edition ? std::optional<std::string>(edition->editionId) : std::nullopt;
  const std::vector<DiroNewsArticle> stories = edition ? edition->articles : std::vector<DiroNewsArticle>{};
  // Two missing editions compare equal and so merge an empty list into an empty one. Going from no
  // edition to a first one, or from an edition to none, counts as a change of edition.
  if (!firstChange_ && editionId == shownEditionId_) {
    // The same edition: keep the reader's order, drop what expired, add what is new.
    std::vector<DiroNewsArticle> kept;
    std::set<std::string> placed;
    for (const DiroNewsArticle& shown : shown_) {
      auto found = std::find_if(stories.begin(), stories.end(),
                                [&](const DiroNewsArticle& story) { return story.id == shown.id; });
      if (found == stories.end()) continue;
      // The edition's copy is taken, not the one on screen, so changed text or dates under the
      // same id are picked up.
      kept.push_back(*found);
      placed.insert(found->id);
    }
    for (const DiroNewsArticle& story : stories) {
      if (!placed.contains(story.id)) kept.push_back(story);
    }
    shown_ = std::move(kept);
  } else {
    firstChange_ = false;
    shownEditionId_ = editionId;
    shown_ = stories;
    std::shuffle(shown_.begin(), shown_.end(), std::mt19937(std::random_device{}()));
  }
  stories_.assign(shown_);
  showState();
}

// Reads the store and shown_, so changed() calls it after shown_ has been replaced. The empty
// state waits for a refresh to end, which keeps it from standing under the refreshing strip.
void DiroNewsPage::showState() {
  refreshButton_->set_sensitive(!store_->refreshing());
  refreshStrip_->set_visible(store_->refreshing());
  freshness_->set_text(store_->status().value_or("Loading the latest edition\u2026"));
  emptyState_->set_visible(!store_->refreshing() && shown_.empty());
}

// Passes the reading page its own copy of the article. When the id is no longer in the edition,
// changed() rebuilds the list from the store and no page is opened.
void DiroNewsPage::read(const std::string& id) {
  const std::optional<DiroNewsEdition> edition = store_->edition();
  if (edition) {
    for (const DiroNewsArticle& article : edition->articles) {
      if (article.id != id) continue;
      ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(
          std::make_unique<DiroNewsReadingPage>(article, openLink_), ui::RouteSettings{"news-reading"}));
      return;
    }
  }
  // Its 72 hours ran out since the list was drawn: it leaves the list.
  changed();
}

// The page keeps the article by value, so it can still be read, and its link opened, after the
// store has moved on to another edition.
DiroNewsReadingPage::DiroNewsReadingPage(DiroNewsArticle article, DiroNewsPage::OpenLink openLink)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), article_(std::move(article)), openLink_(std::move(openLink)) {
  get_style_context()->add_class("diro-scaffold");
  Gtk::Button& original = dashboard::diroIconButton("window-new-symbolic", "Read original article", "news-read-original");
  original.signal_clicked().connect(sound::DiroOsSoundControls::press(original, [this] {
    if (openLink_) openLink_(article_.sourceUrl);
  }));
  pack_start(appBar(original), Gtk::PACK_SHRINK);
  // Finishing goes back one page. The navigator is looked up at that moment, and a page that
  // stands under none simply stays.
  auto reader = std::make_unique<university::ZuvoBookReader>(toBook(article_), [this] {
    if (auto* navigator = ui::Navigator::maybeOf(*this)) navigator->maybePop();
  }, "Finish article");
  ui::setKey(*reader, "summary");
  reader->set_vexpand(true);
  pack_start(bodyFrame(std::move(reader), 1040), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

}  // namespace diro::maps
