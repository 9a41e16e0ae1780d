#include "remote_browser_state.h"

#include <diro/correction/wendril_exclusion.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>

#include <gtkmm/image.h>

#include <cmath>

namespace diro::browser {

namespace {

Gtk::Label& line(const char* key, const char* styleClass, int maxLines = 0) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*label, key);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (maxLines > 0) {
    label->set_lines(maxLines);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  label->get_style_context()->add_class(styleClass);
  label->set_no_show_all(true);
  return *label;
}

void showLine(Gtk::Label& label, const std::optional<std::string>& text) {
  if (text) label.set_text(*text);
  label.set_visible(text.has_value());
}

Gtk::Button& iconButton(const char* icon, const std::string& tooltip, const std::string& key) {
  return dashboard::diroIconButton(icon, tooltip, key);
}

}  // namespace

// ---- building -------------------------------------------------------------------------------

void DiroRemoteBrowserPage::State::build() {
  page.get_style_context()->add_class("diro-scaffold");
  ui::setKey(page, "diro-remote-browser");
  page.pack_start(buildAppBar(), Gtk::PACK_SHRINK);
  page.pack_start(buildHeader(), Gtk::PACK_SHRINK);
  page.pack_start(buildViewport(), Gtk::PACK_EXPAND_WIDGET);
  page.pack_start(buildTypingBar(), Gtk::PACK_SHRINK);
  page.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    fitHeader(allocation.get_height());
    placeHeaderSoon.ask();
  });
  page.show_all_children();
  refresh();
}

Gtk::Widget& DiroRemoteBrowserPage::State::buildAppBar() {
  auto* title = Gtk::make_managed<Gtk::Label>("Dodure");
  title->get_style_context()->add_class("diro-app-bar-title");
  std::vector<Gtk::Widget*> actions;
  homeAction = &iconButton("go-home-symbolic", "Home", "diro-remote-home");
  homeAction->signal_clicked().connect(sound::DiroOsSoundControls::press(*homeAction, [this] {
    if (oauthMode()) return;
    address.setText(options.settings.homePage);
    open();
  }));
  actions.push_back(homeAction);
  if (options.applicationAssist && !oauthMode()) {
    fillAction = &iconButton("document-edit-symbolic", "Fill application", "diro-remote-fill");
    fillAction->signal_clicked().connect(
        sound::DiroOsSoundControls::press(*fillAction, [this] { applicationAssistant(); }));
    actions.push_back(fillAction);
  }
  connectionAction = &iconButton("computer-symbolic", "Browser connection", "diro-remote-connection");
  connectionAction->signal_clicked().connect(
      sound::DiroOsSoundControls::press(*connectionAction, [this] { hostSettings(); }));
  actions.push_back(connectionAction);

  bookmarksAction = Gtk::make_managed<Gtk::MenuButton>();
  bookmarksAction->set_image_from_icon_name("user-bookmarks-symbolic", Gtk::ICON_SIZE_BUTTON);
  bookmarksAction->set_tooltip_text("Bookmarks");
  bookmarksAction->get_style_context()->add_class("diro-icon");
  if (auto accessible = bookmarksAction->get_accessible()) accessible->set_name("Bookmarks");
  ui::setKey(*bookmarksAction, "diro-remote-bookmarks");
  bookmarksMenu = Gtk::make_managed<Gtk::Popover>(*bookmarksAction);
  bookmarksMenu->get_style_context()->add_class("diro-popup-menu");
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  items->set_border_width(4);
  auto menuItem = [this, items](const char* label, const char* key, std::function<void()> chosen) {
    auto* item = Gtk::make_managed<Gtk::Button>(label);
    ui::setKey(*item, key);
    item->get_style_context()->add_class("diro-text");
    item->set_halign(Gtk::ALIGN_FILL);
    item->signal_clicked().connect(sound::DiroOsSoundControls::press(*item, [this, chosen = std::move(chosen)] {
      bookmarksMenu->popdown();
      chosen();
    }));
    items->pack_start(*item, Gtk::PACK_SHRINK);
    return item;
  };
  saveBookmarkItem = menuItem("Save bookmark", "diro-bookmark-save", [this] { bookmark(); });
  menuItem("Bookmarks", "diro-bookmark-view", [this] { showBookmarks(); });
  items->show_all();
  bookmarksMenu->add(*items);
  bookmarksAction->set_popover(*bookmarksMenu);
  actions.push_back(bookmarksAction);

  fullScreenAction = &iconButton("view-fullscreen-symbolic", "Full screen", "diro-remote-fullscreen");
  fullScreenAction->signal_clicked().connect(
      sound::DiroOsSoundControls::press(*fullScreenAction, [this] { toggleFullscreen(); }));
  actions.push_back(fullScreenAction);

  appBar = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title, .actions = actions});
  return *appBar;
}

Gtk::Button& DiroRemoteBrowserPage::State::surferButton(const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->pack_start(*Gtk::make_managed<Gtk::Image>("find-location-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>("Dodure"), Gtk::PACK_SHRINK);
  button->add(*content);
  button->set_tooltip_text("Dodure");
  button->get_style_context()->add_class("diro-text");
  button->set_halign(Gtk::ALIGN_START);
  ui::setKey(*button, key);
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [this] { recommend(); }));
  return *button;
}

Gtk::Button& DiroRemoteBrowserPage::State::navigationButton(const char* tooltip, const char* icon, const char* key,
                                                           const char* kind) {
  Gtk::Button& button = iconButton(icon, tooltip, key);
  button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, [this, kind = std::string(kind)] {
    send(kind);
  }));
  navigationButtons.push_back(&button);
  return button;
}

Gtk::Widget& DiroRemoteBrowserPage::State::buildHeader() {
  headerColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  headerColumn->set_border_width(12);

  headerSurferButton = &surferButton("diro-remote-surfer");
  auto* surferBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  surferBox->pack_start(*headerSurferButton, Gtk::PACK_SHRINK);
  surferRow = surferBox;
  surferRow->set_no_show_all(oauthMode());
  headerColumn->pack_start(*surferRow, Gtk::PACK_SHRINK);
  surferMessageLine = &line("diro-surfer-message", "diro-body-medium", 3);
  headerColumn->pack_start(*surferMessageLine, Gtk::PACK_SHRINK);

  // The address bar: a spinner or a search mark, the field, and the open button.
  auto* addressRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  addressSpinner = Gtk::make_managed<Gtk::Spinner>();
  if (auto accessible = addressSpinner->get_accessible()) accessible->set_name("Loading page");
  addressSpinner->set_no_show_all(true);
  addressSpinner->set_valign(Gtk::ALIGN_CENTER);
  addressIcon = Gtk::make_managed<Gtk::Image>("system-search-symbolic", Gtk::ICON_SIZE_BUTTON);
  addressIcon->set_valign(Gtk::ALIGN_CENTER);
  addressIcon->set_no_show_all(true);
  addressRow->pack_start(*addressSpinner, Gtk::PACK_SHRINK);
  addressRow->pack_start(*addressIcon, Gtk::PACK_SHRINK);
  addressField = Gtk::make_managed<ui::TextField>(
      address, ui::TextFieldOptions{.key = "diro-remote-address",
                                    .label = "Search or secure address",
                                    .readOnly = oauthMode(),
                                    .keyboardType = ui::KeyboardType{ui::KeyboardKind::url},
                                    .textInputAction = ui::TextInputAction::go,
                                    .autocorrect = false,
                                    .enableSuggestions = false,
                                    .onSubmitted = [this](const std::string&) { open(); }});
  addressRow->pack_start(*addressField, Gtk::PACK_EXPAND_WIDGET);
  openButton = &iconButton("go-next-symbolic", "Open address or search", "diro-remote-go");
  openButton->set_valign(Gtk::ALIGN_END);
  openButton->signal_clicked().connect(sound::DiroOsSoundControls::press(*openButton, [this] { open(); }));
  addressRow->pack_start(*openButton, Gtk::PACK_SHRINK);
  headerColumn->pack_start(*addressRow, Gtk::PACK_SHRINK);

  // The navigation row scrolls sideways on a narrow screen.
  auto* navigation = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  navigation->pack_start(navigationButton("Back", "go-previous-symbolic", "diro-remote-back", "back"), Gtk::PACK_SHRINK);
  navigation->pack_start(navigationButton("Forward", "go-next-symbolic", "diro-remote-forward", "forward"),
                         Gtk::PACK_SHRINK);
  navigation->pack_start(navigationButton("Reload", "view-refresh-symbolic", "diro-remote-reload", "reload"),
                         Gtk::PACK_SHRINK);
  navigation->pack_start(navigationButton("Stop", "process-stop-symbolic", "diro-remote-stop", "stop"), Gtk::PACK_SHRINK);
  titleLine = Gtk::make_managed<Gtk::Label>("Render browser");
  ui::setKey(*titleLine, "diro-remote-title");
  titleLine->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLine->set_xalign(0);
  titleLine->set_width_chars(12);
  titleLine->set_hexpand(true);
  titleLine->set_margin_start(6);
  titleLine->set_margin_end(6);
  titleLine->get_style_context()->add_class("diro-title-small");
  navigation->pack_start(*titleLine, Gtk::PACK_EXPAND_WIDGET);
  keyboardButton = &iconButton("input-keyboard-symbolic", "Page keyboard", "diro-remote-keyboard");
  keyboardButton->signal_clicked().connect(sound::DiroOsSoundControls::press(*keyboardButton, [this] {
    pageKeyboardShown = !pageKeyboardShown;
    redraw();
  }));
  navigation->pack_start(*keyboardButton, Gtk::PACK_SHRINK);
  navigation->set_size_request(288, -1);
  auto* navigationScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  navigationScroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  navigationScroll->set_propagate_natural_height(true);
  navigationScroll->add(*navigation);
  headerColumn->pack_start(*navigationScroll, Gtk::PACK_SHRINK);

  downloadLine = &line("server-download-status", "diro-body-small", 2);
  downloadLine->set_valign(Gtk::ALIGN_CENTER);
  auto* download = Gtk::make_managed<Gtk::Box>();
  download->set_size_request(-1, 42);
  download->pack_start(*downloadLine, Gtk::PACK_EXPAND_WIDGET);
  download->set_no_show_all(true);
  downloadRow = download;
  headerColumn->pack_start(*downloadRow, Gtk::PACK_SHRINK);
  originLine = &line("diro-remote-origin", "diro-body-small", 1);
  headerColumn->pack_start(*originLine, Gtk::PACK_SHRINK);
  progress = Gtk::make_managed<Gtk::ProgressBar>();
  ui::setKey(*progress, "diro-remote-progress");
  if (auto accessible = progress->get_accessible()) accessible->set_name("Loading page");
  progress->set_size_request(-1, 4);
  progress->set_no_show_all(true);
  progressSpace = Gtk::make_managed<Gtk::Box>();
  progressSpace->set_size_request(-1, 4);
  progressSpace->set_no_show_all(true);
  headerColumn->pack_start(*progress, Gtk::PACK_SHRINK);
  headerColumn->pack_start(*progressSpace, Gtk::PACK_SHRINK);
  verificationLine = &line("diro-remote-verification", "diro-body-medium");
  verificationLine->set_text("This website requires your verification. Complete it in the page below.");
  headerColumn->pack_start(*verificationLine, Gtk::PACK_SHRINK);
  errorLine = &line("diro-remote-error", "diro-field-error", 3);
  headerColumn->pack_start(*errorLine, Gtk::PACK_SHRINK);

  auto scroll = std::make_unique<ui::FittingScroller>();
  headerScroll = scroll.get();
  ui::setKey(*headerScroll, "diro-remote-header");
  headerScroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  headerScroll->set_propagate_natural_height(true);
  headerScroll->add(*headerColumn);
  headerChrome = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, std::move(scroll), [](Gtk::Container& slot) -> Gtk::Widget* {
        // On a tablet the header sits on a rounded card at the top, at most 1240 wide.
        auto* card = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
            .borderRadius = dashboard::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(8)});
        card->add(slot);
        auto* width = Gtk::make_managed<ui::MaxSizeBox>(1240.0, std::nullopt);
        width->add(*card);
        width->set_halign(Gtk::ALIGN_CENTER);
        width->set_margin_start(12);
        width->set_margin_end(12);
        width->set_margin_top(6);
        width->set_margin_bottom(10);
        return width;
      });
  return *headerChrome;
}

Gtk::Widget& DiroRemoteBrowserPage::State::buildViewport() {
  viewport = Gtk::make_managed<Gtk::Overlay>();
  ui::setKey(*viewport, "diro-remote-viewport");
  viewportStack = Gtk::make_managed<Gtk::Stack>();
  viewportStack->set_hexpand(true);
  viewportStack->set_vexpand(true);

  placeholder = Gtk::make_managed<Gtk::Label>("Dodure");
  ui::setKey(*placeholder, "diro-remote-placeholder");
  placeholder->set_line_wrap(true);
  placeholder->set_justify(Gtk::JUSTIFY_CENTER);
  placeholder->get_style_context()->add_class("diro-body-large");
  viewportStack->add(*placeholder, "placeholder");

  pageView = Gtk::make_managed<RemoteBrowserPageView>([this](GdkEvent* event) { return pointerEvent(event); },
                                                      [this](const GdkEventKey& event) { return pageKey(event); },
                                                      [this](bool focused) { pageFocusChanged(focused); });
  ui::setKey(*pageView, "diro-remote-scroll-semantics");
  if (auto accessible = pageView->get_accessible()) accessible->set_name("Web page");
  auto* exclusion = Gtk::make_managed<correction::DiroWendrilExclusion>(*pageView, true);
  viewportStack->add(*exclusion, "page");

  recommendationSlot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  recommendationSlot->pack_start(*Gtk::manage(buildRecommendationList().release()), Gtk::PACK_EXPAND_WIDGET);
  viewportStack->add(*recommendationSlot, "list");
  viewport->add(*viewportStack);

  // Full screen only: Dodure on a surface at the top and the way back.
  auto* floating = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = dashboard::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(4)});
  floatingSurferButton = &surferButton("diro-remote-surfer");
  floating->add(*floatingSurferButton);
  floating->set_halign(Gtk::ALIGN_FILL);
  floating->set_valign(Gtk::ALIGN_START);
  floating->set_margin_start(48);
  floating->set_margin_end(48);
  floating->set_margin_top(8);
  floating->show_all_children();
  floating->set_no_show_all(true);
  fullScreenSurfer = floating;
  viewport->add_overlay(*floating);
  exitFullScreen = &iconButton("view-restore-symbolic", "Exit full screen", "diro-remote-exit-fullscreen");
  exitFullScreen->set_halign(Gtk::ALIGN_END);
  exitFullScreen->set_valign(Gtk::ALIGN_START);
  exitFullScreen->set_margin_top(8);
  exitFullScreen->set_margin_end(8);
  exitFullScreen->set_no_show_all(true);
  exitFullScreen->signal_clicked().connect(
      sound::DiroOsSoundControls::press(*exitFullScreen, [this] { toggleFullscreen(); }));
  viewport->add_overlay(*exitFullScreen);

  viewport->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    viewportSize = {allocation.get_width(), allocation.get_height()};
    resize(allocation.get_width(), allocation.get_height());
  });
  return *viewport;
}

Gtk::Widget& DiroRemoteBrowserPage::State::buildTypingBar() {
  typingBar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  ui::setKey(*typingBar, "diro-remote-typing-bar");
  typingBar->set_border_width(8);
  typingVisibility = &iconButton("view-reveal-symbolic", "Hide typed text", "diro-remote-typing-visibility");
  typingVisibility->signal_clicked().connect(sound::DiroOsSoundControls::press(*typingVisibility, [this] {
    hideTypedText = !hideTypedText;
    typingField->setObscureText(hideTypedText);
    redraw();
  }));
  typingBar->pack_start(*typingVisibility, Gtk::PACK_SHRINK);
  typingField = Gtk::make_managed<ui::TextField>(
      typing, ui::TextFieldOptions{.key = "diro-remote-typing",
                                   .hint = "Type into selected page field",
                                   .autocorrect = false,
                                   .enableSuggestions = false,
                                   .onSubmitted = [this](const std::string&) { sendText(); }});
  typingBar->pack_start(*typingField, Gtk::PACK_EXPAND_WIDGET);
  auto action = [this](const char* icon, const char* tooltip, const char* key, std::function<void()> run) {
    Gtk::Button& button = iconButton(icon, tooltip, key);
    button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(run)));
    typingBar->pack_start(button, Gtk::PACK_SHRINK);
    typingActions.push_back(&button);
  };
  action("mail-send-symbolic", "Send text", "diro-remote-send-text", [this] { sendText(); });
  action("go-jump-symbolic", "Enter", "diro-remote-enter", [this] { send("key", platform::Json{{"key", "Enter"}}); });
  action("edit-clear-symbolic", "Backspace", "diro-remote-backspace",
         [this] { send("key", platform::Json{{"key", "Backspace"}}); });
  typingBar->set_no_show_all(true);
  typingBar->show_all_children();
  return *typingBar;
}

// ---- what is shown ---------------------------------------------------------------------------

void DiroRemoteBrowserPage::State::placeHeader() {
  if (headerChrome) headerChrome->setTablet(dashboard::diroIsTablet(page));
}

void DiroRemoteBrowserPage::State::fitHeader(int pageHeight) {
  const int limit = std::max(1, static_cast<int>(pageHeight * 0.48));
  if (headerScroll && headerScroll->get_max_content_height() != limit) headerScroll->set_max_content_height(limit);
}

void DiroRemoteBrowserPage::State::refresh() {
  refreshSoon.cancel();
  const bool isReady = ready();
  const bool isOwned = owned();
  homeAction->set_sensitive(!oauthMode());
  if (fillAction) fillAction->set_sensitive(isReady);
  connectionAction->set_sensitive(isOwned && !connecting && !oauthMode());
  bookmarksAction->set_sensitive(!oauthMode());
  saveBookmarkItem->set_sensitive(controller && controller->url().has_value());
  appBar->set_visible(!fullScreen);
  headerChrome->set_visible(!fullScreen);

  const bool surferEnabled = surferButtonEnabled();
  headerSurferButton->set_sensitive(surferEnabled);
  floatingSurferButton->set_sensitive(surferEnabled);
  if (!oauthMode()) surferRow->show();
  showLine(*surferMessageLine, surferLine());

  const bool busy = connecting || (controller && controller->loading());
  addressSpinner->set_visible(busy);
  if (busy) {
    addressSpinner->start();
  } else {
    addressSpinner->stop();
  }
  addressIcon->set_visible(!busy);
  openButton->set_sensitive(!connecting);
  for (Gtk::Button* button : navigationButtons) button->set_sensitive(isReady);
  titleLine->set_text(controller && controller->title() ? *controller->title() : "Render browser");

  downloadRow->set_visible(!oauthMode() && controller != nullptr);
  if (!oauthMode() && controller) {
    downloadLine->set_text(controller->serverDownloadNotice().value_or("Checking server download availability…"));
    downloadLine->show();
  }
  showLine(*originLine, controller && controller->frame() ? std::optional<std::string>(controller->urlOrigin())
                                                           : std::nullopt);
  const std::optional<std::string> errorSentence =
      pageError ? pageError : (controller ? controller->errorMessage() : std::nullopt);
  const bool opening = controller && controller->sessionId() && (!controller->frame() || controller->loading());
  const bool progressing = connecting || (!errorSentence && controller && !controller->oauthCallback() && opening);
  progress->set_visible(progressing);
  if (progressing) progress->pulse();
  progressSpace->set_visible(!progressing);
  verificationLine->set_visible(controller && controller->requiresHumanVerification());
  showLine(*errorLine, connecting || (controller && controller->loading()) ? std::nullopt : errorSentence);

  refreshViewport();
  fullScreenSurfer->set_visible(fullScreen);
  exitFullScreen->set_visible(fullScreen);

  typingBar->set_visible(pageKeyboardShown && !fullScreen);
  for (Gtk::Button* button : typingActions) button->set_sensitive(isReady);
  typingVisibility->set_tooltip_text(hideTypedText ? "Show typed text" : "Hide typed text");
  if (auto accessible = typingVisibility->get_accessible()) {
    accessible->set_name(hideTypedText ? "Show typed text" : "Hide typed text");
  }
  typingVisibility->set_image_from_icon_name(hideTypedText ? "view-conceal-symbolic" : "view-reveal-symbolic",
                                             Gtk::ICON_SIZE_BUTTON);
  refreshScrollActions();
  // A size that could not be asked of the page while it was changing is asked once it settled.
  resize(static_cast<int>(std::lround(viewportSize.first)), static_cast<int>(std::lround(viewportSize.second)));
}

void DiroRemoteBrowserPage::State::refreshViewport() {
  if (recommendationsShown) {
    refreshRecommendations();
    viewportStack->set_visible_child("list");
    return;
  }
  if (!controller) {
    followFrame();
    placeholder->set_text(connecting ? "Connecting to your browser…" : "Dodure");
    viewportStack->set_visible_child("placeholder");
    return;
  }
  if (controller->frame()) {
    followFrame();
    viewportStack->set_visible_child("page");
    return;
  }
  placeholder->set_text(controller->oauthCallback()                ? "Authorization response received."
                        : connecting || controller->loading() ? "Loading your page…"
                                                                   : "Dodure");
  viewportStack->set_visible_child("placeholder");
}

void DiroRemoteBrowserPage::State::followFrame() {
  const std::optional<DiroBrowserFramePayload>* bytes = controller ? &controller->frameNotifier().value() : nullptr;
  if (frameImage && (frameImageOwner != controller.get() || !bytes || !*bytes)) {
    // A new session starts with a fresh image; no bytes, no image.
    static_cast<Gtk::Container*>(pageView)->remove(*frameImage);
    frameImage.reset();
    frameImageOwner = nullptr;
  }
  if (!bytes || !*bytes) return;
  const OstrelBrowserController* owner = controller.get();
  DiroRemoteFrameImage::Frame frame{**bytes, controller->shownIdentity(),
                                    [this, owner](const OstrelBrowserFrameIdentityRef& shown) {
                                      framePresented(owner, shown);
                                    }};
  if (!frameImage) {
    frameImage = std::make_unique<DiroRemoteFrameImage>(std::move(frame));
    frameImageOwner = owner;
    pageView->add(*frameImage);
    frameImage->show();
  } else {
    frameImage->setFrame(std::move(frame));
  }
}

}  // namespace diro::browser
