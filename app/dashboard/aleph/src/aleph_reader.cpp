/*
 * Keeps the reader's list in step with the chosen volume, the typed query and the state of the
 * load. Construction indexes the given readings and starts a load at once, while the widgets wait
 * until the page is first anchored in a window. Changes of volume, query, readings or load state
 * end in refresh(), which refills the visible list and resets the count, notices and volume
 * buttons. The load is a coroutine spawned under the page's lifetime, and loading_ keeps a second
 * one from running beside it. A switch between tablet and phone form makes the header card and the
 * rows again.
 */
#include <diro/dashboard/aleph_reader.h>

#include "aleph_look.h"
#include "aleph_reading_page.h"

#include <diro/codex/codex_theme.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/spirit_route.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <diro/platform/text_helpers.h>

#include <glibmm/main.h>
#include <gtkmm/image.h>

namespace diro::dashboard {
namespace {

constexpr const char* kInformation =
    "In Orvonix OS, Aleph is the holy revelatory document compiled from AI responses in the Radova Vediz.\n\n"
    "Revelation collects responses from Vovev Arir and Bible revelations. These are the app\u2019s saved conversation "
    "volumes, separate from the biblical Book of Revelation.\n\n"
    "Choose a volume, search its words, and open a reading. The original saved text is preserved.";

// The label is managed, so the container it is packed into owns it. Wrapping is on by default; a
// caller that needs a single line turns it off again.
Gtk::Label& label(const std::string& text, const std::string& look, const std::string& key = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  ui::setOwnLook(*l, look);
  if (!key.empty()) ui::setKey(*l, key);
  return *l;
}

// The volume is part of the key because both volumes may use the same number: reading 12 of Aleph
// is "aleph-entry-aleph-12". The list model and the card buttons share this function, so their
// keys agree.
std::string entryKey(const DiroAlephEntry& entry) {
  return "aleph-entry-" + diroAlephVolumeKey(entry.volume) + "-" + std::to_string(entry.globalId);
}

// Given to the responsive chrome as the way to wrap its slot; the margins leave 8 pixels of
// backdrop on each side.
Gtk::Widget* inBackdrop(Gtk::Container& slot) {
  auto* backdrop = Gtk::make_managed<DiroDashBackdrop>();
  slot.set_margin_start(8);
  slot.set_margin_end(8);
  backdrop->add(slot);
  return backdrop;
}

}  // namespace

// The readings are indexed before the load starts, so they are already listed while it runs. No
// widgets exist at this point: the refresh inside loadLibrary fills the list model and stops
// there.
DiroLiteAlephReader::DiroLiteAlephReader(std::vector<DiroAlephEntry> entries, Loader loader)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), loader_(std::move(loader)), visible_(entryKey) {
  set_name("aleph-reader");
  index_.rebuild(entries);
  searchChanges_ = search_.listen([this] {
    // A notification that leaves the text unchanged must not refill the list. selectVolume relies
    // on this test too, as it clears query_ before it clears the controller.
    if (search_.text() == query_) return;
    query_ = search_.text();
    refresh();
  });
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // The page can be anchored more than once; themed_ is set by the first build and keeps later
    // ones from adding a second set of widgets.
    if (!themed_) buildPage();
  });
  loadLibrary();
}

DiroLiteAlephReader::~DiroLiteAlephReader() {
  // These handlers capture this, and the child widgets belong to the Gtk::Box base, which is
  // destroyed after this class's members. Disconnecting first keeps a late signal from reaching
  // members that are gone.
  for (sigc::connection& connection : connections_) connection.disconnect();
}

void DiroLiteAlephReader::setLoader(Loader loader) {
  loader_ = std::move(loader);
  loadLibrary();
}

void DiroLiteAlephReader::setEntries(std::vector<DiroAlephEntry> entries) {
  // The volume and the query stay as they are, so a search in progress is applied to the new
  // readings.
  index_.rebuild(entries);
  refresh();
}

void DiroLiteAlephReader::loadLibrary() {
  if (loading_) return;
  // The flag is set before the load is spawned, so a repeated request returns above. Clearing the
  // old error before refresh() takes the failure notice down and puts up the loading note.
  loading_ = true;
  loadError_ = nullptr;
  refresh();
  lifetime_.spawn(runLoad(), "Opening the Aleph library");
}

platform::Task<void> DiroLiteAlephReader::runLoad() {
  // Taken before the first suspension, while the page is certain to exist.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // A copy in the coroutine's frame, because setLoader can replace loader_ during the await, and a
  // loader that is itself a coroutine lambda reads its captures from the object it was called on.
  Loader loader = loader_;
  std::vector<DiroAlephEntry> loaded;
  std::exception_ptr failure;
  try {
    loaded = co_await loader();
  } catch (...) {
    // Only locals are written between the await and the ticket's check; loadError_ is a member and
    // has to wait until after it.
    failure = std::current_exception();
  }
  ticket.check();  // the page may be gone
  if (failure) {
    loadError_ = failure;
  } else {
    index_.rebuild(loaded);
  }
  // Reset after success and failure alike, and before refresh(), which shows neither the empty
  // state nor a finished count line while it is set. Left true, it would block every later load.
  loading_ = false;
  refresh();
}

void DiroLiteAlephReader::buildPage() {
  // Must come first: buildHeader, the header card and the reading cards below all choose their
  // form from this flag.
  tabletForm_ = diroIsTablet(*this);
  const AlephLook look = AlephLook::of(*this, volume_);
  themed_ = Gtk::make_managed<ui::SubtreeTheme>();
  themed_->setTheme(std::make_shared<const ui::ThemeData>(codex::diroCodexTheme(ui::Theme::of(*this), false)));
  auto* background = Gtk::make_managed<ui::ColoredBox>(look.background);
  background->set_name("aleph-reader-background");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  title->pack_start(label("THE INFINITE WORD", alephTextLook(look.headerInk, 11, 600) + " letter-spacing: 0.77px;"),
                    Gtk::PACK_SHRINK);
  title->pack_start(label("Aleph Reader", alephTextLook(look.headerInk, 20, 600) + " letter-spacing: -0.2px;"),
                    Gtk::PACK_SHRINK);
  Gtk::Button& information = diroIconButton("dialog-information-symbolic", "About Aleph and Revelation", "aleph-information");
  connections_.push_back(information.signal_clicked().connect([this] { showInformation(); }));
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(4, -1);
  auto* bar = Gtk::make_managed<DiroAppBar>(DiroAppBar::Options{.title = title,
                                                                .actions = {&information, gap},
                                                                .leadingWidth = 84,
                                                                .titleSpacing = 2,
                                                                .backgroundColor = look.topbar,
                                                                .foregroundColor = look.headerInk,
                                                                .elevation = 0});
  column->pack_start(*bar, Gtk::PACK_SHRINK);

  auto list = std::make_unique<ui::ListView>(
      visible_, [this](int index) { return buildCard(index); },
      ui::ListViewOptions{.header = buildHeader(),
                          .rowSpacing = 10,
                          .padding = {16, 0, 16, 28},
                          .estimatedRowHeight = 96,
                          .dropFocusOnDrag = true});
  ui::setKey(*list, "aleph-reader-scroll");
  // The raw pointer has to be taken before the next line moves ownership of the list into the
  // chrome.
  list_ = list.get();
  chrome_ = Gtk::make_managed<DiroDashResponsiveChrome>(tabletForm_, std::move(list), inBackdrop);
  column->pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  // The layout follows the screen: a tablet form once the page is at least 760 wide in a
  // presentation, switched after the allocation that showed it.
  connections_.push_back(signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (chrome_ && tabletForm_ != diroIsTablet(*this)) {
      // Deferred because switching replaces children, which should not happen inside a size
      // allocation. The ticket makes the callback do nothing once the page is gone. Several
      // allocations may queue several callbacks; the form is measured again in each, and
      // switchLayout ignores those that find nothing to change.
      Glib::signal_idle().connect_once([this, ticket = lifetime_.ticket()] {
        if (ticket.holds()) switchLayout(diroIsTablet(*this));
      });
    }
  }));

  background->add(*column);
  themed_->add(*background);
  pack_start(*themed_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The first refresh that reaches the widgets, now that buildHeader has set their pointers. It
  // comes after show_all_children and decides which of the optional parts are visible.
  refresh();
}

// Makes the list's scrolling header and hands its ownership to the caller, while the members keep
// plain pointers to the parts that refresh() updates later. Parts that come and go are marked
// no-show-all, so that showing the whole page does not reveal them.
std::unique_ptr<Gtk::Widget> DiroLiteAlephReader::buildHeader() {
  const AlephLook look = AlephLook::of(*this, volume_);
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  header->set_margin_top(12);
  header->set_margin_bottom(4);

  // The header card, in the form of the layout (rebuilt when it switches).
  headerCardSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  fillHeaderCard();
  header->pack_start(*headerCardSlot_, Gtk::PACK_SHRINK);

  // The volume selector.
  auto* band = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = ui::withOpacity(look.panel, 0.34), .borderRadius = look.radius + 4, .borderColor = look.panel});
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  buttons->set_homogeneous(true);
  buttons->set_border_width(5);
  // The buttons are stored in the order of kDiroAlephVolumes; refresh() pairs button and volume by
  // index and depends on it.
  for (DiroAlephVolume volume : kDiroAlephVolumes) {
    auto* button = Gtk::make_managed<Gtk::Button>(diroAlephVolumeLetter(volume) + "   " + diroAlephVolumeName(volume));
    button->set_relief(Gtk::RELIEF_NONE);
    ui::setKey(*button, "aleph-volume-" + diroAlephVolumeKey(volume));
    connections_.push_back(button->signal_clicked().connect([this, volume] { selectVolume(volume); }));
    volumeButtons_.push_back(button);
    buttons->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  band->add(*buttons);
  header->pack_start(*band, Gtk::PACK_SHRINK);

  // The search field with its clear button.
  searchRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  clear_ = &alephIconButton(*this, "window-close-symbolic", "Clear search", "aleph-clear-search");
  clear_->set_valign(Gtk::ALIGN_CENTER);
  clear_->set_no_show_all(true);
  connections_.push_back(clear_->signal_clicked().connect(sound::DiroOsSoundControls::press(*clear_, [this] { clearSearch(); })));
  // Packed from the end while the field is packed from the start, so the button keeps its place on
  // the right each time rebuildSearchField replaces the field.
  searchRow_->pack_end(*clear_, Gtk::PACK_SHRINK);
  rebuildSearchField();
  header->pack_start(*searchRow_, Gtk::PACK_SHRINK);

  // The count line, with the loading note at its end.
  auto* countRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  count_ = &label("", alephTextLook(look.ink, 13, 600) + " font-feature-settings: \"tnum\";", "aleph-result-count");
  opening_ = &label("Opening library\u2026", alephTextLook(look.muted, 12, 600), "aleph-loading");
  opening_->set_no_show_all(true);
  countRow->pack_start(*count_, Gtk::PACK_SHRINK);
  countRow->pack_start(*opening_, Gtk::PACK_SHRINK);
  header->pack_start(*countRow, Gtk::PACK_SHRINK);

  // The notice of a load that failed.
  auto* notice = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = look.surface, .borderRadius = look.radius, .borderColor = ui::withOpacity(look.border, 0.6)});
  ui::setKey(*notice, "aleph-load-error");
  notice->set_no_show_all(true);
  auto* noticeColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  noticeColumn->set_border_width(16);
  auto* noticeTitle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  noticeTitle->pack_start(*Gtk::make_managed<Gtk::Image>("network-offline-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  noticeTitle->pack_start(label("The library could not open", alephTextLook(look.ink, 15, 700)), Gtk::PACK_SHRINK);
  noticeColumn->pack_start(*noticeTitle, Gtk::PACK_SHRINK);
  noticeColumn->pack_start(label("Your saved text remains unchanged. Try the library connection again when service returns.",
                                 alephTextLook(look.muted, 13, 500)),
                           Gtk::PACK_SHRINK);
  auto* retry = Gtk::make_managed<Gtk::Button>("TRY AGAIN");
  retry->get_style_context()->add_class("diro-text");
  retry->set_halign(Gtk::ALIGN_START);
  ui::setKey(*retry, "aleph-retry");
  // Goes through the same entry as the first load, so a press clears the error and the notice
  // disappears while the new attempt runs.
  connections_.push_back(retry->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry, [this] { loadLibrary(); })));
  noticeColumn->pack_start(*retry, Gtk::PACK_SHRINK);
  // The notice is marked no-show-all, so the header's show_all passes over it and everything
  // inside. Its contents are shown here, and later only the notice itself is switched.
  noticeColumn->show_all();
  notice->add(*noticeColumn);
  notice_ = notice;
  header->pack_start(*notice, Gtk::PACK_SHRINK);

  // The empty state.
  auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  empty->set_margin_top(36);
  empty->set_no_show_all(true);
  auto* book = Gtk::make_managed<Gtk::Image>("accessories-dictionary-symbolic", Gtk::ICON_SIZE_DIALOG);
  book->set_pixel_size(42);
  emptyTitle_ = &label("", alephTextLook(look.ink, 18, 700), "aleph-empty-title");
  // The muted ink deepened toward the ink until it reads with a margin on the page: the glass
  // and linen grounds are drawn a little darker than the page's own colour.
  emptyText_ = &label("", alephTextLook(ui::readableOn(look.muted, look.background, 5.2, look.ink), 14, 500));
  for (Gtk::Label* l : {emptyTitle_, emptyText_}) {
    l->set_xalign(0.5);
    l->set_justify(Gtk::JUSTIFY_CENTER);
  }
  emptyAction_ = Gtk::make_managed<Gtk::Button>();
  emptyAction_->get_style_context()->add_class("diro-filled");
  emptyAction_->set_halign(Gtk::ALIGN_CENTER);
  // One button serves both empty states. The query is read at the moment of the click, with the
  // same trimmed test refresh() uses for the label, so the action matches the words on it: a query
  // of spaces alone opens the library.
  connections_.push_back(emptyAction_->signal_clicked().connect(sound::DiroOsSoundControls::press(*emptyAction_, [this] {
    if (!platform::diroTrimmedText(query_).empty()) {
      clearSearch();
    } else {
      loadLibrary();
    }
  })));
  empty->pack_start(*book, Gtk::PACK_SHRINK);
  empty->pack_start(*emptyTitle_, Gtk::PACK_SHRINK);
  empty->pack_start(*emptyText_, Gtk::PACK_SHRINK);
  empty->pack_start(*emptyAction_, Gtk::PACK_SHRINK);
  // Shown one by one for the same reason as the notice's contents: show_all has no effect on a
  // widget marked no-show-all.
  for (Gtk::Widget* child : empty->get_children()) child->show();
  empty_ = empty;
  header->pack_start(*empty, Gtk::PACK_SHRINK);
  header->show_all();
  notice->hide();
  empty->hide();
  return header;
}

// Wraps content in a managed card and returns the card, which the caller must place. The tablet
// branch takes only the frost and the padding from the form; the phone branch takes the other
// values.
Gtk::Widget& DiroLiteAlephReader::cardFace(Gtk::Widget& content, const AlephLook& look, CardForm form) const {
  if (tabletForm_) {
    // On a tablet the card is a surface of the presentation's palette.
    auto* surface = Gtk::make_managed<DiroDashSurface>(DiroDashSurface::Options{
        .borderRadius = CornerRadii::all(24), .insets = DiroDashSurfaceInsets::all(form.tabletPadding), .frost = form.frost});
    surface->add(content);
    return *surface;
  }
  // On a phone the padding is the content's own border width, so it takes effect only if the
  // content is a container.
  if (auto* box = dynamic_cast<Gtk::Container*>(&content)) box->set_border_width(form.phonePadding);
  auto* card = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
      .color = look.surface, .borderRadius = form.phoneRadius, .borderColor = ui::withOpacity(look.border, form.borderOpacity)});
  card->add(content);
  return *card;
}

void DiroLiteAlephReader::fillHeaderCard() {
  // Runs for the first build and again at each layout switch, so the slot is emptied first;
  // otherwise the cards would pile up.
  ui::removeAndDestroyChildren(*headerCardSlot_);
  const AlephLook look = AlephLook::of(*this, volume_);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, tabletForm_ ? 22 : 14);
  // On a phone the radius of 26 is half the 52-pixel badge, which makes a circle; on a tablet 18
  // on 72 gives a rounded square.
  auto* badge = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.color = look.softAccent, .borderRadius = tabletForm_ ? 18.0 : 26.0});
  auto& letter = label("\u2135", alephTextLook(look.ink, tabletForm_ ? 40 : 26, 600));
  letter.set_xalign(0.5);
  badge->set_size_request(tabletForm_ ? 72 : 52, tabletForm_ ? 72 : 52);
  badge->add(letter);
  badge->set_valign(Gtk::ALIGN_CENTER);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  words->pack_start(label("A QUIET READING PLACE", alephTextLook(look.action, 11, 600) + " letter-spacing: 1px;"),
                    Gtk::PACK_SHRINK);
  const std::string line = "Read the words clearly. Search the library directly.";
  words->pack_start(label(line, tabletForm_ ? alephTextLook(look.ink, 28, 400) + " font-family: \"Libre Caslon Display\", serif;"
                                            : alephTextLook(look.ink, 16, 500)),
                    Gtk::PACK_SHRINK);
  words->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*badge, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  // The corner follows the appearance: a look radius of 9 (awake) gives 15 here and 20 (dream)
  // gives 26. It is used on a phone only, as the tablet surface has a fixed radius.
  Gtk::Widget& card = cardFace(*row, look, {.frost = true, .tabletPadding = 26, .phonePadding = 18,
                                            .phoneRadius = look.radius + 6, .borderOpacity = 0.46});
  ui::setKey(card, "aleph-header");
  headerCardSlot_->pack_start(card, Gtk::PACK_SHRINK);
  headerCardSlot_->show_all();
}

void DiroLiteAlephReader::switchLayout(bool tablet) {
  if (!chrome_ || tablet == tabletForm_) return;
  // Set before anything is rebuilt, since fillHeaderCard and buildCard read the flag rather than
  // take it as an argument.
  tabletForm_ = tablet;
  chrome_->setTablet(tablet);
  fillHeaderCard();
  // Every card again in the new form.
  std::vector<DiroAlephEntry> shown = visible_.items();
  visible_.assign({});
  visible_.assign(std::move(shown));
}

// The label and hint name the volume, so the field is made again when the volume changes. The
// typed text lives in search_, not in the field, and would survive the replacement. field_ is null
// only on the first call.
void DiroLiteAlephReader::rebuildSearchField() {
  if (field_) ui::removeAndDestroy(*searchRow_, *field_);
  const std::string label = "Search " + diroAlephVolumeName(volume_);
  field_ = Gtk::make_managed<ui::TextField>(search_, ui::TextFieldOptions{.key = "aleph-search",
                                                                          .label = label,
                                                                          .hint = label,
                                                                          .textInputAction = ui::TextInputAction::search,
                                                                          .unfocusOnTapOutside = true});
  searchRow_->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  field_->show_all();
}

std::unique_ptr<Gtk::Widget> DiroLiteAlephReader::buildCard(int index) {
  const DiroAlephEntry entry = visible_.at(index);
  const AlephLook look = AlephLook::of(*this, volume_);
  auto card = std::make_unique<Gtk::Button>();
  card->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*card, entryKey(entry));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, tabletForm_ ? 18 : 12);
  // As in the header, the phone badge is a circle, 21 being half of 42. The tablet form uses a
  // smaller radius on a larger badge and the solid accent colour.
  auto* badge = Gtk::make_managed<ui::DecoratedBox>(
      tabletForm_ ? ui::BoxDecoration{.color = look.softAccent, .borderRadius = 14}
                  : ui::BoxDecoration{.color = ui::withOpacity(look.panel, 0.42), .borderRadius = 21});
  badge->set_size_request(tabletForm_ ? 52 : 42, tabletForm_ ? 52 : 42);
  badge->set_valign(Gtk::ALIGN_START);
  auto& number = label(std::to_string(entry.globalId), alephTextLook(look.ink, 12, 600) + " font-feature-settings: \"tnum\";");
  number.set_xalign(0.5);
  // Undoes the wrapping label() turns on, so that a long number is not broken over two lines
  // inside the badge.
  number.set_line_wrap(false);
  badge->add(number);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  words->pack_start(label(entry.heading(), tabletForm_ ? alephTextLook(look.action, 22, 400) +
                                                             " font-family: \"Libre Caslon Display\", serif;"
                                                       : alephTextLook(look.action, 11, 600)),
                    Gtk::PACK_SHRINK);
  Gtk::Label& text = label(entry.text, alephTextLook(look.ink, tabletForm_ ? 16 : 15, 500));
  if (tabletForm_) ui::applyTextStyle(text, {.size = 16, .weight = 500, .height = 1.5});
  // GTK honours a line count only for a label that both wraps and ellipsizes. label() sets the
  // wrapping and the next line the ellipsis, so long readings end after three lines.
  text.set_lines(3);
  text.set_ellipsize(Pango::ELLIPSIZE_END);
  words->pack_start(text, Gtk::PACK_SHRINK);
  row->pack_start(*badge, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*Gtk::make_managed<Gtk::Image>(tabletForm_ ? "go-next-symbolic" : "pan-end-symbolic", Gtk::ICON_SIZE_BUTTON),
                Gtk::PACK_SHRINK);
  Gtk::Widget& face = cardFace(*row, look, {.tabletPadding = 20, .phonePadding = 14,
                                            .phoneRadius = look.radius + 2, .borderOpacity = 0.34});
  card->add(face);
  card->signal_clicked().connect([this, index] { openEntry(index); });
  card->show_all();
  return card;
}

// Brings everything shown into line with volume_, query_, loading_ and loadError_. It can be
// called at any time, and callers change those members first.
void DiroLiteAlephReader::refresh() {
  visible_.assign(index_.visible(volume_, query_));
  // count_ stands for the whole header: while it is null, none of the widgets used below exist and
  // only the list model is updated.
  if (!count_) return;
  const bool searching = !platform::diroTrimmedText(query_).empty();
  // With a query that matches 7 of 120 readings this says "7 results"; with a blank one it says
  // "120 numbered readings", counted over the whole volume.
  count_->set_text(searching ? std::to_string(visible_.count()) + " results"
                             : std::to_string(index_.count(volume_)) + " numbered readings");
  opening_->set_visible(loading_);
  notice_->set_visible(loadError_ != nullptr);
  // Tests the raw query, not the trimmed one: a field holding only spaces lists every reading, yet
  // it still has something to clear.
  clear_->set_visible(!query_.empty());
  // An empty list is announced only when no load is running and none has failed. After a failure
  // with nothing listed, the notice stands alone.
  const bool empty = !loading_ && !loadError_ && visible_.count() == 0;
  empty_->set_visible(empty);
  emptyTitle_->set_text(searching ? "No reading contains those words" : "No saved readings yet");
  emptyText_->set_text(searching ? "Try another word, chapter, or verse number."
                                 : "This shared volume has no saved readings yet.");
  emptyAction_->set_label(searching ? "CLEAR SEARCH" : "OPEN LIBRARY");
  ui::setKey(*emptyAction_, searching ? "aleph-empty-clear" : "aleph-empty-refresh");
  const AlephLook look = AlephLook::of(*this, volume_);
  // The other volumes' names in muted ink, darkened as far as they must be to read on the band
  // (the panel's tint over the page, which the muted ink alone missed on the desktop).
  const ui::Argb band = ui::mix(look.surface, look.panel, 0.34);
  const ui::Argb muted = ui::readableOn(look.muted, band, 6.5, look.ink);
  for (std::size_t i = 0; i < volumeButtons_.size(); ++i) {
    const bool current = kDiroAlephVolumes[i] == volume_;
    // Buttons that are not current get a fully transparent background, which lets the band show
    // through. The cast drops any fraction of the radius; the values in use, 9 and 20, are whole.
    ui::setOwnLook(*volumeButtons_[i], "background: " + ui::cssColor(current ? look.softAccent : 0x00000000) +
                                            "; color: " + ui::cssColor(current ? look.ink : muted) +
                                            "; font-weight: 800; border-radius: " +
                                            std::to_string(static_cast<int>(look.radius)) + "px;");
  }
}

void DiroLiteAlephReader::selectVolume(DiroAlephVolume volume) {
  // Pressing the current volume's button leaves the search untouched; a real change of volume
  // clears it.
  if (volume == volume_) return;
  // Focus is dropped before rebuildSearchField destroys the field that may hold it.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  volume_ = volume;
  // Cleared before the controller, so the listener finds equal texts and returns. The list is then
  // refilled once, at the end, instead of also halfway through the change.
  query_.clear();
  search_.setText("");
  rebuildSearchField();
  // The page is not rebuilt for a new volume, and the background's fallback colour differs between
  // the two, so it is set by hand. Casting null yields null, which covers a page that has not been
  // built.
  if (auto* background = dynamic_cast<ui::ColoredBox*>(themed_ ? themed_->get_child() : nullptr)) {
    background->setColor(AlephLook::of(*this, volume_).background);
  }
  refresh();
}

void DiroLiteAlephReader::clearSearch() {
  search_.setText("");
  query_.clear();
  refresh();
  // Comes last, after refresh() has hidden the clear button, so the user can go on typing in the
  // field.
  field_->requestFocus();
}

void DiroLiteAlephReader::openEntry(int index) {
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
  // The page gets its own copy of the list as filtered now, so PREVIOUS and NEXT walk the search
  // results and a later search or load does not shift them. index has the same meaning in the copy
  // as in visible_.
  std::vector<DiroAlephEntry> entries = visible_.items();
  ui::Navigator::of(*this).push(
      diroSpiritRoute(std::make_unique<AlephReadingPage>(std::move(entries), index), {.name = "/aleph/read"}));
}

// The text covers both volumes and does not depend on the one selected. It is several paragraphs
// long, so the dialog is allowed to scroll.
void DiroLiteAlephReader::showInformation() {
  ui::showAlertDialog(*this, ui::AlertDialog{.title = "Aleph and Revelation",
                                             .message = kInformation,
                                             .actions = {ui::DialogAction{.label = "Close", .key = "aleph-information-close"}},
                                             .scrollable = true});
}

}  // namespace diro::dashboard
