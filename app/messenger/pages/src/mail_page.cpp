/*
 * Shows one mail folder at a time, with a panel above the list for the mail address or for
 * claiming a name. State lives in a few fields (the selected folder, the last loaded mailbox, the
 * error, and the loading and claiming flags); load() and claimName() change them and then call
 * rebuild(), which repaints the widgets that build() made once. A successful claim and a composer
 * that closes with true both end in a new load(), so what the page shows comes from the service's
 * reply. Work that waits holds a ticket and checks it before it touches the page again.
 */
#include <diro/messenger/pages/mail_page.h>

#include "collaboration_parts.h"
#include "mail_screens.h"

#include <diro/accounts/pages/account_palettes.h>
#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>
#include <gtkmm/overlay.h>

namespace diro::messenger {
namespace {

const char* folderLabel(DiroMailFolder folder) {
  switch (folder) {
    case DiroMailFolder::inbox:
      return "Inbox";
    case DiroMailFolder::sent:
      return "Sent";
    case DiroMailFolder::drafts:
      return "Drafts";
  }
  // Reached only by a value outside the three cases. The switch has no default, so a compiler that
  // checks switches can point out a folder added later.
  return "Inbox";
}

const char* emptyFolderText(DiroMailFolder folder) {
  switch (folder) {
    case DiroMailFolder::inbox:
      return "Your inbox is clear.";
    case DiroMailFolder::sent:
      return "No sent mail yet.";
    case DiroMailFolder::drafts:
      return "No saved drafts yet.";
  }
  return "";
}

// The row's second line: the sender in the inbox, else the recipient, then the body; the
// blank ones left out.
std::string rowSubtitle(const DiroMailboxItem& item, DiroMailFolder folder) {
  std::string subtitle;
  // Pointers, so that neither text is copied before it is known to be wanted.
  for (const std::string* part : {folder == DiroMailFolder::inbox ? &item.from : &item.to, &item.body}) {
    if (platform::diroIsBlank(*part)) continue;
    // The separator goes in only when something stands before it: sender "Ana" and body "Hi" give
    // "Ana · Hi", a blank sender gives just "Hi".
    if (!subtitle.empty()) subtitle += " · ";
    subtitle += *part;
  }
  return subtitle;
}

// The header's refresh: the awake finish in the awake appearance, else the standard one; on a
// tablet the palette's soft accent with its action colour.
ui::ButtonFinish tabletIconFinish(const dashboard::DiroDashPalette& palette) {
  ui::ButtonFinish finish;
  finish.background = {{{{ui::WidgetState::disabled}, palette.panel}}, palette.softAccent};
  // The action colour at 16 percent while pressed and 8 percent while hovered; otherwise 0, which
  // is fully transparent.
  finish.overlay = {{{{ui::WidgetState::pressed}, ui::withOpacity(palette.action, 0.16)},
                     {{ui::WidgetState::hovered}, ui::withOpacity(palette.action, 0.08)}},
                    0};
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{palette.border, 1});
  finish.shape = ui::ShapeBorder{14, std::nullopt, std::nullopt};
  return finish;
}

// A folder button's look, selected or not: the palette's soft accent and action colour on a
// tablet, else the theme's secondary container.
struct FolderLook {
  ui::ButtonFinish finish;
  // None when the look sets no text colour of its own.
  std::optional<ui::Argb> ink;
};

FolderLook folderLook(const Gtk::Widget& context, bool selected) {
  FolderLook look;
  look.finish.shape = ui::ShapeBorder{14, std::nullopt, std::nullopt};
  // With a tablet palette both states get a background, a border and an ink, so the theme's
  // colours below are not consulted.
  if (const dashboard::DiroDashPalette* palette = accounts::accountTabletPalette(context)) {
    look.finish.background = ui::StateValue<ui::Argb>::all(selected ? palette->softAccent : palette->surface);
    look.finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(ui::BorderSide{palette->border, 1});
    look.ink = selected ? palette->action : palette->ink;
    return look;
  }
  // A theme without a secondary colour leaves the selected folder to its ink alone.
  const ui::ColorScheme& scheme = ui::Theme::of(context).colorScheme;
  // A zero alpha counts as a colour the theme did not set. Container and ink are switched as a
  // pair: without a secondaryContainer the button takes secondary with onSecondary, never one
  // colour from each pair.
  const bool hasContainer = ui::alphaOf(scheme.secondaryContainer) > 0;
  const ui::Argb container = hasContainer ? scheme.secondaryContainer : scheme.secondary;
  const ui::Argb ink = hasContainer ? scheme.onSecondaryContainer : scheme.onSecondary;
  // An unselected folder, or a theme in which both container colours are transparent, gets the
  // shape alone: no background and no ink.
  if (!selected || ui::alphaOf(container) == 0) return look;
  look.finish.background = ui::StateValue<ui::Argb>::all(container);
  // A transparent ink would make the label invisible, so it is left unset.
  if (ui::alphaOf(ink) > 0) look.ink = ink;
  return look;
}

// Called without an ink too, because rebuild() repaints the same widgets each time and a folder
// may just have lost its selection.
void paintInk(Gtk::Widget& widget, const std::optional<ui::Argb>& ink) {
  ui::setOwnLook(widget, ink ? "color: " + ui::cssColor(*ink) + ";" : std::string());
}

}  // namespace

// The card that offers a mail name to claim while the mailbox holds none: the name typed
// before the mail-domain suffix, and the claim (also the field's done action, which plays no
// sound).
class ClaimMailName : public Gtk::Box {
 public:
  using Claim = std::function<platform::Task<void>()>;

  // `name` belongs to the page and must outlive the card. The typed text therefore survives when a
  // load takes the card away and a later rebuild makes a new one.
  ClaimMailName(const Gtk::Widget& page, platform::TextEditingController& name, const std::string& suffix, Claim claim)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), claim_(std::move(claim)) {
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    card->pack_start(ui::wrappingLabel("Choose your DIRO Mail name", "diro-title-medium"), Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // Submitting the field starts the same claim as the button. claimName() returns at once while
    // a claim is running, so Enter followed by a press claims only once.
    field_ = Gtk::make_managed<ui::TextField>(
        name, ui::TextFieldOptions{.key = "diro-mail-name",
                                   .label = "Mail name",
                                   .textInputAction = ui::TextInputAction::done,
                                   .autocorrect = false,
                                   .enableSuggestions = false,
                                   .onSubmitted = [this](const std::string&) { platform::spawn(claim_(), "Claiming a DIRO Mail name"); }});
    row->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
    auto* shownSuffix = Gtk::make_managed<Gtk::Label>(suffix);
    shownSuffix->set_valign(Gtk::ALIGN_CENTER);
    shownSuffix->get_style_context()->add_class("diro-body-large");
    ui::setKey(*shownSuffix, "diro-mail-name-suffix");
    row->pack_start(*shownSuffix, Gtk::PACK_SHRINK);
    card->pack_start(*row, Gtk::PACK_SHRINK);
    button_ = Gtk::make_managed<Gtk::Button>("Claim name");
    button_->get_style_context()->add_class("diro-filled");
    button_->set_halign(Gtk::ALIGN_START);
    ui::setKey(*button_, "diro-mail-claim");
    // The sound follows the claim, by when this card has given way to the address: it sounds
    // from the page.
    button_->signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(page, claim_));
    card->pack_start(*button_, Gtk::PACK_SHRINK);
    Gtk::Box& panel = themedCard(*card);
    ui::setKey(panel, "diro-mail-claim-panel");
    pack_start(panel, Gtk::PACK_SHRINK);
  }

  // rebuildPanel() calls this on each rebuild with the current flag, so a failed claim gives the
  // field and the button back without further steps.
  void setClaiming(bool claiming) {
    button_->set_label(claiming ? "Claiming…" : "Claim name");
    button_->set_sensitive(!claiming);
    field_->set_sensitive(!claiming);
  }

 private:
  Claim claim_;
  // Both are managed children of the card; the pointers are valid as long as the card is.
  ui::TextField* field_ = nullptr;
  Gtk::Button* button_ = nullptr;
};

DiroMailPage::DiroMailPage(DiroMailService service)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      service_(std::move(service)),
      rows_([](const DiroMailRow& row) { return "diro-mail-row-" + row.item.id; }) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "diro-mail-page");
  // Building happens once, repainting at each anchoring, so the colours looked up from the page
  // follow the place it is now in.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!built_) build();
    rebuild();
  });
  // The load may start, or even finish, before the page has widgets. rebuild() does nothing until
  // build() has run, and the anchoring callback then paints whatever the fields hold.
  startLoad(DiroMailFolder::inbox);
}

DiroMailPage::~DiroMailPage() {
  // No late reply changes the page.
  loads_.end();
  // Loads hold tickets of loads_, while a claim and an open composer hold tickets of lifetime_, so
  // both have to end here.
  lifetime_.end();
}

// For a caller that cannot await, such as the constructor. The button handlers hand the load's
// task to pressAwaiting instead.
void DiroMailPage::startLoad(DiroMailFolder folder) { lifetime_.spawn(load(folder), "Loading DIRO Mail"); }

// Runs once, and only with the page in a window: the appearance, the palette and the header width
// are looked up from it. It also sets the widget pointers that rebuild() uses without checking
// them.
void DiroMailPage::build() {
  built_ = true;
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const ui::ButtonFinish& phoneFinish = awake ? dashboard::diroAwakeActionFinish() : dashboard::diroItalianActionFinish();
  auto* refresh = Gtk::make_managed<ui::FinishedButton>(phoneFinish);
  refresh->set_image_from_icon_name("view-refresh-symbolic");
  refresh->set_tooltip_text("Refresh mail");
  refresh->get_style_context()->add_class("diro-icon");
  if (auto accessible = refresh->get_accessible()) accessible->set_name("Refresh mail");
  ui::setKey(*refresh, "diro-mail-refresh");
  // selected_ is read when the press comes, so this reloads the folder chosen at that moment and
  // not the one selected during build().
  refresh->signal_clicked().connect(
      sound::DiroOsSoundControls::pressAwaiting(*refresh, [this] { return load(selected_); }));
  refresh_ = refresh;
  const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this);
  // Without a community palette the tablet finish falls back to the phone one.
  column_.pack_start(mailAppBar(*this, "DIRO Mail", {refresh}, phoneFinish, palette ? tabletIconFinish(*palette) : phoneFinish),
                     Gtk::PACK_SHRINK);

  // The folders, three equal buttons.
  auto* folders = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  folders->set_homogeneous(true);
  folders->set_margin_start(16);
  folders->set_margin_end(16);
  folders->set_margin_top(8);
  folders->set_margin_bottom(8);
  for (DiroMailFolder folder : kDiroMailFolders) {
    // Starts with an empty finish; rebuild() gives it the selected or unselected look.
    auto* button = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    content->set_halign(Gtk::ALIGN_CENTER);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(mailFolderIcon(folder), Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(18);
    content->pack_start(*icon, Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(folderLabel(folder)), Gtk::PACK_SHRINK);
    button->add(*content);
    button->set_size_request(-1, 40);
    ui::setKey(*button, std::string("diro-mail-folder-") + std::string(diroMailFolderWireName(folder)));
    // The folder is captured by value, as the loop variable is gone by the time of a press.
    // Pressing the selected folder loads it again.
    button->signal_clicked().connect(
        sound::DiroOsSoundControls::pressAwaiting(*button, [this, folder] { return load(folder); }));
    // The enum's value is the slot, and rebuild() finds the button by the same cast, so the values
    // have to stay within the array.
    folderButtons_[static_cast<int>(folder)] = button;
    folders->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  column_.pack_start(*folders, Gtk::PACK_SHRINK);

  loaderStrip_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  // The loader is 28 high and centred, which leaves 4 above and 4 below it in the 36 of the strip.
  loaderStrip_->set_size_request(-1, 36);
  ui::setKey(*loaderStrip_, "diro-mail-loading");
  // Keeps the show_all() calls further down from revealing the strip; rebuild() alone decides when
  // it is seen.
  loaderStrip_->set_no_show_all(true);
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 28, .turnPeriod = std::chrono::milliseconds(5000), .color = 0xFFD8B560, .label = "Loading"});
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  loaderStrip_->pack_start(*loader, Gtk::PACK_EXPAND_WIDGET);
  // show_all() stops at the strip and does not reach its children, so the loader must be shown by
  // itself or the strip would appear empty.
  loader->show();
  column_.pack_start(*loaderStrip_, Gtk::PACK_SHRINK);

  panelSlot_.set_margin_start(16);
  panelSlot_.set_margin_end(16);
  column_.pack_start(panelSlot_, Gtk::PACK_SHRINK);
  ui::setKey(errorLine_, "diro-mail-error");
  errorLine_.set_no_show_all(true);
  errorLine_.set_margin_start(16);
  errorLine_.set_margin_end(16);
  errorLine_.set_margin_top(4);
  column_.pack_start(errorLine_, Gtk::PACK_SHRINK);

  // The list fills the rest; the compose button floats over its bottom end.
  auto* layers = Gtk::make_managed<Gtk::Overlay>();
  // The padding of 88 makes room for the compose button: its height of 48 and margin of 16 take
  // 64, so the last row can scroll 24 clear of it.
  list_ = Gtk::make_managed<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                          ui::ListViewOptions{.separators = true,
                                                              .padding = {0, 4, 0, 88},
                                                              .dropFocusOnDrag = true});
  ui::setKey(*list_, "diro-mail-list");
  list_->set_vexpand(true);
  layers->add(*list_);
  ui::setKey(emptyText_, "diro-mail-empty");
  emptyText_.set_no_show_all(true);
  emptyText_.set_halign(Gtk::ALIGN_CENTER);
  emptyText_.set_valign(Gtk::ALIGN_CENTER);
  emptyText_.get_style_context()->add_class("diro-body-large");
  layers->add_overlay(emptyText_);
  // The text lies over the list; pointer events on it go through to the list underneath.
  layers->set_overlay_pass_through(emptyText_, true);
  compose_ = Gtk::make_managed<Gtk::Button>();
  auto* composeContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* pencil = Gtk::make_managed<Gtk::Image>();
  pencil->set_from_icon_name("mail-message-new-symbolic", Gtk::ICON_SIZE_BUTTON);
  composeContent->pack_start(*pencil, Gtk::PACK_SHRINK);
  composeContent->pack_start(*Gtk::make_managed<Gtk::Label>("Compose"), Gtk::PACK_SHRINK);
  compose_->add(*composeContent);
  compose_->get_style_context()->add_class("diro-filled");
  compose_->set_halign(Gtk::ALIGN_END);
  compose_->set_valign(Gtk::ALIGN_END);
  compose_->set_margin_end(16);
  compose_->set_margin_bottom(16);
  compose_->set_size_request(-1, 48);
  ui::setKey(*compose_, "diro-mail-compose");
  // No draft is passed, so the composer starts a new mail.
  compose_->signal_clicked().connect(
      sound::DiroOsSoundControls::pressAwaiting(*compose_, [this] { return compose(std::nullopt); }));
  layers->add_overlay(*compose_);
  column_.pack_start(*layers, Gtk::PACK_EXPAND_WIDGET);

  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(column_, Gtk::PACK_EXPAND_WIDGET);
  body->show_all();
  pack_start(mailFrame(std::move(body)), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// Repaints everything from the fields and changes none of the mail state, so it can be called
// after any change. Each place that alters the loading or claiming flag, the error or the mailbox
// has to reach it, or the page keeps showing the old state.
void DiroMailPage::rebuild() {
  if (!built_) return;
  refresh_->set_sensitive(!loading_);
  for (DiroMailFolder folder : kDiroMailFolders) {
    Gtk::Button& button = *folderButtons_[static_cast<int>(folder)];
    FolderLook look = folderLook(*this, folder == selected_);
    // The cast throws for any other kind of button, so build() must go on filling folderButtons_
    // with FinishedButton and giving each one a container as its child.
    dynamic_cast<ui::FinishedButton&>(button).setFinish(look.finish);
    paintInk(*button.get_child(), look.ink);
    // The icon and the label are painted one by one as well, not left to inherit the colour of the
    // box.
    for (Gtk::Widget* part : dynamic_cast<Gtk::Container&>(*button.get_child()).get_children()) paintInk(*part, look.ink);
  }
  loaderStrip_->set_visible(loading_);
  rebuildPanel();
  showMailError(errorLine_, error_);

  // The loaded items belong to their folder: while another folder loads, the list is empty.
  std::vector<DiroMailRow> rows;
  // Refreshing the same folder keeps its rows in view during the load. If Sent is chosen while the
  // Inbox mailbox is held, the folders differ and no row is taken over.
  if (mailbox_ && mailbox_->folder == selected_) {
    for (const DiroMailboxItem& item : mailbox_->items) rows.push_back({item, selected_});
  }
  rows_.assign(std::move(rows));
  emptyText_.set_text(emptyFolderText(selected_));
  // Hidden until a first mailbox has arrived. The count is that of the rows just assigned, so this
  // has to come after assign().
  emptyText_.set_visible(mailbox_ && rows_.count() == 0);
  // mailbox_ is kept during a reload, so composing stays possible while a claimed mailbox
  // refreshes.
  compose_->set_sensitive(mailbox_ && mailbox_->claimed);
}

void DiroMailPage::rebuildPanel() {
  // The claim panel while a loaded mailbox is unclaimed and no load runs; the address else.
  const Panel wanted = !loading_ && mailbox_ && !mailbox_->claimed ? Panel::claim : Panel::address;
  // The panel is replaced only when its kind changes. Making it anew on each rebuild would take
  // the focus from the name field.
  if (wanted != panel_) {
    panel_ = wanted;
    // The old panel goes later: its claim press can be what changed the panel.
    for (Gtk::Widget* old : panelSlot_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(old));
    // Cleared before the new panel is made, so the code below cannot touch a panel that is about
    // to be destroyed. Afterwards just one of the two is set.
    addressLabel_ = nullptr;
    claimPanel_ = nullptr;
    if (wanted == Panel::address) {
      addressLabel_ = Gtk::make_managed<Gtk::Label>();
      addressLabel_->set_xalign(0);
      addressLabel_->get_style_context()->add_class("diro-label-large");
      ui::setKey(*addressLabel_, "diro-mail-address");
      // Keeps the panelSlot_.show_all() below from showing a label without an address.
      addressLabel_->set_no_show_all(true);
      panelSlot_.pack_start(*addressLabel_, Gtk::PACK_SHRINK);
    } else {
      claimPanel_ = Gtk::make_managed<ClaimMailName>(*this, mailName_, service_.mailDomainSuffix(), [this] {
        return claimName();
      });
      panelSlot_.pack_start(*claimPanel_, Gtk::PACK_SHRINK);
    }
    panelSlot_.show_all();
  }
  if (addressLabel_) {
    // Comes from the last loaded mailbox, so a known address stays in place while a load runs or
    // after one fails.
    const std::optional<std::string> address = mailbox_ ? mailbox_->address : std::nullopt;
    addressLabel_->set_text(address.value_or(""));
    addressLabel_->set_visible(address && !address->empty());
  }
  if (claimPanel_) claimPanel_->setClaiming(claiming_);
}

// Called by the list with an index into rows_. The returned button is a new widget that the caller
// owns.
std::unique_ptr<Gtk::Widget> DiroMailPage::buildRow(int index) {
  const DiroMailRow& row = rows_.at(index);
  auto button = std::make_unique<Gtk::Button>();
  button->get_style_context()->add_class("diro-list-tile");
  button->set_relief(Gtk::RELIEF_NONE);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  content->set_margin_start(8);
  content->set_margin_end(8);
  content->set_margin_top(6);
  content->set_margin_bottom(6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(mailFolderIcon(row.folder), Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>(row.item.subject.empty() ? "(No subject)" : row.item.subject);
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->get_style_context()->add_class("diro-list-tile-title");
  lines->pack_start(*title, Gtk::PACK_SHRINK);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(rowSubtitle(row.item, row.folder));
  subtitle->set_xalign(0);
  subtitle->set_line_wrap(true);
  subtitle->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // The limit of two lines works only together with wrapping and an ellipsis; a longer body is cut
  // at the end of the second line.
  subtitle->set_lines(2);
  subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
  subtitle->get_style_context()->add_class("diro-list-tile-subtitle");
  ui::setKey(*subtitle, "diro-mail-row-" + row.item.id + "-subtitle");
  lines->pack_start(*subtitle, Gtk::PACK_SHRINK);
  content->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  if (!row.item.shareRefs.empty()) {
    auto* link = Gtk::make_managed<Gtk::Image>();
    link->set_from_icon_name("insert-link-symbolic", Gtk::ICON_SIZE_BUTTON);
    link->set_valign(Gtk::ALIGN_CENTER);
    ui::setKey(*link, "diro-mail-row-" + row.item.id + "-link");
    content->pack_start(*link, Gtk::PACK_SHRINK);
  }
  button->add(*content);
  // Rows open without a press sound.
  button->signal_clicked().connect([this, item = row.item] {
    // A draft goes back to the composer for editing; any other item opens in the read-only view.
    if (item.isDraft) {
      lifetime_.spawn(compose(item), "Opening a DIRO Mail draft");
    } else {
      lifetime_.spawn(openItem(item), "Opening a DIRO Mail message");
    }
  });
  // The list asks for rows after the page has been shown, so each row has to show its own parts.
  button->show_all();
  return button;
}

// The newest load wins. If Inbox is still pending when Sent is pressed, the new generation voids
// the Inbox ticket, and the late Inbox reply leaves without touching loading_, which by then
// belongs to the Sent load. The generation must advance before the ticket is taken, or this load
// would void its own.
platform::Task<void> DiroMailPage::load(DiroMailFolder folder) {
  loads_.nextGeneration();
  const platform::LifetimeTicket ticket = loads_.ticket();
  selected_ = folder;
  loading_ = true;
  error_.reset();
  // Shows the chosen folder, the loader and the cleared error before the wait begins.
  rebuild();
  std::optional<DiroMailbox> loaded;
  // The failure is kept and not handled in the catch, so that one ticket check stands before both
  // outcomes and no member is touched ahead of it.
  std::exception_ptr failure;
  try {
    platform::Task<DiroMailbox> pending = service_.getMailbox(folder);
    loaded = co_await std::move(pending);
  } catch (...) {
    failure = std::current_exception();
  }
  // The page is gone, or a newer load took over: this outcome is dropped.
  if (!ticket.holds()) co_return;
  if (loaded) {
    mailbox_ = std::move(loaded);
  } else {
    // mailbox_ keeps its earlier value, so a failed refresh shows the error above the rows already
    // loaded.
    error_ = mailErrorMessage(failure);
  }
  loading_ = false;
  rebuild();
}

// Claims the typed name, then reloads, since the address and the claimed flag come with the
// mailbox; the identity the service returns is not used.
platform::Task<void> DiroMailPage::claimName() {
  if (claiming_) co_return;
  // Taken from lifetime_ and not from loads_: a folder pressed during the claim starts a new load
  // but must not discard the claim's outcome.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  claiming_ = true;
  error_.reset();
  rebuild();
  std::exception_ptr failure;
  try {
    platform::Task<DiroMailIdentity> pending = service_.claimName(mailName_.text());
    co_await std::move(pending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ticket.holds()) co_return;
  claiming_ = false;
  if (failure) {
    // The typed name stays in mailName_, so it can be corrected and claimed again.
    error_ = mailErrorMessage(failure);
    rebuild();
    co_return;
  }
  // Cleared only after success. No rebuild() is needed here, as load() calls it before it waits.
  mailName_.clear();
  // Uses the folder selected now, which may have changed while the claim was pending.
  platform::Task<void> reload = load(selected_);
  co_await std::move(reload);
}

// Opens the composer on the given draft, or empty without one, and waits until it closes.
platform::Task<void> DiroMailPage::compose(std::optional<DiroMailboxItem> draft) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  auto route = std::make_shared<ui::PageRoute>(std::make_unique<DiroMailComposer>(service_, std::move(draft)),
                                               ui::RouteSettings{"diro-mail-composer", {}, true});
  ui::RouteResult closed = ui::Navigator::of(*this).push(route);
  // Closing without a result gives none, which the next line treats like false: only a send or a
  // save that went through causes a reload.
  std::optional<bool> changed = co_await closed.as<bool>();
  if (!ticket.holds() || !changed.value_or(false)) co_return;
  platform::Task<void> reload = load(selected_);
  co_await std::move(reload);
}

// The message view changes no mail, so nothing is reloaded, and no ticket is needed because no
// member is used after the wait.
platform::Task<void> DiroMailPage::openItem(DiroMailboxItem item) {
  auto route = std::make_shared<ui::PageRoute>(std::make_unique<DiroMailDetail>(std::move(item)),
                                               ui::RouteSettings{"diro-mail-detail", {}});
  ui::RouteResult closed = ui::Navigator::of(*this).push(route);
  co_await closed;
}

}  // namespace diro::messenger
