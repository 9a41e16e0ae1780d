/*
 * Turns changes of the chat state into widgets, and the user's actions into calls on that state.
 * The constructor wires the correction step, the state, the list, the voice input and the
 * composer, then subscribes and calls rebuild once. From then on each state change runs rebuild,
 * which writes fresh row values, picks the page of the body stack and updates the composer. The
 * state's own start waits for an idle moment after the first map. Many callbacks capture the pane,
 * so the destructor cuts them before it closes the state.
 */
#include <diro/shell/real_chat_pane.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/craft_theme.h>
#include <diro/dashboard/dash_chat_chrome.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/shell/chat_header.h>
#include <diro/shell/chat_message_views.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/widget_tree.h>

#include <glibmm/main.h>
#include <gtkmm/button.h>

namespace diro::shell {

namespace {

constexpr ui::Argb kLoaderGold = 0xFFD8B560;
// The messages and the composer stand this far in from the pane's sides.
constexpr int kSideMargin = 16;
constexpr int kComposerBottomMargin = 8;
// Under the composer while signed in (no dictation has been saved here yet).
constexpr const char* kSpeechNotice = "Final AI speech is saved to Redez Azedaruz.";

// These ids get the dashboard's chat header; rebuildHeader gives the others DiroChatHeader.
bool isLiving(const std::string& id) { return id == "kaelo" || id == "word" || id == "god"; }

// The switch has no default, so a compiler can warn when a new sound is not handled. contentSaved
// leaves through the break, which lets the last line serve as its answer and as the function's
// fallback.
sound::DiroOsSoundEvent eventOf(DiroChatSound sound) {
  switch (sound) {
    case DiroChatSound::messageSent:
      return sound::DiroOsSoundEvent::messageSent;
    case DiroChatSound::messageReceived:
      return sound::DiroOsSoundEvent::messageReceived;
    case DiroChatSound::operationFailed:
      return sound::DiroOsSoundEvent::operationFailed;
    case DiroChatSound::contentSaved:
      break;
  }
  return sound::DiroOsSoundEvent::contentSaved;
}

// The submit step on a finalizer this wait keeps alive: the pane may close while it runs.
platform::Task<std::optional<std::string>> correctWith(std::shared_ptr<correction::DiroWendrilSubmitFinalizer> finalizer,
                                                      correction::DiroWendrilContext context, std::string text,
                                                      std::function<bool()> stillCurrent) {
  // The parameters live in the coroutine's frame until it finishes, and that is what keeps the
  // finalizer alive here. They are taken by value for that reason; a reference into the pane could
  // dangle during the wait.
  platform::Task<std::optional<std::string>> correcting =
      finalizer->correctCurrent(std::move(context), std::move(text), std::move(stillCurrent));
  co_return co_await std::move(correcting);
}

// A toggle or cancel of the voice typing on a voice this wait keeps alive: the pane may close
// while it runs. Failures show in the voice state; nothing else is told.
platform::Task<void> voiceStep(std::shared_ptr<void> keep, std::function<platform::Task<void>()> step) {
  // The callers' steps hold a bare pointer to the voice. The shared pointer in keep sits in this
  // frame until the end and keeps that pointer valid.
  try {
    platform::Task<void> running = step();
    co_await std::move(running);
  } catch (const std::exception&) {
  }
  (void)keep;
}

}  // namespace

struct DiroRealChatPane::Voice {
  Voice(correction::DiroWendrilTextEngine& engine, std::shared_ptr<correction::DiroSpeechFrontEnd> speech,
        correction::DiroOstrelVoiceInput::TextCallback onFinalTranscript,
        correction::DiroOstrelVoiceInput::TextCallback onTranscript, std::function<std::string()> readComposer)
      : recognizer(std::move(speech)),
        input(engine, std::move(onFinalTranscript), std::move(onTranscript), std::move(readComposer), recognizer) {}
  // input is built from the recogniser, so the recogniser is declared first: members are
  // constructed in this order and destroyed in reverse, and input never exists without it.
  correction::DiroSpeechToTextRecognizer recognizer;
  correction::DiroOstrelVoiceInput input;
};

DiroRealChatPane::DiroRealChatPane(Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      idleVoice_(correction::DiroOstrelVoiceState::idle()),
      rows_([](const Row& row) {
        // Gives each row the key by which the list knows it. A message is known by its position,
        // so changed text at index 3 is still "message-3", now with different content. Sending and
        // status need no number, because rebuild adds at most one of them.
        switch (row.kind) {
          case Row::Kind::message:
            return "message-" + std::to_string(row.index);
          case Row::Kind::sending:
            return std::string("sending");
          case Row::Kind::status:
            break;
        }
        return std::string("status");
      }) {
  // A copy, so options_.services keeps what the caller passed while the pane puts its own hooks
  // into the services given to the state.
  DiroChatPaneState::Services services = options_.services;
  finalizer_ = std::make_shared<correction::DiroWendrilSubmitFinalizer>(
      options_.correctionEngine ? *options_.correctionEngine : correction::DiroWendrilAdaptiveTextEngine::shared());
  // A correction step supplied by the caller is left alone. The pane's own step reads the
  // conversation's context when a send asks for it, so it includes the messages present at that
  // moment.
  if (!services.correct) {
    services.correct = [this](std::string text, std::function<bool()> stillCurrent) {
      return correctWith(finalizer_, wendrilContext(), std::move(text), std::move(stillCurrent));
    };
  }
  // Any edit voids a correction under way.
  invalidateOnEdit_ = composer_.listen([finalizer = finalizer_] { finalizer->invalidate(); });
  // These three replace whatever the caller had set, as sound and focus depend on where this pane
  // stands in the widget tree.
  services.emitSound = [this](DiroChatSound sound) { emit(sound); };
  services.focusComposer = [this] { focusComposer(); };
  services.unfocusComposer = [this] { unfocusComposer(); };
  // The services must be complete before this point, since the state receives them here. It also
  // gets a pointer to composer_, which the pane therefore has to keep until the state is closed.
  state_ = std::make_unique<DiroChatPaneState>(options_.persona, options_.account, services, &composer_);
  if (!options_.initialDraft.empty()) composer_.setText(options_.initialDraft);

  const std::string& id = options_.persona.id;
  // The pane's column stands in an input-only box, so that presses anywhere in the pane pass
  // through it on their way down.
  input_.set_visible_window(false);
  input_.add(column_);
  pack_start(input_, Gtk::PACK_EXPAND_WIDGET);
  column_.pack_start(header_, Gtk::PACK_SHRINK);

  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 88, .turnPeriod = std::chrono::milliseconds(5000), .color = kLoaderGold, .label = "Loading"});
  loader->set_halign(Gtk::ALIGN_CENTER);
  loader->set_valign(Gtk::ALIGN_CENTER);
  body_.add(*loader, "loading");
  // The list asks for a row by index and owns what it gets: the bare pointer from buildRow goes
  // straight into a unique_ptr. Anchoring at the end suits a chat, where the newest message is the
  // last row.
  list_ = std::make_unique<ui::ListView>(rows_, [this](int index) { return std::unique_ptr<Gtk::Widget>(buildRow(index)); },
                                         ui::ListViewOptions{.rowSpacing = 12, .anchorAtEnd = true, .dropFocusOnDrag = true});
  list_->set_margin_start(kSideMargin);
  list_->set_margin_end(kSideMargin);
  body_.add(*list_, "messages");
  auto* empty = Gtk::make_managed<dashboard::DiroDashEmptyConversation>([this] { state_->prepareConversation(); },
                                                                        options_.onOpenCommunity);
  body_.add(*empty, "empty");
  body_.set_vexpand(true);
  column_.pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  if (options_.speech) {
    // The same choice of engine as for the finalizer, so that spoken and typed text are corrected
    // by one engine.
    correction::DiroWendrilTextEngine& engine =
        options_.correctionEngine ? *options_.correctionEngine : correction::DiroWendrilAdaptiveTextEngine::shared();
    // The first callback saves a final transcript, the second writes the running transcript into
    // the composer through the state, and the last reads the composer's present text. All three
    // capture the pane, which is why the destructor disposes of the input.
    voice_ = std::make_shared<Voice>(
        engine, options_.speech, [this](const std::string& text) { state_->saveLearningTranscript(text); },
        [this](const std::string& text) { state_->applyVoiceTranscript(text); }, [this] { return composer_.text(); });
  }
  // The composer always needs a voice state to display. Without a speech front end it gets the
  // idle one, and voice_ stays empty, which makes toggleVoice return at once.
  composerView_ = std::make_unique<dashboard::DiroDashComposer>(
      composer_, voice_ ? static_cast<dashboard::DiroDashVoiceState&>(voice_->input) : idleVoice_,
      dashboard::DiroDashComposerOptions{.id = id, .partnerName = options_.persona.title});
  // Writing in the composer ends a dictation under way.
  if (voice_) {
    // The false at the end of this connection places the handler ahead of the text view's default
    // one. The handler itself returns false, so the focus still arrives as usual.
    cancelVoiceOnFocus_ = composerView_->field().textView().signal_focus_in_event().connect(
        [this](GdkEventFocus*) {
          // The step needs just the bare pointer, because voiceStep receives the shared one beside
          // it and holds it until the cancel is done.
          platform::spawn(voiceStep(voice_, [voice = voice_.get()] { return voice->input.cancel(); }),
                          "Cancelling voice typing");
          return false;
        },
        false);
  }
  // The themes nest: the composer stands in the "ostrel-composer" area, and that in the
  // "composer-container" area, which carries the margins.
  auto* dream = Gtk::make_managed<dashboard::DiroDreamAreaTheme>("ostrel-composer");
  dream->add(*composerView_);
  auto* craft = Gtk::make_managed<dashboard::DiroItalianCraftTheme>("composer-container", *dream);
  // The composer's row and its lines stand as far in from the pane's sides as the bubbles do.
  craft->set_margin_start(kSideMargin);
  craft->set_margin_end(kSideMargin);
  craft->set_margin_bottom(kComposerBottomMargin);
  column_.pack_start(*craft, Gtk::PACK_SHRINK);

  if (options_.services.onStudyInteraction) {
    // GTK delivers these events only to widgets that ask for them, so the box adds them to its
    // mask before listening.
    input_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::TOUCH_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
    pointers_ = ui::listenToPointers(input_, [report = options_.services.onStudyInteraction](const ui::PointerEvent& event) {
      // Moves and releases are left out, so one click reports once, on its press.
      if (event.kind == ui::PointerKind::down || event.kind == ui::PointerKind::scroll) report();
    });
  }

  stateChanges_ = state_->listen([this] { rebuild(); });
  // The subscription reports later changes, so the first contents are filled in by hand. This
  // comes last because rebuild uses the list, the body pages and the composer view made above.
  rebuild();
  show_all();
}

// The order matters: pending callbacks and subscriptions go first, so that nothing rebuilds a pane
// that is half gone. The voice input is disposed of before the state is closed, because its
// transcripts are passed to the state. Voice work still running keeps its own share of voice_ and
// may finish after the pane.
DiroRealChatPane::~DiroRealChatPane() {
  startSoon_.disconnect();
  toggleSoon_.cancel();
  cancelVoiceOnFocus_.disconnect();
  stateChanges_ = {};
  invalidateOnEdit_ = {};
  if (voice_) voice_->input.dispose();
  state_->close();
}

void DiroRealChatPane::toggleVoice() {
  if (!voice_) return;
  // The focus is given up before the toggle is asked for, so that the change of focus is over when
  // dictation begins.
  unfocusComposer();
  toggleSoon_.ask();
}

void DiroRealChatPane::toggleVoiceAfterFrame() {
  // In any phase but listening the toggle may start a dictation, so the state first notes the text
  // to keep in front of it. While listening, the toggle ends one, and noting the text again would
  // count the spoken words as typed. voice_ is set here, since toggleVoice alone asks for this
  // step and returns without it.
  if (voice_->input.value().phase != correction::DiroOstrelVoicePhase::listening) state_->beginDictation();
  platform::spawn(voiceStep(voice_, [voice = voice_.get()] { return voice->input.toggle(); }), "Voice typing");
}

void DiroRealChatPane::on_map() {
  Gtk::Box::on_map();
  // A pane in a stack is mapped again each time it is shown; the flag lets the first time alone
  // schedule a start.
  if (started_) return;
  started_ = true;
  // After the first frame, while the pane is still shown.
  startSoon_ = Glib::signal_idle().connect([this] {
    if (get_mapped()) state_->start();
    // Returning false removes the idle source after one run.
    return false;
  });
}

correction::DiroWendrilContext DiroRealChatPane::wendrilContext() const {
  const std::optional<std::string> uid = options_.account.uid ? options_.account.uid() : std::nullopt;
  // The generation is part of the id, so a restarted conversation counts as a new one. A
  // signed-out user in generation 2 of the kaelo chat gets "guest:kaelo:2".
  const std::string id = uid.value_or("guest") + ":" + options_.persona.id + ":" + std::to_string(state_->generation());
  const std::vector<DiroChatMessage>& messages = state_->messages();
  std::vector<std::string> turns;
  // Starts ten from the end: with 14 messages it runs from 4 to 13, with 6 from 0 to 5. The size
  // is compared before subtracting because it is unsigned, and 6 minus 10 would wrap to a huge
  // index.
  for (std::size_t index = messages.size() > 10 ? messages.size() - 10 : 0; index < messages.size(); ++index) {
    turns.push_back(messages[index].text);
  }
  return {.conversational = true,
          .audience = correction::DiroWendrilAudience::associate,
          .conversation = std::make_shared<const correction::DiroWendrilConversation>(id, turns)};
}

void DiroRealChatPane::emit(DiroChatSound sound) {
  // The scope is looked up for each sound, as it depends on the pane's present ancestors; outside
  // a scope the chat is silent.
  if (sound::DiroOsSoundEngine* engine = sound::DiroOsSoundScope::maybeOf(*this)) engine->emit(eventOf(sound));
}

void DiroRealChatPane::focusComposer() {
  // The state gets this hook before the composer view is built, so a call during construction must
  // find nothing to focus.
  if (composerView_) composerView_->field().requestFocus();
}

void DiroRealChatPane::unfocusComposer() {
  if (ui::FocusManager* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
}

void DiroRealChatPane::rebuildHeader() {
  const DiroChatPaneState& s = *state_;
  const std::string& id = options_.persona.id;
  const bool reset = s.resetAvailable();
  const bool save = s.saveAvailable();
  // Reset and save are the two things that can alter the header, so they make up its signature:
  // "rs", "r-", "-s" or "--". The stored one starts empty and matches none of these, so the first
  // call always builds, while a changed message text leaves the header alone.
  const std::string signature = std::string(reset ? "r" : "-") + (save ? "s" : "-");
  if (signature == headerSignature_) return;
  headerSignature_ = signature;
  // The old header goes later (a press on its reset or save control rebuilds it); the new one is
  // managed, so that it goes with the pane: a destroyed box only takes out a child that gtkmm
  // does not manage, and that one stayed alive.
  for (Gtk::Widget* old : header_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(old));
  Gtk::Widget* header = nullptr;
  // The living header gets its reset and save handlers when the state offers them, and null
  // otherwise, which is why a change of either needs a new header. The handlers read state_ when
  // pressed and not at building time.
  if (isLiving(id)) {
    header = Gtk::make_managed<dashboard::DiroDashChatHeader>(dashboard::DiroDashChatHeader::Options{
        .title = id == "kaelo" ? "Kaelo Zozazi Chat" : options_.persona.title,
        .onTitleTap = [this] { state_->prepareConversation(); },
        .onSettings = options_.onSettings,
        .onCommunity = options_.onOpenCommunity,
        .onBack = options_.onClose,
        .onReset = reset ? std::function<void()>([this] { state_->refreshConversation(); }) : nullptr,
        .onSave = save ? std::function<void()>([this] { state_->saveToJournal(); }) : nullptr,
    });
  } else {
    header = Gtk::make_managed<DiroChatHeader>(DiroChatHeader::Options{
        .personaId = id,
        .title = options_.persona.title,
        .color = options_.persona.color,
        .onStart = [this] { state_->prepareConversation(); },
        .onSettings = options_.onSettings,
        .onOpenCommunity = options_.onOpenCommunity,
        .onBack = options_.onClose});
  }
  header_.pack_start(*header, Gtk::PACK_SHRINK);
  header->show_all();
}

void DiroRealChatPane::rebuild() {
  const DiroChatPaneState& s = *state_;
  // Refreshed on every change, as the context holds the last ten messages and the generation, and
  // both move with the conversation.
  composer_.correctionContext = wendrilContext();
  rebuildHeader();
  std::vector<Row> rows;
  for (int index = 0; index < static_cast<int>(s.messages().size()); ++index) {
    const DiroChatMessage& message = s.messages()[static_cast<std::size_t>(index)];
    rows.push_back({.kind = Row::Kind::message, .index = index, .text = message.text, .isUser = message.isUser});
  }
  // One row at most follows the messages. Sending comes first, so a notice that is set during a
  // send shows once the send is over.
  if (s.sending()) {
    rows.push_back({.kind = Row::Kind::sending});
  } else if (s.notice()) {
    // "Try again" is offered after a failed history load, but stays insensitive while a load or
    // refresh is running, so a second press cannot start another.
    rows.push_back({.kind = Row::Kind::status,
                    .text = *s.notice(),
                    .connect = s.connectRequired(),
                    .retry = s.historyFailed(),
                    .retryEnabled = !s.loading() && !s.refreshing()});
  }
  // The rows are plain values that can be compared, so they can be written afresh each time while
  // an unchanged row keeps its widget.
  rows_.assign(std::move(rows));
  const bool signedIn = options_.account.status && options_.account.status() == accounts::DiroAuthStatus::signedIn;
  // Loading is tested first. A notice without messages still selects the list, because the status
  // card is one of its rows; the empty card needs both to be absent.
  if (s.showsLoading()) {
    body_.set_visible_child("loading");
  } else if (!s.messages().empty() || s.notice()) {
    body_.set_visible_child("messages");
  } else {
    body_.set_visible_child("empty");
  }
  // The composer gets a full set of values each time, not the differences. Signed in, the line
  // under it is the state's learning notice, or kSpeechNotice when there is none; signed out there
  // is no line.
  composerView_->update({.id = options_.persona.id,
                         .partnerName = options_.persona.title,
                         .busy = s.busy(),
                         .canSend = s.canSend(),
                         .onToggleVoice = [this] { toggleVoice(); },
                         .onSend = [this] { state_->send(); },
                         .speechNotice = signedIn ? std::optional<std::string>(s.learningNotice().value_or(kSpeechNotice))
                                                  : std::nullopt});
}

Gtk::Widget* DiroRealChatPane::buildRow(int index) {
  // Each row is a box of its own: the list keys the row, its content keeps its own key.
  auto* box = new Gtk::Box(Gtk::ORIENTATION_VERTICAL);
  Gtk::Widget* content = buildRowContent(rows_.at(index));
  // The content comes back without an owner, and manage gives it to the box. The box itself stays
  // unowned until the list's factory wraps it.
  box->pack_start(*Gtk::manage(content), Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// Returns a new widget that the caller must take over. The buttons call back into the pane, so a
// row must not outlive it.
Gtk::Widget* DiroRealChatPane::buildRowContent(const Row& row) {
  const std::string& id = options_.persona.id;
  if (row.kind == Row::Kind::message) {
    // The user's name is asked for when the bubble is built. It is not part of Row, so a change of
    // name alone does not renew bubbles already shown.
    return new DiroMessageBubble({.text = row.text,
                                  .isUser = row.isUser,
                                  .userLabel = options_.userLabel ? options_.userLabel() : std::string(),
                                  .assistantLabel = options_.persona.title,
                                  .accent = options_.persona.color});
  }
  if (row.kind == Row::Kind::sending) {
    auto* loader = new dashboard::DiroAlephLoader(
        {.size = 24, .turnPeriod = std::chrono::milliseconds(5000), .color = kLoaderGold, .label = "Loading"});
    ui::setKey(*loader, "send-loading-" + id);
    loader->set_halign(Gtk::ALIGN_START);
    return loader;
  }
  // Holds the card and, below it, neither, one or both of the buttons, since connect and retry are
  // set independently.
  auto* column = new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8);
  auto* status = Gtk::make_managed<DiroAdapterStatus>(row.text, options_.persona.color);
  ui::setKey(*status, "send-status-" + id);
  column->pack_start(*status, Gtk::PACK_SHRINK);
  if (row.connect) {
    auto* connect = Gtk::make_managed<Gtk::Button>("Connect your account");
    ui::setKey(*connect, "connect-chat-" + id);
    connect->set_halign(Gtk::ALIGN_START);
    connect->signal_clicked().connect([this] {
      // The focus is dropped before the callback, which may lead away from the chat.
      unfocusComposer();
      if (options_.onConnectAccount) options_.onConnectAccount();
    });
    column->pack_start(*connect, Gtk::PACK_SHRINK);
  }
  if (row.retry) {
    auto* retry = Gtk::make_managed<Gtk::Button>("Try again");
    ui::setKey(*retry, "retry-history-" + id);
    retry->get_style_context()->add_class("diro-outlined");
    retry->set_halign(Gtk::ALIGN_START);
    // Nothing updates this button in place. retryEnabled is part of Row, so when it changes the
    // rows differ and this one is built again with the new value.
    retry->set_sensitive(row.retryEnabled);
    retry->signal_clicked().connect([this] { state_->retryHistory(); });
    column->pack_start(*retry, Gtk::PACK_SHRINK);
  }
  column->show_all();
  return column;
}

}  // namespace diro::shell
