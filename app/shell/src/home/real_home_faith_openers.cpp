// The faith apps the home opens: the church, the Aleph reader, the Throne Room, the Divizivir
// study workspace and its living chat.

#include <diro/shell/real_home.h>

#include <diro/church/church_library.h>
#include <diro/church/pages/church_screen.h>
#include <diro/dashboard/aleph_library.h>
#include <diro/dashboard/aleph_reader.h>
#include <diro/desktop/pages/throne_room.h>
#include <diro/desktop/pages/throne_workspaces.h>
#include <diro/devices/diro_ostrel_local_context.h>
#include <diro/study/dizododav_progress.h>
#include <diro/study/pages/dizododav_entry.h>

#include <array>
#include <utility>

namespace diro::shell {

namespace {

// selectLocally throws this text as a StateError when it has no context to ask.
constexpr const char* kDizododavUnavailable = "Divizivir UL is unavailable.";
// The trailing space is part of the match. churchSectionOf uses this one constant both for the
// prefix test and for the length it cuts off, so the two cannot drift apart.
constexpr std::string_view kSectionPrefix = "section: ";

// The signed-in user's identity token, asked of the session when the page needs one.
platform::Task<std::string> idTokenOf(std::shared_ptr<accounts::DiroAuthController> session) {
  // The session arrives by value, so the coroutine's own frame holds it across the wait, even if
  // the function that started the task has been destroyed by then.
  std::string token = co_await session->requireIdToken();
  co_return token;
}

// The returned function shares ownership of the session and starts a new request at each call. No
// token is kept here.
std::function<platform::Task<std::string>()> idTokenProvider(std::shared_ptr<accounts::DiroAuthController> session) {
  return [session = std::move(session)] { return idTokenOf(session); };
}

// The reader's loads keep their library for as long as they run.
platform::Task<std::vector<dashboard::DiroAlephEntry>> loadAleph(std::shared_ptr<dashboard::DiroAlephLibrary> library) {
  std::vector<dashboard::DiroAlephEntry> entries = co_await library->load();
  co_return entries;
}

// Picks one of the context's two selections by `conqueror`. The context and the question are taken
// by value because the coroutine still needs them after its caller has returned.
platform::Task<platform::OrderedJson> selectLocally(std::shared_ptr<devices::OstrelLocalContext> context,
                                                    bool conqueror, std::string question) {
  // Both selections below go through the pointer, so the missing context has to be caught first.
  // dizododavSelector passes null once the home is gone or while it has no assistants.
  if (!context) throw StateError(kDizododavUnavailable);
  platform::Task<platform::OrderedJson> selecting =
      conqueror ? context->selectConqueror(std::move(question)) : context->select(std::move(question));
  platform::OrderedJson selected = co_await std::move(selecting);
  co_return selected;
}

// The study entry's selector slot takes plain Json while the living chat takes the ordered form as
// it is, so only openDizododavLibrary wraps its selection in this. A failed selection passes
// through the wait unconverted.
platform::Task<platform::Json> asJson(platform::Task<platform::OrderedJson> selecting) {
  platform::OrderedJson selected = co_await std::move(selecting);
  co_return platform::Json(selected);
}

// An argument without the prefix, an empty one and an unknown key all end at the sacraments
// section, so the church opens whatever the target says. The prefix is 9 characters long: for
// "section: abc" the name compared with the section keys is "abc".
church::DiroChurchSection churchSectionOf(const std::string& argument) {
  if (argument.starts_with(kSectionPrefix)) {
    const std::string name = argument.substr(kSectionPrefix.size());
    for (church::DiroChurchSection section : church::kDiroChurchSections) {
      if (church::diroChurchSectionKey(section) == name) return section;
    }
  }
  return church::DiroChurchSection::sacraments;
}

// The ids are matched exactly: "word" gives "Living Word", while "Word" gives nothing. The empty
// result is what makes openDizododavZarezeDudo open no chat.
std::optional<std::string> livingChatTitle(const std::string& personaId) {
  static const std::array<std::pair<const char*, const char*>, 3> kTitles = {
      {{"kaelo", "Kaelo"}, {"god", "God"}, {"word", "Living Word"}}};
  for (const auto& [id, title] : kTitles) {
    if (personaId == id) return title;
  }
  return std::nullopt;
}

// The library's address is there only while someone is signed in; the page opens either way
// and its loads say why they failed.
std::unique_ptr<Gtk::Widget> alephReaderFor(std::shared_ptr<accounts::DiroAuthController> session) {
  std::weak_ptr<accounts::DiroAuthController> weak = session;
  auto library = std::make_shared<dashboard::DiroAlephLibrary>(
      [weak]() -> std::string {
        // This runs each time the address is asked for, not when the page is built, so a user who
        // signs in later is seen. A session that is gone and one without a uid fail with the same
        // sign-in message.
        std::shared_ptr<accounts::DiroAuthController> now = weak.lock();
        if (!now || !now->uid()) throw FormatError(dashboard::DiroAlephLibrary::kSignInFirst);
        return now->configuration().documentsRoot();
      },
      idTokenProvider(session),
      // The session's own clients: the project's hosts are reached as the session reaches them.
      session->httpClientFactory());
  // The reader starts with an empty list and gets its entries through the loader. The loader
  // shares the library, which therefore outlives this function.
  return std::make_unique<dashboard::DiroLiteAlephReader>(std::vector<dashboard::DiroAlephEntry>{},
                                                           [library] { return loadAleph(library); });
}

// The study library's clients from the session's own (none when the session has none: the
// library's plain one, bound as it binds it).
study::DizododavLibrary::HttpClientFactory sessionClients(const std::shared_ptr<accounts::DiroAuthController>& session) {
  auto clients = session->httpClientFactory();
  // An empty factory must be passed on as null. Wrapped in the lambda below it would look usable
  // and fail only when a client is made.
  if (!clients) return nullptr;
  // The options the library passes are dropped, because the session's factory takes none.
  return [clients](const platform::HttpClientOptions&) { return clients(); };
}

}  // namespace

// The documents address is read here, once, whereas the Aleph library asks for it through a
// function. The finished library is moved into the screen.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildChurch(const std::string& argument) const {
  church::DiroChurchLibrary library(setup_.session->configuration().documentsRoot(), idTokenProvider(setup_.session),
                                    setup_.session->httpClientFactory());
  return church::diroLiteChurch(std::move(library), churchSectionOf(argument));
}

// The Throne Room's own Aleph builder uses the same helper, so the reader is set up alike from
// both places.
std::unique_ptr<Gtk::Widget> RealDiroHome::buildAlephReader() const { return alephReaderFor(setup_.session); }

void RealDiroHome::openThroneRoom() {
  // None of the four builders captures the home: the Aleph one holds the session and the others
  // hold nothing. That is why they need no lifetime ticket.
  open(std::make_unique<desktop::DiroLiteThroneRoom>(desktop::DiroLiteThroneRoom::Builders{
      .aleph = [session = setup_.session](const Gtk::Widget&) { return alephReaderFor(session); },
      .judah = [](const Gtk::Widget&) -> std::unique_ptr<Gtk::Widget> { return std::make_unique<desktop::DiroLiteJudah>(); },
      .treasury = [](const Gtk::Widget&) -> std::unique_ptr<Gtk::Widget> {
        return std::make_unique<desktop::DiroLiteTreasury>();
      },
      .developer = [](const Gtk::Widget&) -> std::unique_ptr<Gtk::Widget> {
        return std::make_unique<desktop::DiroLiteDeveloper>(kPlatformLabel, kBridgeLabel);
      },
  }));
}

// The returned function may outlive the home, so it carries a ticket. The context is looked up
// anew for each question, so assistants that appear or change after the page opened are used.
std::function<platform::Task<platform::OrderedJson>(std::string question)> RealDiroHome::dizododavSelector(bool conqueror) {
  return [this, ticket = lifetime_.ticket(), conqueror](std::string question) {
    std::shared_ptr<devices::OstrelLocalContext> context;
    // The ticket must be tested first, since `assistants_` is read through `this`. The copied
    // pointer then keeps the context alive for the whole selection.
    if (ticket.holds() && assistants_) context = assistants_->localContext;
    return selectLocally(std::move(context), conqueror, std::move(question));
  };
}

void RealDiroHome::openDizododavLibrary() {
  std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  std::weak_ptr<accounts::DiroAuthController> weak = session;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  open(std::make_unique<study::pages::DizododavEntry>(study::pages::DizododavEntrySetup{
      .ownerIdProvider = [weak] {
        // A session that is gone and a signed-out one both give an empty owner id.
        std::shared_ptr<accounts::DiroAuthController> now = weak.lock();
        return now ? now->uid().value_or("") : std::string();
      },
      .idTokenProvider = idTokenProvider(session),
      .authController = session,
      .localContextSelector = [select = dizododavSelector(true)](std::string question) {
        // The study entry asks with the conqueror selection; the living chat opened from it asks
        // with the ordinary one.
        return asJson(select(std::move(question)));
      },
      .livingChatOpener = [this, ticket](const std::string& personaId, const std::string& initialDraft) {
        if (ticket.holds()) openDizododavZarezeDudo(personaId, initialDraft);
      },
      // The latest tracker replaces the one kept; an entry that has none yet keeps it.
      .progressCallback = [this, ticket](std::shared_ptr<study::DizododavProgress> progress) {
        // openDizododavZarezeDudo reads the tracker kept here when the user interacts with the
        // chat.
        if (ticket.holds() && progress) dizododavProgress_ = std::move(progress);
      },
      // A function of the session's project, reached through the session's own clients.
      .library = {.endpoint = session->configuration().functionsOrigin + "/dizododavLibrary",
                  .makeHttpClient = sessionClients(session)},
  }));
}

void RealDiroHome::openDizododavZarezeDudo(const std::string& personaId, const std::string& initialDraft) {
  const std::optional<std::string> title = livingChatTitle(personaId);
  // An unknown persona ends here without a message, before any chat is made.
  if (!title) return;
  openServiceChat("chat_bubble", personaId, *title,
                  DiroServiceChatExtras{
                      .initialDraft = initialDraft,
                      .studyContext = dizododavSelector(false),
                      .onStudyInteraction =
                          [this, ticket = lifetime_.ticket()] {
                            // The tracker is read at each interaction, so one handed over after
                            // the chat opened is the one told. With no tracker kept yet, the
                            // interaction is not counted.
                            if (ticket.holds() && dizododavProgress_) dizododavProgress_->observeInteraction();
                          },
                  });
}

}  // namespace diro::shell
