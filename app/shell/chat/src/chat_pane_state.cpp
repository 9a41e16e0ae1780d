/*
 * Runs one chat pane: follows the signed-in user, reads the saved conversation, sends turns,
 * starts conversations anew, files them in a journal and puts dictated text in the composer. Work
 * that waits is a coroutine spawned on lifetime_; it takes a ticket before its first wait and
 * checks it afterwards, so a late result cannot touch a pane that is gone or has moved on. A
 * change of user, a load and a refresh start a new generation, which disowns turns begun before. A
 * turn is corrected, given a token and shown, then handed to the pipeline, which stores it through
 * conversation_ while requestAnswer fetches the reply.
 */
#include <diro/shell/chat_pane_state.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/utf16_text.h>
#include <diro/shell/conversation_merge.h>
#include <diro/study/dizododav_living_turn.h>

#include <array>
#include <utility>

namespace diro::shell {

using accounts::DiroAuthStatus;
using accounts::DiroConversationMessage;
using accounts::DiroRenderChatClient;
using accounts::DiroRenderChatResponse;
using accounts::DiroRenderEndpoint;
using platform::LifetimeTicket;
using platform::Task;

namespace {

// The id is a view, so it must point at text that outlives the table, as the string literals below
// do.
struct Route {
  std::string_view personaId;
  DiroRenderEndpoint endpoint;
};

// A persona missing here makes requestAnswer throw, and the user sees kCouldNotComplete. "chef"
// needs no row: it is answered before the table is searched.
constexpr std::array<Route, 9> kRoutes{{
    {"kaelo", DiroRenderEndpoint::kaelo},
    {"word", DiroRenderEndpoint::word},
    {"god", DiroRenderEndpoint::god},
    {"bible", DiroRenderEndpoint::bible},
    {"zazev", DiroRenderEndpoint::zazev},
    {"counselor", DiroRenderEndpoint::counselor},
    {"guide", DiroRenderEndpoint::guide},
    {"zovadozuz", DiroRenderEndpoint::zovadozuz},
    {"missionary", DiroRenderEndpoint::missionary},
}};

// Rethrows the error to sort it by type, so `error` must not be null. An HttpError counts as a
// timeout for one failure kind alone; a refused connection, for example, gives false.
bool isTimeout(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::TimeoutError&) {
    return true;
  } catch (const platform::TimeLimitExceeded&) {
    return true;
  } catch (const platform::HttpError& http) {
    return http.failure() == platform::HttpFailure::timedOut;
  } catch (...) {
  }
  return false;
}

// The sender is part of the key, so "Hello" from the user ("true:Hello") and "Hello" as a reply
// ("false:Hello") stay two messages when histories are merged.
std::string keyOf(const DiroChatMessage& message) {
  return std::string(message.isUser ? "true" : "false") + ":" + message.text;
}

}  // namespace

// The lambdas share ownership of the controller, while `changes` is a plain pointer into it: it
// stays valid because the same Account holds those lambdas.
DiroChatPaneState::Account DiroChatPaneState::Account::of(std::shared_ptr<accounts::DiroAuthController> auth) {
  Account account;
  account.status = [auth] { return auth->status(); };
  account.uid = [auth] { return auth->uid(); };
  account.changes = auth.get();
  account.requireIdTokenForUid = [auth](std::string uid) { return auth->requireIdTokenForUid(std::move(uid)); };
  account.call = [auth](std::string name, platform::Json data) {
    return auth->callAuthenticated(std::move(name), std::move(data));
  };
  account.callForUid = [auth](std::string uid, std::string name, platform::Json data) {
    return auth->callAuthenticatedForUid(std::move(uid), std::move(name), std::move(data));
  };
  return account;
}

DiroChatPaneState::DiroChatPaneState(DiroChatPersona persona, Account account, Services services,
                                     platform::TextEditingController* composer)
    : persona_(std::move(persona)),
      account_(std::move(account)),
      services_(std::move(services)),
      composer_(composer ? *composer : ownComposer_) {
  // Signed out there is no saved history to wait for, so the pane is ready at once. In other
  // states it becomes ready after a load or a refresh, or once the sign-out is known.
  ready_ = account_.status() == DiroAuthStatus::signedOut;
  conversation_ = std::make_shared<accounts::DiroFirebaseConversationAdapter>(account_.call, account_.callForUid);
  // Taken before listening starts, so text already in the composer does not count as the user's
  // typing.
  lastDraft_ = composer_.text();
  draftChanges_ = composer_.listen([this] { recordStudyDraft(); });
}

void DiroChatPaneState::recordStudyDraft() {
  // A notice that leaves the text as it was, such as a moved cursor, is no study activity.
  // lastDraft_ is updated before the busy flags are looked at, so text that changed during a send
  // is not reported later either.
  if (composer_.text() == lastDraft_) return;
  lastDraft_ = composer_.text();
  if (!lastDraft_.empty() && !sending_ && !loading_ && !finalizing_ && services_.onStudyInteraction) {
    services_.onStudyInteraction();
  }
}

DiroChatPaneState::~DiroChatPaneState() { close(); }

// Listens first, then handles the present state by hand, so a user who is already signed in gets
// the history without waiting for a change.
void DiroChatPaneState::start() {
  if (closed_) return;
  if (account_.changes) authChanges_ = account_.changes->listen([this] { handleAuthChanged(); });
  handleAuthChanged();
}

// Also run by the destructor, hence the early return on a second call. closed_ is set first, so
// whatever the next steps set off already finds the pane closed.
void DiroChatPaneState::close() {
  if (closed_) return;
  closed_ = true;
  authChanges_ = {};
  draftChanges_ = {};
  dropLearningClient();
  lifetime_.end();
}

// A load over messages already shown keeps them on screen and shows no loading state.
bool DiroChatPaneState::showsLoading() const {
  return (loading_ || refreshing_ || account_.status() == DiroAuthStatus::restoring) && messages_.empty();
}

// Stays true while a turn is under way; send() refuses a second turn by itself.
bool DiroChatPaneState::canSend() const {
  return ready_ && !historyFailed_ && !loading_ && !conversation_->hasPendingRefresh(persona_.id, account_.uid());
}

void DiroChatPaneState::emit(DiroChatSound sound) const {
  if (services_.emitSound) services_.emitSound(sound);
}

// The two counters move together: generation_ serves ownsTurn, lifetime_ serves the tickets.
// Raising just one would let stale work pass the other check.
void DiroChatPaneState::nextGeneration() {
  ++generation_;
  lifetime_.nextGeneration();
}

// The uid alone is not enough. If a user sends at generation 4, signs out (5) and signs in again
// (6), the uid matches once more, but the old reply belongs to an emptied pane and is dropped.
bool DiroChatPaneState::ownsTurn(const std::string& uid, std::uint64_t generation) const {
  return !closed_ && account_.uid() == uid && generation_ == generation;
}

void DiroChatPaneState::handleAuthChanged() {
  if (closed_) return;
  const std::optional<std::string> uid = account_.uid();
  // Further notices for the same user skip this reset, so messages and draft survive them.
  if (uid != boundUid_) {
    // Another user, a sign-in or a sign-out: the pane starts again, empty.
    nextGeneration();
    boundUid_ = uid;
    loadedUid_.reset();
    // The flags are cleared here because coroutines of the old generation return at their
    // ownership check, before they would clear them. savingJournal_ is left out: a filing outlives
    // the generation and clears its own flag.
    loading_ = refreshing_ = ready_ = historyFailed_ = false;
    messages_.clear();
    composer_.clear();
    voicePrefix_.clear();
    learningUid_.reset();
    dropLearningClient();
    learningNotice_.reset();
    sending_ = finalizing_ = turnInProgress_ = false;
    notice_.reset();
    freshConversation_ = false;
    changed();
  }
  const DiroAuthStatus status = account_.status();
  if (status != DiroAuthStatus::signedIn || !uid) {
    // While the uid is known, messages stay even if the status is not signedIn. Without one the
    // pane is emptied, and it is ready only once the status is signedOut, not while it is still
    // restoring.
    if (!uid) {
      loadedUid_.reset();
      messages_.clear();
      ready_ = status == DiroAuthStatus::signedOut;
      changed();
    }
    return;
  }
  // loadedUid_ limits this to one successful load per user; after a failed load it is still unset,
  // so the next account notice tries again. A conversation just started anew must not be filled
  // with old history.
  if (!freshConversation_ && loadedUid_ != uid && !loading_ && !refreshing_) loadConversation(*uid);
}

void DiroChatPaneState::loadConversation(std::string uid) {
  if (refreshing_ || closed_) return;
  lifetime_.spawn(runLoad(std::move(uid)), "Reading the saved conversation");
}

Task<void> DiroChatPaneState::runLoad(std::string uid) {
  // Noted before the wait. If the id is different afterwards, the shown messages belong to another
  // conversation and are left out of the merge.
  const std::string session = conversation_->sessionId(persona_.id, uid);
  // The generation is raised first and captured next, so this load owns the new one and any
  // earlier load loses its claim.
  nextGeneration();
  const std::uint64_t generation = generation_;
  const LifetimeTicket ticket = lifetime_.ticket();
  loading_ = true;
  historyFailed_ = false;
  notice_.reset();
  changed();
  std::shared_ptr<accounts::DiroFirebaseConversationAdapter> history = conversation_;
  std::vector<DiroConversationMessage> saved;
  bool failed = false;
  try {
    Task<std::vector<DiroConversationMessage>> reading = history->load(persona_.id, uid);
    saved = co_await std::move(reading);
  } catch (...) {
    failed = true;
  }
  // loading_ is not cleared on this path: whatever started the newer generation has set it for
  // itself.
  if (!ticket.holds() || !ownsTurn(uid, generation)) co_return;
  loading_ = false;
  if (failed) {
    historyFailed_ = true;
    notice_ = kHistoryFailed;
    changed();
    co_return;
  }
  // A retry can run in a conversation that was just started anew; what it read is then discarded
  // and the pane keeps what it shows.
  if (freshConversation_) {
    changed();
    co_return;
  }
  std::vector<DiroChatMessage> remote;
  remote.reserve(saved.size());
  for (const DiroConversationMessage& message : saved) remote.push_back({message.text, message.isUser});
  // Only messages of this user's same conversation may stay beside the saved ones.
  const bool sameConversation = boundUid_ == uid && history->sessionId(persona_.id, uid) == session;
  const std::vector<DiroChatMessage> local = sameConversation ? messages_ : std::vector<DiroChatMessage>{};
  // If "Hi" is saved, and "Hi" with its reply "Hello" is shown, the result is "Hi", "Hello": the
  // common message once, then the one not stored yet.
  messages_ = mergeConversationHistory<DiroChatMessage>(remote, local, keyOf);
  loadedUid_ = uid;
  ready_ = true;
  historyFailed_ = false;
  if (!messages_.empty()) freshConversation_ = false;
  notice_.reset();
  changed();
}

void DiroChatPaneState::retryHistory() {
  if (closed_ || loading_ || refreshing_) return;
  const std::optional<std::string> uid = account_.uid();
  if (account_.status() != DiroAuthStatus::signedIn || !uid) return;
  loadConversation(*uid);
}

// Nothing is queued: a call during a turn, a load or a refresh is ignored and the draft stays in
// the composer.
void DiroChatPaneState::send() {
  if (closed_ || turnInProgress_ || refreshing_ || loading_ || !ready_ || historyFailed_) return;
  if (conversation_->hasPendingRefresh(persona_.id, account_.uid())) return;
  lifetime_.spawn(runSend(), "Sending a chat message");
}

// The draft goes back only into an empty composer, so text typed while waiting is not overwritten.
// The cursor position counts UTF-16 units, not bytes: after "hi" and one emoji outside the basic
// plane it is 4, where UTF-8 has 6 bytes.
void DiroChatPaneState::keepFailedDraft(const std::string& draft, const std::string& message) {
  if (composer_.text().empty()) {
    composer_.setValue({.text = draft, .selection = platform::TextSelection::collapsed(platform::utf16Length(draft))});
  }
  notice_ = message;
  changed();
}

void DiroChatPaneState::showConnectionRequired() {
  if (services_.unfocusComposer) services_.unfocusComposer();
  connectRequired_ = true;
  notice_ = kSignInToSend;
  changed();
}

// The message leaves the composer only when the token is there. Until then, a correction that
// gives nothing or a missing sign-in leaves the draft where the user typed it.
Task<void> DiroChatPaneState::runSend() {
  const std::string text = platform::diroTrimmedText(composer_.text());
  if (text.empty()) {
    if (services_.focusComposer) services_.focusComposer();
    co_return;
  }
  const std::optional<std::string> signedIn = account_.uid();
  const std::uint64_t generation = generation_;
  const LifetimeTicket ticket = lifetime_.ticket();
  if (account_.status() != DiroAuthStatus::signedIn || !signedIn) {
    showConnectionRequired();
    co_return;
  }
  const std::string uid = *signedIn;
  const std::string personaId = persona_.id;
  const std::string turnId = platform::uuidV4();
  // The ticket is asked first. The pipeline's storage keeps this lambda and may call it after the
  // pane is gone, when `this` must not be touched.
  auto ours = [this, ticket, uid, generation] { return ticket.holds() && ownsTurn(uid, generation); };

  // turnInProgress_ blocks a second send for the whole turn; finalizing_ covers the correction
  // alone.
  turnInProgress_ = true;
  finalizing_ = true;
  changed();
  std::optional<std::string> corrected = text;
  if (services_.correct) {
    // An edit during the correction makes it stale. Both sides are trimmed, so an added trailing
    // space does not.
    std::function<bool()> stillCurrent = [this, ticket, text] {
      return ticket.holds() && platform::diroTrimmedText(composer_.text()) == text;
    };
    Task<std::optional<std::string>> correcting = services_.correct(text, stillCurrent);
    corrected = co_await std::move(correcting);
  }
  if (!ours()) co_return;
  finalizing_ = false;
  // No text came back from the correction: the turn ends here, with nothing shown or stored.
  if (!corrected) {
    turnInProgress_ = false;
    changed();
    if (services_.focusComposer) services_.focusComposer();
    co_return;
  }
  const std::string message = *corrected;

  std::string token;
  bool tokenFailed = false;
  try {
    // Asked for by uid, so that a change of account during the wait cannot put another user's
    // token on this message.
    Task<std::string> fetching = account_.requireIdTokenForUid(uid);
    token = co_await std::move(fetching);
  } catch (...) {
    tokenFailed = true;
  }
  if (!ticket.holds()) co_return;
  if (tokenFailed) {
    turnInProgress_ = false;
    if (ours()) showConnectionRequired();
    co_return;
  }
  if (!ours()) {
    turnInProgress_ = false;
    co_return;
  }
  messages_.push_back({message, true});
  composer_.clear();
  freshConversation_ = false;
  notice_.reset();
  connectRequired_ = false;
  sending_ = true;
  changed();
  emit(DiroChatSound::messageSent);

  std::shared_ptr<accounts::DiroFirebaseConversationAdapter> history = conversation_;
  // Copied out of the pane, because the archive step below may still run after the pane has
  // closed.
  std::function<std::optional<std::string>()> signedInUid = account_.uid;
  auto recordAnswer = services_.recordAnswer;
  DiroChatTurn<std::string> turn;
  turn.request = [this, ticket, message, token, uid]() -> Task<std::string> {
    ticket.check();
    Task<std::string> asking = requestAnswer(message, token, uid);
    co_return co_await std::move(asking);
  };
  turn.isCurrent = ours;
  // Captures nothing of the pane, so storing can finish after it closes. A failure is swallowed by
  // the pipeline and gives no notice.
  turn.persistUser = [history, personaId, uid, message]() -> Task<void> {
    Task<DiroConversationMessage> storing = history->send(personaId, uid, message);
    co_await std::move(storing);
  };
  // Catches its own failure, which the pipeline would swallow unseen. The reply stays on screen;
  // the user is told just that the saved copy is unconfirmed.
  turn.persistAnswer = [this, ticket, ours, history, personaId, uid](std::string answer) -> Task<void> {
    try {
      Task<DiroConversationMessage> storing = history->sendAssistant(personaId, uid, answer);
      co_await std::move(storing);
    } catch (...) {
      if (ticket.holds() && ours()) {
        notice_ = kSavedCopyUnconfirmed;
        changed();
      }
    }
  };
  turn.afterAnswer = [this, ticket, ours, signedInUid, recordAnswer, personaId, uid,
                      turnId](std::string answer) -> Task<void> {
    // The pipeline starts this even when the turn is no longer current, so the reply is archived
    // after a refresh too, but not once another user is signed in.
    if (!recordAnswer || signedInUid() != uid) co_return;
    try {
      Task<void> recording = recordAnswer(personaId, uid, turnId, answer);
      co_await std::move(recording);
    } catch (...) {
      if (ticket.holds() && ours()) {
        notice_ = kArchiveUnconfirmed;
        changed();
      }
    }
  };

  // This copy keeps the pipeline alive until the request ends, even if the pane goes away first.
  std::shared_ptr<DiroChatPipeline> pipeline = pipeline_;
  std::optional<std::string> answer;
  std::exception_ptr failure;
  try {
    Task<std::optional<std::string>> asking = pipeline->request<std::string>(std::move(turn));
    answer = co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ticket.holds() || !ours()) co_return;
  // With neither an answer nor a failure the turn had stopped being current, and there is nothing
  // to show.
  if (answer) {
    messages_.push_back({*answer, false});
    changed();
    emit(DiroChatSound::messageReceived);
  } else if (failure) {
    // The draft given back is the corrected text. The user's message also stays in the list, since
    // the pipeline stores it whether or not a reply comes.
    keepFailedDraft(message, isTimeout(failure) ? kTimedOut : kCouldNotComplete);
    emit(DiroChatSound::operationFailed);
  }
  sending_ = false;
  turnInProgress_ = false;
  changed();
}

// The arguments are taken by value because the coroutine uses them after its waits.
Task<std::string> DiroChatPaneState::requestAnswer(std::string message, std::string idToken, std::string uid) {
  if (persona_.id == "chef") {
    // The service calls are tied to the uid that began the turn, whoever is signed in when they
    // are made.
    auto callForUid = account_.callForUid;
    auto chef = std::make_shared<coordinator::FirebaseZidireDareService>(
        services_.chefCorpus ? services_.chefCorpus : coordinator::DiroChefCorpusLoader(coordinator::DiroChefCorpus::load),
        [callForUid, uid](std::string name, platform::Json data) { return callForUid(uid, std::move(name), std::move(data)); });
    Task<wellbeing::DiroPreparedRecipe> preparing = chef->prepareFreeform(std::move(message));
    const wellbeing::DiroPreparedRecipe recipe = co_await std::move(preparing);
    co_return recipe.body;
  }
  const Route* route = nullptr;
  for (const Route& candidate : kRoutes) {
    if (candidate.personaId == persona_.id) route = &candidate;
  }
  if (!route) throw FormatError(persona_.title + " does not have a verified chat route.");
  if (services_.studyContext) {
    // A study turn from the Bible navigator: the question goes with the user's own context.
    const std::uint64_t generation = generation_;
    const LifetimeTicket ticket = lifetime_.ticket();
    auto provide = services_.studyContext;
    Task<platform::OrderedJson> asking = provide(message);
    const platform::OrderedJson context = co_await std::move(asking);
    // The context is one user's own, so it must not go out after a change of user or generation.
    // The error reaches runSend, whose ownership check then ends the turn without a notice.
    if (!ticket.holds() || !ownsTurn(uid, generation)) throw StateError("Divizivir account changed.");
    message = study::dizododavLivingTurn(message, context);
  }
  // Read after any wait for the study context, so it is the id in force when the message goes out.
  const std::string session = conversation_->sessionId(persona_.id, uid);
  const DiroRenderEndpoint endpoint = route->endpoint;
  // Each request has a client of its own, which hands out the token already fetched for this uid.
  // It is closed on success and on failure alike, and the error is passed on so that runSend can
  // tell timeouts apart.
  auto client = std::make_shared<DiroRenderChatClient>(
      [idToken]() -> Task<std::string> { co_return idToken; }, services_.chat);
  std::string reply;
  try {
    Task<DiroRenderChatResponse> sending = client->send(endpoint, std::move(message), session);
    reply = (co_await std::move(sending)).reply;
  } catch (...) {
    client->close();
    throw;
  }
  client->close();
  co_return reply;
}

// A running load does not block this: the new generation makes its result void. Signed out, there
// is no store to reset and the pane is just emptied; while the sign-in is being restored nothing
// happens.
void DiroChatPaneState::refreshConversation() {
  if (closed_ || sending_ || finalizing_ || refreshing_) return;
  const DiroAuthStatus status = account_.status();
  const std::optional<std::string> uid = account_.uid();
  if (status == DiroAuthStatus::signedIn && uid) {
    lifetime_.spawn(runRefresh(*uid), "Starting a new conversation");
  } else if (status == DiroAuthStatus::signedOut) {
    nextGeneration();
    loading_ = false;
    ready_ = true;
    historyFailed_ = false;
    messages_.clear();
    notice_.reset();
    freshConversation_ = true;
    changed();
    if (services_.unfocusComposer) services_.unfocusComposer();
  }
}

Task<void> DiroChatPaneState::runRefresh(std::string uid) {
  nextGeneration();
  const std::uint64_t generation = generation_;
  const LifetimeTicket ticket = lifetime_.ticket();
  refreshing_ = true;
  freshConversation_ = false;
  loading_ = false;
  notice_.reset();
  changed();
  std::shared_ptr<accounts::DiroFirebaseConversationAdapter> history = conversation_;
  bool failed = false;
  try {
    Task<void> resetting = history->refresh(persona_.id, uid);
    co_await std::move(resetting);
  } catch (...) {
    failed = true;
  }
  // Messages are cleared only after the store has confirmed the reset. On failure they stay on
  // screen, but historyFailed_ blocks sending until the history is read or reset successfully.
  if (!ticket.holds() || !ownsTurn(uid, generation)) co_return;
  if (failed) {
    historyFailed_ = true;
    notice_ = kRefreshFailed;
  } else {
    // Marks the user as loaded, so the next account notice does not read the history again.
    loadedUid_ = uid;
    messages_.clear();
    ready_ = true;
    historyFailed_ = false;
    freshConversation_ = true;
    if (services_.unfocusComposer) services_.unfocusComposer();
  }
  refreshing_ = false;
  changed();
}

void DiroChatPaneState::saveToJournal() {
  if (closed_ || savingJournal_ || sending_ || messages_.empty()) return;
  lifetime_.spawn(runSaveToJournal(), "Filing the conversation in the journal");
}

Task<void> DiroChatPaneState::runSaveToJournal() {
  const std::string source = persona_.id == "word" ? "livingWord" : persona_.id;
  std::string text = persona_.title + "\n\n";
  // The text is complete before the first wait, so later messages do not slip in. With the title
  // "Guide" it reads "Guide", "You: Hi", "Guide: Hello", separated by blank lines.
  for (std::size_t index = 0; index < messages_.size(); ++index) {
    if (index > 0) text += "\n\n";
    text += (messages_[index].isUser ? std::string("You") : persona_.title) + ": " + messages_[index].text;
  }
  const LifetimeTicket ticket = lifetime_.ticket();
  savingJournal_ = true;
  changed();
  bool saved = false;
  bool failed = false;
  try {
    // A locked journal takes the text as a draft, and that route may answer false without failing.
    // The direct route has no result, so ending without an exception counts as saved.
    if (services_.journalLocked && services_.journalLocked()) {
      if (!services_.fileDraftInJournal) throw StateError("The journal cannot be opened here.");
      auto file = services_.fileDraftInJournal;
      Task<bool> filing = file(source, text);
      saved = co_await std::move(filing);
    } else {
      if (!services_.saveConversation) throw StateError("The journal cannot be reached here.");
      auto save = services_.saveConversation;
      Task<void> saving = save(source, text);
      co_await std::move(saving);
      saved = true;
    }
  } catch (...) {
    failed = true;
  }
  // A pane closed meanwhile shows nothing; a new generation does not undo a filing.
  if (ticket.lossReason() == platform::GuardLossReason::disposed || closed_) co_return;
  // When a draft was not filed but nothing failed, neither branch runs: no notice, no sound, and
  // the pane can file again.
  if (saved) {
    notice_ = kSavedToJournal;
    emit(DiroChatSound::contentSaved);
  } else if (failed) {
    notice_ = kJournalFailed;
    emit(DiroChatSound::operationFailed);
  }
  savingJournal_ = false;
  changed();
}

void DiroChatPaneState::beginDictation() {
  // What was typed before dictation is kept here; applyVoiceTranscript puts it in front of the
  // spoken text.
  voicePrefix_ = platform::diroTrimmedText(composer_.text());
  // What is dictated from now on is learned for the user signed in as it starts.
  const std::optional<std::string> owner =
      account_.status() == DiroAuthStatus::signedIn ? account_.uid() : std::optional<std::string>();
  // One client serves repeated dictations of the same user; a different owner, or none, closes it.
  if (owner != learningUid_) dropLearningClient();
  learningUid_ = owner;
  if (!owner || learningClient_ || closed_) return;
  auto currentUser = [uid = account_.uid] { return uid().value_or(""); };
  learningClient_ = services_.learningClient
                        ? std::shared_ptr<university::DiroRedezAzedaruzClient>(services_.learningClient(*owner, currentUser))
                        : std::make_shared<university::DiroRedezAzedaruzClient>(currentUser, *owner);
}

void DiroChatPaneState::dropLearningClient() {
  if (learningClient_) learningClient_->close();
  learningClient_.reset();
}

void DiroChatPaneState::saveLearningTranscript(const std::string& text) {
  // runSaveLearningTranscript uses the client without a null check, so its presence is made sure
  // of here. Speech is not recorded if the user changed since dictation began.
  if (closed_ || !learningUid_ || !learningClient_ || account_.uid() != learningUid_) return;
  lifetime_.spawn(runSaveLearningTranscript(*learningUid_, text), "Saving speech to Redez Azedaruz");
}

platform::Task<void> DiroChatPaneState::runSaveLearningTranscript(std::string uid, std::string text) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The client stays alive for this request even when the pane drops it meanwhile.
  std::shared_ptr<university::DiroRedezAzedaruzClient> client = learningClient_;
  bool saved = true;
  try {
    platform::Task<platform::OrderedJson> recording = client->recordTranscript(std::move(text), platform::uuidV4());
    (void)co_await std::move(recording);
  } catch (const std::exception&) {
    saved = false;
  }
  // The pane closed, or another user signed in (a new generation): nothing is told.
  ticket.check();
  // Dictation may have begun for another owner during the wait, and this result is not theirs.
  if (closed_ || account_.uid() != uid || learningUid_ != uid) co_return;
  learningNotice_ = saved ? kSpeechSaved : kSpeechNotSaved;
  changed();
}

void DiroChatPaneState::applyVoiceTranscript(const std::string& text) {
  if (closed_) return;
  // Rebuilt from the prefix on every call, so `text` must be the whole transcript so far. With the
  // prefix "Dear", "God" and then "God help" give "Dear God" and then "Dear God help", with no
  // repeated words.
  const std::string shown = voicePrefix_.empty() ? text : voicePrefix_ + " " + text;
  composer_.setValue({.text = shown, .selection = platform::TextSelection::collapsed(platform::utf16Length(shown))});
}

// Removes the notice and moves the focus; messages and draft are left alone.
void DiroChatPaneState::prepareConversation() {
  if (closed_) return;
  notice_.reset();
  changed();
  if (services_.focusComposer) services_.focusComposer();
}

}  // namespace diro::shell
