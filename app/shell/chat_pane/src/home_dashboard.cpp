/*
 * Assembles the home page and builds the separate service chat pages, drawing the options of both
 * kinds of chat pane from paneOptions. The dashboard makes the scripture card, the favourites bar
 * and the persona panes first and then hands references to them to the workspace, which arranges
 * them. Persona chats come later, when DiroPersonaPanes calls back into buildPane. A service page
 * is a bare pane, or a pane inside a page that paints its own dark ground.
 */
#include <diro/shell/home_dashboard.h>

#include <diro/page_services/appearance.h>
#include <diro/shell/real_chat_pane.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>

namespace diro::shell {

namespace {

// Every service chat uses this one colour, whatever its id; the persona chats bring their own.
constexpr ui::Argb kServiceChatColor = 0xFFFFD700;

// Copies what all panes share out of the setup. The correction engine, the settings callback and
// the draft keep their defaults, so such a pane falls back to the shared engine. Designated
// initialisers must follow the order in which Options declares its fields.
DiroRealChatPane::Options paneOptions(const DiroHomeChatSetup& setup, DiroChatPersona persona,
                                      std::function<void()> onClose) {
  return {.persona = std::move(persona),
          .account = setup.account,
          .services = setup.services,
          .speech = setup.speech,
          .onOpenCommunity = setup.onOpenCommunity,
          .onConnectAccount = setup.onConnectAccount,
          .onClose = std::move(onClose),
          // The account's name on the user's bubbles ("You" when nobody is signed in).
          .userLabel = setup.userLabel ? setup.userLabel : [] { return std::string(); }};
}

// The catalogue's entries the home opens, in the catalogue's order.
std::vector<page_services::DiroRingPressDestination> supportedOf(
    const std::vector<page_services::DiroRingPressDestination>& catalogue,
    const std::function<bool(const std::string&)>& supported) {
  std::vector<page_services::DiroRingPressDestination> kept;
  for (const page_services::DiroRingPressDestination& entry : catalogue) {
    // Without a predicate nothing is kept, so the favourites bar gets an empty list. With entries
    // a, b, c and a predicate true for a and c, the result is a, c.
    if (supported && supported(entry.id)) kept.push_back(entry);
  }
  return kept;
}

// A page whose ground follows the appearance: near-black teal when awake, near-black blue
// otherwise.
class DarkChatPage : public Gtk::Box {
 public:
  // The page packs the pane but takes a plain reference, so the caller has to hand in a managed
  // widget if the pane is to go with the page.
  explicit DarkChatPage(Gtk::Widget& pane) {
    ui::setKey(*this, "service-chat-ground");
    pack_start(pane, Gtk::PACK_EXPAND_WIDGET);
  }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override {
    Gtk::Box::on_hierarchy_changed(previous);
    // The old subscription is dropped before the new ancestors are searched; otherwise a page that
    // is moved would go on listening to the appearance it has left. With no scope above it, the
    // page is still painted once, below.
    appearance_ = {};
    if (auto* appearance = page_services::DiroAppearanceScope::maybeOf(*this)) {
      appearance_ = appearance->listen([this] { paint(); });
    }
    paint();
  }

 private:
  void paint() {
    // Asks for the appearance at each painting instead of storing it, so the listener needs no
    // argument and the colour cannot lag behind.
    const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
    ui::setOwnLook(*this, "background-color: " + ui::cssColor(awake ? 0xFF050A09 : 0xFF05070A) + ";");
  }
  // Kept as a member because its callback captures the page and must not outlive it.
  platform::Subscription appearance_;
};

}  // namespace

// ownFavorites_ and personas_ read options_, so options_ has to be declared before them in the
// class. A store of its own is made just when the caller gives none. The buildPane lambda captures
// the dashboard and runs later, once the stack has been shown or a tab is pressed.
DiroHomeDashboard::DiroHomeDashboard(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      ownFavorites_(options_.favorites ? nullptr : std::make_unique<dashboard::DiroDashFavoritesStore>()),
      personas_({.buildPane = [this](const DiroPersonaDestination& persona) { return buildPane(persona); },
                 .emitSound = options_.emitSound}) {
  ui::setKey(*this, "diro-home-dashboard");
  scripture_ = std::make_unique<dashboard::DiroDashScriptureCard>(options_.openBible, options_.bible);
  // The bar receives a reference to whichever store is in use, so a store handed in by the caller
  // has to outlive the dashboard.
  favorites_ = std::make_unique<dashboard::DiroDashFavoritesBar>(
      supportedOf(options_.catalogue, options_.supported), options_.openDestination,
      options_.favorites ? *options_.favorites : *ownFavorites_);
  workspace_ = std::make_unique<dashboard::DiroDashWorkspace>(dashboard::DiroDashWorkspaceParts{
      .personaPanes = personas_.panes(),
      .scriptureCard = *scripture_,
      .favoritesBar = *favorites_,
      .personaTabs = personas_.tabs(),
      .onOpenTempleSuite = options_.openTempleSuite,
      .onOpenAccount = options_.openAccount});
  pack_start(*workspace_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

DiroHomeDashboard::~DiroHomeDashboard() = default;

// A persona's pane: its "Back to Temple" opens the temple suite.
Gtk::Widget* DiroHomeDashboard::buildPane(const DiroPersonaDestination& persona) {
  // The widget is managed, so the stack that DiroPersonaPanes adds it to becomes its owner.
  return Gtk::make_managed<DiroRealChatPane>(
      paneOptions(options_.chat, {persona.id, persona.title, persona.label, persona.color}, options_.openTempleSuite));
}

std::unique_ptr<Gtk::Widget> diroServiceChatPage(const DiroHomeChatSetup& setup, std::string icon, std::string id,
                                                 std::string title, std::function<void()> onClose,
                                                 DiroServiceChatExtras extras) {
  (void)icon;  // the panes draw their persona by colour and title
  // These two ids get the page with its own ground; the others are returned as the bare pane.
  const bool dark = id == "bible" || id == "zazev";
  DiroRealChatPane::Options options = paneOptions(setup, {id, title, title, kServiceChatColor}, std::move(onClose));
  // The extras overwrite the fields of a copy, so the shared setup stays as it was. They do so
  // even when empty: a study context already in the setup's services does not reach a service
  // page.
  options.initialDraft = std::move(extras.initialDraft);
  options.services.studyContext = std::move(extras.studyContext);
  options.services.onStudyInteraction = std::move(extras.onStudyInteraction);
  auto pane = std::make_unique<DiroRealChatPane>(std::move(options));
  if (!dark) return pane;
  // Ownership passes from the unique_ptr to the page: release gives the pane up and manage lets
  // the container destroy it. Keeping the unique_ptr as well would delete the pane twice.
  auto page = std::make_unique<DarkChatPage>(*Gtk::manage(pane.release()));
  return page;
}

}  // namespace diro::shell
