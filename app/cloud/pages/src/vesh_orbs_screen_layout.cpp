// What the Shared Files screen shows: the top bar, the header column (tablet heading, the line
// of the tab, the tab and view switches, the unread notice, the selection hint and buttons), the
// loaders and the refresh notice, and the main area (an empty state, the loader, the collection
// list or the orbit canvas). The bar, the canvas and the list are kept; the rest is built again
// from the state at every rebuild.

#include <diro/cloud/pages/vesh_orbs_screen.h>

#include "vesh_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/accounts/diro_auth_controller.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/wrap.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/radiobutton.h>

namespace diro::cloud::pages {
namespace {

// Used only while orbs are on screen. With none to show, fillMain puts the text of errorText_
// itself in the main area.
constexpr const char* kRefreshFailed = "Could not refresh Shared Files. Saved copies are still available.";

// Gives the word without the number, which the callers put in front: 1 file, but 0 files and 2
// files.
std::string filesWord(std::size_t count) { return count == 1 ? "file" : "files"; }


// The value is what the switch reports when this segment is chosen, and also what is compared with
// the current state to decide which segment starts pressed.
struct Segment {
  const char* label;
  const char* icon;
  const char* key;
  bool value;
};

// Two segments of one switch; `onChange` hears the value of the segment chosen.
Gtk::Box& segmentedSwitch(const std::vector<Segment>& segments, bool current, const std::string& key, bool enabled,
                          int minimumWidth, int minimumHeight, std::function<void(bool)> onChange) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->get_style_context()->add_class("diro-segmented");
  row->get_style_context()->add_class("linked");
  row->set_homogeneous(true);
  row->set_halign(Gtk::ALIGN_START);
  ui::setKey(*row, key);
  // The first button founds the radio group and the later ones join it, so GTK keeps exactly one
  // of them pressed.
  Gtk::RadioButton* first = nullptr;
  std::vector<std::pair<Gtk::RadioButton*, bool>> made;
  for (const Segment& segment : segments) {
    auto* button = Gtk::make_managed<Gtk::RadioButton>();
    if (first) {
      button->join_group(*first);
    } else {
      first = button;
    }
    // Draws the radio button as a plain toggle button, without the round indicator, while the
    // group still works as before.
    button->set_mode(false);
    button->set_label(segment.label);
    button->set_image_from_icon_name(segment.icon, Gtk::ICON_SIZE_BUTTON);
    button->set_always_show_image(true);
    button->set_size_request(minimumWidth, minimumHeight);
    button->set_sensitive(enabled);
    ui::setKey(*button, segment.key);
    row->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    made.emplace_back(button, segment.value);
  }
  // The current segment is pressed before any handler is connected. The other way round, building
  // the switch could itself call onChange, and since the header is rebuilt often, each rebuild
  // could ask for the next.
  for (auto& [button, value] : made) {
    if (value == current) button->set_active(true);
  }
  for (auto& [button, value] : made) {
    Gtk::RadioButton* shown = button;
    const bool chosen = value;
    button->signal_toggled().connect(sound::DiroOsSoundControls::press(*shown, [shown, chosen, onChange] {
      // GTK emits toggled on the button let go as well as on the one pressed. Going from Received
      // to Sent signals twice, but only Sent is active by then, so onChange hears true once.
      if (shown->get_active()) onChange(chosen);
    }));
  }
  return *row;
}

}  // namespace

// Worked out afresh at each call. The form last applied is kept by chrome_, and comparing the two
// is how a change of form is noticed.
bool DiroVeshOrbsScreen::tablet() const { return dashboard::diroIsTablet(*this); }

// Makes the widgets that last as long as the screen and connects the bar's buttons. The header,
// status and main boxes are left empty here; rebuild fills them, and needs the pointers set here.
void DiroVeshOrbsScreen::build() {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "shared-files-screen");
  auto* title = Gtk::make_managed<Gtk::Label>("Shared Files");
  title->get_style_context()->add_class("diro-app-bar-title");
  title->set_xalign(0);
  send_ = Gtk::make_managed<Gtk::Button>("Send file");
  send_->set_image_from_icon_name("document-send-symbolic", Gtk::ICON_SIZE_BUTTON);
  send_->set_always_show_image(true);
  ui::setKey(*send_, "shared-files-send");
  send_->signal_clicked().connect(sound::DiroOsSoundControls::press(*send_, [this] {
    lifetime_.spawn(sendFile(), "Sending a file from Shared Files");
  }));
  refresh_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh Shared Files", "shared-files-refresh");
  refresh_->signal_clicked().connect(sound::DiroOsSoundControls::press(*refresh_, [this] { startLoad(); }));
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(
                 dashboard::DiroAppBar::Options{.title = title, .actions = {send_, refresh_}}),
             Gtk::PACK_SHRINK);

  // The body is handed over to the chrome, which may place it in either form. The three boxes
  // inside it belong to the body, and the screen keeps only plain pointers to them.
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*body, "shared-files-body");
  header_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  header_->set_margin_start(16);
  header_->set_margin_end(16);
  header_->set_margin_top(8);
  header_->set_margin_bottom(8);
  status_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  main_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body->pack_start(*header_, Gtk::PACK_SHRINK);
  body->pack_start(*status_, Gtk::PACK_SHRINK);
  // Only the main box expands, so it takes all the height the header and status leave.
  body->pack_start(*main_, Gtk::PACK_EXPAND_WIDGET);
  // The tablet form: the body in a rounded dashboard surface of at most 1240 wide, held 24 from
  // the edges, over the dashboard backdrop.
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(false, std::move(body), [](Gtk::Container& slot) {
    auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
    // Only the width is limited; the height has no bound. In a window 1000 wide the surface gets
    // 1000 - 48 = 952, while in one 1400 wide it stops at 1240.
    auto* column = Gtk::make_managed<ui::MaxSizeBox>(1240, std::nullopt);
    column->set_margin_start(24);
    column->set_margin_end(24);
    column->set_margin_top(24);
    column->set_margin_bottom(24);
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(
        dashboard::DiroDashSurface::Options{.borderRadius = dashboard::CornerRadii::all(24)});
    ui::setKey(*surface, "shared-files-tablet-surface");
    // The slot holds the body. It is wrapped from the inside out, surface, column, backdrop, and
    // the outermost widget is returned.
    surface->add(slot);
    column->add(*surface);
    backdrop->add(*column);
    return backdrop;
  });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Asks for a later rebuild instead of making one here, because changing the widget tree in the
    // middle of a size allocation upsets GTK's layout. Resizes that keep the form ask for nothing.
    if (chrome_ && chrome_->tablet() != tablet()) rebuildSoon_.ask();
  });
}

// Sending needs a signed-in account and no operation under way. Refreshing does not look at the
// sign-in, but also waits for a running load.
void DiroVeshOrbsScreen::refreshAppBar() {
  const bool signedIn = auth_ && auth_->status() == accounts::DiroAuthStatus::signedIn;
  send_->set_sensitive(!busy_ && signedIn);
  refresh_->set_sensitive(!loading_ && !busy_);
}

// Brings everything on screen in line with the members. State changes usually reach it through
// rebuildSoon_, so handlers change a member, ask, and do not touch the widgets themselves.
void DiroVeshOrbsScreen::rebuild() {
  if (!shown()) return;
  if (chrome_->tablet() != tablet()) chrome_->setTablet(tablet());
  // The orbs are worked out once, so the status and the main area agree on whether there is
  // anything to show. Otherwise a loader or an error could appear in both places or in neither.
  const std::vector<DiroVeshOrb> current = orbs();
  hasOrbs_ = !current.empty();
  syncMotion();
  refreshAppBar();
  fillHeader(current);
  fillStatus(hasOrbs_);
  fillMain(current);
}

// Built again from nothing each time, so that no label or button has to be kept in step with the
// tab, selection, unread count or busy state.
void DiroVeshOrbsScreen::fillHeader(const std::vector<DiroVeshOrb>&) {
  // The old header goes later: a toggle of one of its switches may be what rebuilds it.
  for (Gtk::Widget* child : header_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
  const ui::Argb muted = dashboard::diroCommunityMuted(*this, scheme.onSurfaceVariant);
  const ui::Argb ink = dashboard::diroCommunityInk(*this, scheme.onSurface);
  if (tablet()) {
    Gtk::Label& heading = ui::wrappingLabel("Your shared library", "diro-title-large");
    colour(heading, ink);
    ui::setKey(heading, "shared-files-heading");
    // The role lets a screen reader announce the label as a heading. The accessible object is
    // tested before use because it can be missing.
    if (auto accessible = heading.get_accessible()) accessible->set_role(Atk::ROLE_HEADING);
    header_->pack_start(heading, Gtk::PACK_SHRINK);
  }
  Gtk::Label& line = ui::wrappingLabel(sentTab_ ? "Files you sent, with the originals kept in Files."
                                                : "Files shared with you, together by sender.",
                                       "diro-body-medium");
  colour(line, muted);
  ui::setKey(line, "shared-files-subtitle");
  header_->pack_start(line, Gtk::PACK_SHRINK);

  // The two switches side by side, one under the other where the width is too narrow.
  auto* switches = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 12, .runSpacing = 8});
  // The tab cannot be changed while a load or an operation runs. Its values match sentTab_: false
  // for Received, true for Sent. The width of -1 leaves the buttons at their natural width.
  switches->add(segmentedSwitch({{"Received", "go-down-symbolic", "shared-files-received", false},
                                        {"Sent", "go-up-symbolic", "shared-files-sent", true}},
                                       sentTab_, "shared-files-tab-switch", !loading_ && !busy_, -1, 40,
                                       [this](bool sent) { switchTab(sent); }));
  // Stays usable during loads and operations, since it changes only how the same shares are shown.
  switches->add(segmentedSwitch({{"Files", "folder-symbolic", "shared-files-view-files", true},
                                        {"Dara", "weather-clear-symbolic", "shared-files-view-dara", false}},
                                       filesView_, "shared-files-view-switch", true, 72, 56,
                                       [this](bool files) {
                                         // Only the member is set here and the rebuild is put off:
                                         // the button now sending its signal sits in the header
                                         // which that rebuild replaces.
                                         filesView_ = files;
                                         rebuildSoon_.ask();
                                       }));
  header_->pack_start(*switches, Gtk::PACK_SHRINK);

  const int unread = unreadCount();
  if (unread > 0) {
    Gtk::Label& notice = ui::wrappingLabel("You've received " + std::to_string(unread) + " shared " +
                                               filesWord(static_cast<std::size_t>(unread)),
                                           "diro-title-small");
    colour(notice, dashboard::diroCommunityAction(*this, scheme.primary));
    ui::setKey(notice, "shared-files-unread-notice");
    if (auto accessible = notice.get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
    header_->pack_start(notice, Gtk::PACK_SHRINK);
  }
  // The hint is left out with fewer than two shares, as there would be nothing to combine, and on
  // the Sent tab, where the canvas gets no selecting or dropping either. Once something is
  // selected, the same label gives the count instead.
  if (!sentTab_ && shares_.size() >= 2) {
    Gtk::Label& hint = ui::wrappingLabel(selection_.empty() ? std::string("Stop to drag one orb onto another. Hold to select.")
                                                            : std::to_string(selection_.size()) + " files selected");
    colour(hint, muted, " font-size: 12px;");
    ui::setKey(hint, "shared-files-selection-hint");
    header_->pack_start(hint, Gtk::PACK_SHRINK);
  }
  if (!selection_.empty()) {
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    Gtk::Button& clear = labelledButton(nullptr, "Clear selection", "shared-files-clear-selection", "diro-text");
    clear.signal_clicked().connect(sound::DiroOsSoundControls::press(clear, [this] {
      selection_.clear();
      rebuildSoon_.ask();
    }));
    Gtk::Button& combineButton = labelledButton(nullptr, "Combine into one orb", "shared-files-combine", "diro-filled");
    // Follows the test at the start of combine(), so the button is not offered where the click
    // would do nothing: one selected file shows it greyed out, two enable it.
    combineButton.set_sensitive(selection_.size() >= 2 && !busy_);
    combineButton.signal_clicked().connect(sound::DiroOsSoundControls::press(combineButton, [this] {
      lifetime_.spawn(combine(), "Combining shared files");
    }));
    buttons->pack_start(clear, Gtk::PACK_SHRINK);
    buttons->pack_start(combineButton, Gtk::PACK_SHRINK);
    header_->pack_start(*buttons, Gtk::PACK_SHRINK);
  }
  header_->show_all();
}

// Serves both loaders. The size also decides the key: 88 from fillMain gives shared-files-loading,
// and 24 from fillStatus gives shared-files-refreshing.
Gtk::Widget& DiroVeshOrbsScreen::loader(double size) {
  dashboard::DiroAlephLoader::Options options;
  options.size = size;
  options.turnPeriod = std::chrono::milliseconds(5000);
  options.color = dashboard::diroCommunityAction(*this, ui::Theme::of(*this).colorScheme.primary);
  options.label = "Loading";
  options.frames = options_.frames;
  auto* emblem = Gtk::make_managed<dashboard::DiroAlephLoader>(options);
  emblem->set_halign(Gtk::ALIGN_CENTER);
  emblem->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*emblem, size > 24 ? "shared-files-loading" : "shared-files-refreshing");
  return *emblem;
}

// Reports on loading and errors only while orbs stay visible below; with none, fillMain shows them
// in the main area. A busy operation gets its small loader here either way.
void DiroVeshOrbsScreen::fillStatus(bool hasOrbs) {
  ui::removeAndDestroyChildren(*status_);
  if (busy_ || (loading_ && hasOrbs)) status_->pack_start(loader(24), Gtk::PACK_SHRINK);
  // The row gives a fixed sentence and not the text of errorText_, because the orbs from before
  // are still there to use.
  if (errorText_ && hasOrbs) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_margin_start(16);
    row->set_margin_end(16);
    ui::setKey(*row, "shared-files-refresh-failed");
    if (auto accessible = row->get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
    Gtk::Label& sentence = ui::wrappingLabel(kRefreshFailed, "diro-body-medium");
    colour(sentence, dashboard::diroCommunityMuted(*this, ui::Theme::of(*this).colorScheme.onSurfaceVariant));
    row->pack_start(sentence, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button& retry = labelledButton(nullptr, "Retry", "shared-files-retry", "diro-text");
    // Held back under the same conditions as the refresh button in the bar, since both start the
    // same load.
    retry.set_sensitive(!loading_ && !busy_);
    retry.signal_clicked().connect(sound::DiroOsSoundControls::press(retry, [this] { startLoad(); }));
    row->pack_start(retry, Gtk::PACK_SHRINK);
    status_->pack_start(*row, Gtk::PACK_SHRINK);
  }
  status_->show_all();
}

// Gives each line its own centred, wrapping label under one icon, so a state can have one sentence
// or several. The column is managed, so the container it is packed into takes it over.
Gtk::Widget& DiroVeshOrbsScreen::emptyState(const std::vector<std::string>& lines, const char* icon) {
  const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
  const ui::Argb muted = dashboard::diroCommunityMuted(*this, scheme.onSurfaceVariant);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_margin_start(24);
  column->set_margin_end(24);
  ui::setKey(*column, "shared-files-empty");
  column->pack_start(*Gtk::make_managed<ui::TintedIcon>(icon, 56, muted), Gtk::PACK_SHRINK);
  for (const std::string& text : lines) {
    Gtk::Label& line = ui::wrappingLabel(text, "diro-body-large");
    line.set_justify(Gtk::JUSTIFY_CENTER);
    line.set_xalign(0.5);
    colour(line, dashboard::diroCommunityInk(*this, scheme.onSurface));
    column->pack_start(line, Gtk::PACK_SHRINK);
  }
  return *column;
}

// Makes the given widget the only child of the main area. One that is already there is neither
// removed nor packed again, so the canvas or the list stays in place through rebuilds that do not
// change the view.
void DiroVeshOrbsScreen::placeMain(Gtk::Widget& widget) {
  for (Gtk::Widget* child : main_->get_children()) {
    if (child == &widget) continue;
    // The canvas and the directory are the screen's own and are only taken out.
    ui::removeAndDestroy(*main_, *child);
  }
  if (widget.get_parent() != main_) main_->pack_start(widget, Gtk::PACK_EXPAND_WIDGET);
  widget.show();
  main_->show_all();
}

// The order of the cases matters. Being signed out outranks everything, and loading comes before
// the error, so a retry with nothing to show gives the loader instead of the old message. As soon
// as there are orbs, loading and errors no longer take the main area.
void DiroVeshOrbsScreen::fillMain(const std::vector<DiroVeshOrb>& orbs) {
  if (!accountId_) {
    placeMain(emptyState({"Sign in to receive shared files."}, "avatar-default-symbolic"));
  } else if (loading_ && orbs.empty()) {
    placeMain(loader(88));
  } else if (errorText_ && orbs.empty()) {
    placeMain(emptyState({*errorText_}, "network-offline-symbolic"));
  } else if (orbs.empty() && sentTab_) {
    placeMain(emptyState({"Your sent files will appear here."}, "weather-clear-symbolic"));
  } else if (orbs.empty()) {
    placeMain(emptyState({"Your shared universe is waiting.", "Files sent to you become their own orbs."},
                         "weather-clear-symbolic"));
  } else if (filesView_) {
    showDirectory();
  } else {
    showCanvas(orbs);
  }
}

// Collects the complete inputs at every rebuild, so the canvas takes on the present selection,
// motion and permitted actions whether it is new or updated.
void DiroVeshOrbsScreen::showCanvas(const std::vector<DiroVeshOrb>& orbs) {
  DiroVeshOrbitCanvasInputs inputs;
  inputs.orbs = orbs;
  // The canvas gets a pointer to the screen's own turn_, so the value is not lost when a canvas is
  // replaced by another.
  inputs.rotation = &turn_;
  inputs.spinning = motionEnabled_;
  inputs.selectedShareIds = std::set<std::string>(selection_.begin(), selection_.end());
  inputs.onToggleSpin = [this] { toggleSpin(); };
  inputs.onOpen = [this](const DiroVeshOrb& orb) { openOrb(orb); };
  // On the Sent tab no select, combine or initiate handler is set. On the Received tab selecting
  // stays possible during an operation, but the two drop handlers are left empty until it ends and
  // a rebuild sets them again.
  if (!sentTab_) {
    inputs.onSelect = [this](const DiroVeshOrb& orb) { toggleSelection(orb); };
    if (!busy_) {
      inputs.onCombine = [this](DiroVeshOrb dragged, DiroVeshOrb target) {
        return combineDropped(std::move(dragged), std::move(target));
      };
      inputs.onInitiate = [this](DiroVeshOrb dragged, DiroVeshOrb target) {
        return initiateDropped(std::move(dragged), std::move(target));
      };
    }
  }
  // A new account or tab starts a fresh canvas.
  const std::string identity = "vesh-" + accountId_.value_or("") + "-" + (sentTab_ ? "true" : "false");
  // For account u1 the identity is vesh-u1-false on Received and vesh-u1-true on Sent, so a change
  // of tab replaces the canvas. With the same identity it is only updated and keeps what it holds
  // itself.
  if (!canvas_ || identity != canvasIdentity_) {
    // The old canvas is taken out of its parent before the assignment below destroys it, so the
    // main box is not left holding it.
    if (canvas_ && canvas_->get_parent()) canvas_->get_parent()->remove(*canvas_);
    canvas_ = std::make_unique<DiroVeshOrbitCanvas>(std::move(inputs), frames_);
    canvasIdentity_ = identity;
  } else {
    canvas_->update(std::move(inputs));
  }
  placeMain(*canvas_);
}

// Puts the present collections into collections_ at each call but makes the list only once; the
// list draws on that same object, so it need not be rebuilt for new contents.
void DiroVeshOrbsScreen::showDirectory() {
  collections_.assign(sharedCollections());
  if (!directory_) {
    const int side = 16;
    // Cards are made on request, by index into collections_, and not all at once here.
    directory_ = std::make_unique<ui::ListView>(
        collections_, [this](int index) { return collectionCard(collections_.at(index)); },
        ui::ListViewOptions{.rowSpacing = 10,
                            .padding = {side, 4, side, 24},
                            .dropFocusOnDrag = true,
                            .frames = options_.frames});
    ui::setKey(*directory_, "shared-files-directory");
  }
  // The list already has 16 of padding inside, so the margin adds only the rest: 16 + 16 = 32 on a
  // tablet, and 16 + 0 otherwise. It is set outside the block above so that a list made in one
  // form follows a change to the other.
  const int side = tablet() ? 32 : 16;
  directory_->set_margin_start(tablet() ? side - 16 : 0);
  directory_->set_margin_end(tablet() ? side - 16 : 0);
  placeMain(*directory_);
}

// Makes one row of the list and hands its ownership to the caller. The widgets inside are managed
// and go with the card, so the handlers below must not rely on the collection passed in.
std::unique_ptr<Gtk::Widget> DiroVeshOrbsScreen::collectionCard(const DiroSharedFileCollection& collection) {
  const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
  const ui::Argb ink = dashboard::diroCommunityInk(*this, scheme.onSurface);
  const ui::Argb muted = dashboard::diroCommunityMuted(*this, scheme.onSurfaceVariant);
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  card->get_style_context()->add_class("diro-card");
  card->set_size_request(-1, 72);

  auto* open = Gtk::make_managed<Gtk::Button>();
  open->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*open, "shared-folder-open-" + collection.id);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  line->pack_start(*Gtk::make_managed<ui::TintedIcon>("folder-symbolic", 28, dashboard::diroCommunityAccent(*this, scheme.primary)),
                   Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<Gtk::Label>(collection.name);
  title->set_xalign(0);
  // A long name is cut with an ellipsis, so it cannot push the actions menu out of the row.
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->get_style_context()->add_class("diro-title-medium");
  colour(*title, ink);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(std::to_string(collection.shares.size()) + " " +
                                                 filesWord(collection.shares.size()));
  subtitle->set_xalign(0);
  subtitle->get_style_context()->add_class("diro-body-medium");
  colour(*subtitle, muted);
  words->pack_start(*title, Gtk::PACK_SHRINK);
  words->pack_start(*subtitle, Gtk::PACK_SHRINK);
  line->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  open->add(*line);
  // The handler keeps its own copy of the shares: the collection is a reference into collections_,
  // whose contents the next showDirectory replaces while this card may still be clicked.
  const DiroVeshOrb shares = collection.shares;
  open->signal_clicked().connect(sound::DiroOsSoundControls::press(*open, [this, shares] { openOrb(shares); }));
  card->pack_start(*open, Gtk::PACK_EXPAND_WIDGET);

  // The actions menu, with the number of unopened shares on its icon.
  auto* menu = Gtk::make_managed<Gtk::MenuButton>();
  menu->set_relief(Gtk::RELIEF_NONE);
  menu->set_tooltip_text("Collection actions");
  menu->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*menu, "shared-folder-actions-" + collection.id);
  if (auto accessible = menu->get_accessible()) accessible->set_name("Collection actions");
  auto* glyph = Gtk::make_managed<Gtk::Overlay>();
  glyph->add(*Gtk::make_managed<ui::TintedIcon>("view-more-symbolic", 24, ink));
  // The badge appears only for a count above zero. It lies over the icon as an overlay, so the
  // menu button keeps its size with or without it.
  if (collection.unreadCount() > 0) {
    auto* badge = Gtk::make_managed<Gtk::Label>(std::to_string(collection.unreadCount()));
    ui::setKey(*badge, "shared-folder-unread-" + collection.id);
    // The text colour is derived from the fill, so the number stays readable whatever action
    // colour the theme gives.
    const ui::Argb fill = dashboard::diroCommunityAction(*this, scheme.primary);
    ui::setOwnLook(*badge, "background-color: " + ui::cssColor(fill) + "; color: " +
                               ui::cssColor(dashboard::diroAccentInk(fill)) +
                               "; border-radius: 8px; padding: 0 4px; font-size: 11px; font-weight: 700;");
    badge->set_halign(Gtk::ALIGN_END);
    badge->set_valign(Gtk::ALIGN_START);
    glyph->add_overlay(*badge);
  }
  menu->add(*glyph);
  auto* popover = Gtk::make_managed<Gtk::Popover>(*menu);
  // Without a transition the popover closes at once, and is not still fading out while the chosen
  // action begins.
  popover->set_transitions_enabled(false);
  popover->get_style_context()->add_class("diro-popup-menu");
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  items->set_margin_top(4);
  items->set_margin_bottom(4);
  // Builds one menu entry. The helper itself captures by reference because it is called only
  // inside this function, but the click handler outlives it and so copies the popover pointer and
  // the action.
  auto item = [&](const std::string& text, const std::string& key, std::function<void()> act) {
    auto* button = Gtk::make_managed<Gtk::Button>(text);
    button->set_relief(Gtk::RELIEF_NONE);
    ui::setKey(*button, key);
    if (auto* label = dynamic_cast<Gtk::Label*>(button->get_child())) label->set_xalign(0);
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [popover, act] {
      // The menu is closed before the action starts, so it is not left open over whatever the
      // action brings up.
      popover->popdown();
      act();
    }));
    items->pack_start(*button, Gtk::PACK_SHRINK);
  };
  // Copied for the same reason as the shares above: renaming and unmerging run as tasks and may go
  // on after the list's contents were replaced.
  const DiroSharedFileCollection chosen = collection;
  item("Rename", "shared-collection-rename", [this, chosen] {
    lifetime_.spawn(renameCollection(chosen), "Renaming a shared collection");
  });
  // Offered only where there is something to separate: a collection from one sender has just
  // Rename, one from two or more has both entries.
  if (collection.senderUids.size() > 1) {
    item("Unmerge senders", "shared-collection-unmerge", [this, chosen] {
      lifetime_.spawn(unmergeCollection(chosen), "Unmerging a shared collection");
    });
  }
  // The entries are shown here explicitly, because show_all on the card does not reach into a
  // popover.
  items->show_all();
  popover->add(*items);
  menu->set_popover(*popover);
  card->pack_start(*menu, Gtk::PACK_SHRINK);
  card->show_all();
  return card;
}

}  // namespace diro::cloud::pages
