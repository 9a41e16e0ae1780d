/*
 * Shows the built-in apps as a list of cards and opens the chosen one as a page of its own. The
 * catalogue from diroNativeApps() is copied into a list model, and the list turns each entry into
 * a card when it asks for that row. A click travels from the card through its callback to open(),
 * which picks the page by the app's id and pushes it on the navigator. The session given to the
 * constructor is only passed on: to the player as its auth, and to the search function handed to
 * the YouTube page.
 */
#include <diro/desktop/pages/native_apps_screen.h>

#include "tools/tool_elements.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/media/pages/youtube_screen.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>

#include <diro_engine/errors.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::desktop {
namespace {

// These ids tie the catalogue, the icon choice and the branches of open() together, and also serve
// as widget keys and route names. An app added to the catalogue needs a branch in open() too, or
// its card throws when clicked.
constexpr const char* kMediaPlayer = "diro.media-player";
constexpr const char* kYoutube = "diro.youtube";

// Every id other than the media player's gets the video icon, so a new app falls back to it
// without an error.
const char* iconOf(const std::string& id) {
  return id == kMediaPlayer ? "media-playback-start-symbolic" : "video-x-generic-symbolic";
}

// The wide layout: a dashboard palette on a screen of 760 or more.
bool wide(const Gtk::Widget& context) {
  // Both conditions must hold: a screen 1200 wide without a palette still gets the narrow cards.
  return ui::MediaQuery::of(context).width >= dashboard::DiroDashModuleFrame::kTabletWidth &&
         dashboard::diroCommunityPalette(context) != nullptr;
}

// The caller owns the returned card, and the card owns the managed widgets inside it. The context
// is read only while the card is built; onOpen later gets the card itself as its context.
std::unique_ptr<Gtk::Widget> appCard(const Gtk::Widget& context, const DiroNativeApp& app,
                                     std::function<void(const Gtk::Widget&)> onOpen) {
  // Appearance, width and colours are read once here and written into fixed styles and sizes, so a
  // change of any of them shows only on a card that is built again.
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  const bool large = wide(context);
  const tools::ToolColours c = tools::toolColours(context);
  auto card = std::make_unique<Gtk::Button>();
  ui::setKey(*card, app.id);
  card->set_size_request(-1, large ? 104 : 80);
  ui::setOwnLook(*card, "background-image: none; box-shadow: none; background-color: " + ui::cssColor(c.surface) +
                            "; border: 1px solid " + ui::cssColor(c.border) + "; border-radius: " +
                            std::to_string(large ? 24 : 16) + "px;");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->set_border_width(large ? 16 : 10);
  // The awake glyph is smaller because it gets a box around it: 24 plus a border of 8 on both
  // sides makes 40 pixels, against a bare 32 otherwise.
  auto* glyph = Gtk::make_managed<ui::TintedIcon>(iconOf(app.id), awake ? 24 : 32, c.accent);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  if (awake) {
    // A small box with a thin border in the theme's outline colour.
    auto* box = Gtk::make_managed<Gtk::Box>();
    ui::setKey(*box, "native-app-glyph-" + app.id);
    box->set_border_width(8);
    box->pack_start(*glyph);
    box->set_valign(Gtk::ALIGN_CENTER);
    ui::setOwnLook(*box, "border: 1px solid " + ui::cssColor(ui::Theme::of(context).colorScheme.outline) +
                             "; border-radius: 8px;");
    row->pack_start(*box, Gtk::PACK_SHRINK);
  } else {
    row->pack_start(*glyph, Gtk::PACK_SHRINK);
  }
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  words->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<Gtk::Label>(app.title);
  title->set_xalign(0);
  ui::setOwnLook(*title, std::string(large ? "font-family: \"Libre Caslon Display\", serif; font-size: 24px;"
                                           : "font-size: 17px;") +
                             " font-weight: 600; color: " + ui::cssColor(c.ink) + ";");
  auto* description = Gtk::make_managed<Gtk::Label>(app.description);
  description->set_xalign(0);
  description->set_line_wrap(true);
  ui::setOwnLook(*description, "font-size: 14px; color: " + ui::cssColor(c.muted) + ";");
  words->pack_start(*title, Gtk::PACK_SHRINK);
  words->pack_start(*description, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* arrow = Gtk::make_managed<ui::TintedIcon>(awake ? "go-up-symbolic" : "go-next-symbolic", 20, c.muted);
  arrow->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*arrow, Gtk::PACK_SHRINK);
  card->add(*row);
  // The tap plays no press sound: the page that opens plays the route's.
  Gtk::Button& tapped = *card;
  // The plain reference to the button is kept in the button's own signal, so the handler does not
  // outlive what it refers to.
  card->signal_clicked().connect([&tapped, onOpen = std::move(onOpen)] { onOpen(tapped); });
  return card;
}

platform::Task<platform::Json> signedOut() {
  throw accounts::FirebaseCallableRestException("unauthenticated", "Nobody is signed in.", 401);
  // The co_return is never reached, but it makes this function a coroutine. The exception is
  // therefore raised inside the task's body and goes to its promise; without this line it would
  // leave the plain call itself.
  co_return platform::Json();
}

// The screen's list of the two cards, 12 apart, framed like every dashboard module.
class AppsList : public Gtk::Box {
 public:
  // The list is built on apps_, so apps_ has to stay declared before list_. The screen is held by
  // reference, as this widget goes into the frame that the screen packs.
  explicit AppsList(DiroNativeAppsScreen& screen)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        apps_([](const DiroNativeApp& app) { return app.id; },
              std::vector<DiroNativeApp>(diroNativeApps().begin(), diroNativeApps().end())),
        list_(apps_,
              [this, &screen](int index) {
                // The click handler keeps its own copy of the app, because it runs long after this
                // row-building call has returned.
                const DiroNativeApp app = apps_.at(index);
                return appCard(*this, app, [&screen, app](const Gtk::Widget& context) { screen.open(context, app); });
              },
              {.rowSpacing = 12, .padding = {16, 16, 16, 16}}) {
    ui::setKey(*this, "native-apps-body");
    ui::setKey(list_, "native-apps-list");
    // With no sideways scrolling the cards keep to the list's width, and long descriptions wrap
    // instead of running out of view.
    list_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
  }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::Box::on_size_allocate(allocation);
    // Setting a margin queues a new resize, which does not belong in the middle of an allocation,
    // so the change is only asked for here. Once applyMargins() has run, the flag matches the
    // width again and further allocations ask for nothing.
    if (wide(*this) != wideMargins_) marginsSoon_.ask();
  }

 private:
  // On wide screens the cards stand further in from the frame's edges (and its top).
  void applyMargins() {
    // The width is looked at again here, since it may have changed between the request and this
    // call.
    wideMargins_ = wide(*this);
    const int extra = wideMargins_ ? kWideExtraMargin : 0;
    // On a wide screen the margin of 16 adds to the list's padding of 16, so cards stand 32 in at
    // the sides and the top. The bottom gets no extra margin.
    list_.set_margin_start(extra);
    list_.set_margin_end(extra);
    list_.set_margin_top(extra);
  }

  static constexpr int kWideExtraMargin = 16;
  ui::VectorListModel<DiroNativeApp> apps_;
  ui::ListView list_;
  bool wideMargins_ = false;
  // Declared last, so it is destroyed first, before the list that its callback touches.
  ui::RebuildSoon marginsSoon_{[this] { applyMargins(); }};
};

}  // namespace

// The array is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its length is part of the type: a new entry changes the number here, in the static
// array and in the declaration.
const std::array<DiroNativeApp, 2>& diroNativeApps() {
  static const std::array<DiroNativeApp, 2> apps{{
      {kMediaPlayer, DiroNativeAppsScreen::kMediaPlayerTitle, "Play audio and video through Orvonix OS."},
      {kYoutube, "YouTube", "Search and play YouTube videos simply."},
  }};
  return apps;
}

// The session is borrowed, not owned, and may be null; searches then fail as signed out.
DiroNativeAppsScreen::DiroNativeAppsScreen(accounts::DiroAuthController* session)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), session_(session) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "native-apps-screen");
  auto* title = Gtk::make_managed<Gtk::Label>("Apps");
  title->get_style_context()->add_class("diro-app-bar-title");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title}),
             Gtk::PACK_SHRINK);
  auto* frame = Gtk::make_managed<dashboard::DiroDashModuleFrame>(
      std::make_unique<AppsList>(*this),
      dashboard::DiroDashModuleFrame::Options{.maxWidth = 1160, .halign = Gtk::ALIGN_FILL, .valign = Gtk::ALIGN_FILL});
  pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
  // Widgets start hidden in GTK 3, so the children have to be shown once they are all packed.
  show_all_children();
}

DiroNativeAppsScreen::~DiroNativeAppsScreen() = default;

// The context serves only to find the navigator, so any widget below it will do; the cards pass
// themselves.
void DiroNativeAppsScreen::open(const Gtk::Widget& context, const DiroNativeApp& app) {
  std::unique_ptr<Gtk::Widget> page;
  if (app.id == kMediaPlayer) {
    // No file is given: the player opens empty.
    page = std::make_unique<media::DiroNativeMediaPlayerScreen>(
        devices::DiroMethodChannelNativeAppsBridge::instance(),
        media::DiroNativeMediaPlayerOptions{.auth = session_, .title = kMediaPlayerTitle});
  } else if (app.id == kYoutube) {
    page = std::make_unique<media::DiroYoutubeScreen>(youtubeSearch());
  } else {
    // Thrown before the push, so an unknown id leaves the navigator as it was.
    throw StateError("Unknown native app " + app.id + ".");
  }
  // Nothing here waits for the page to close, so the route's result is dropped on purpose.
  ui::RouteResult ignored = ui::Navigator::of(context).push(
      std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{app.id}));
  (void)ignored;
}

media::DiroYoutubeSearch DiroNativeAppsScreen::youtubeSearch() const {
  // The pointer is copied so that the search function does not capture the screen. It may outlive
  // the screen, but not the session.
  accounts::DiroAuthController* session = session_;
  return media::DiroYoutubeSearch([session](std::string name, platform::Json data) {
    // The check runs at each search, so without a session the YouTube page still opens and only
    // its searches fail, with code 401. The lambda names no return type, so both returns must
    // yield the same task type.
    if (!session) return signedOut();
    return session->callAuthenticated(std::move(name), std::move(data));
  });
}

}  // namespace diro::desktop
