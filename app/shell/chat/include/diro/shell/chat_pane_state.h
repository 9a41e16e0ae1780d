#pragma once

// DiroChatPaneState: what a chat pane with one assistant persona knows and does, free of the
// toolkit; the pane's view rebuilds from it whenever it notifies. For each message it runs the
// correction step, gets an identity token for the user who owns the pane, shows the message
// (with the message-sent sound), asks the chat service for the answer through the pipeline,
// stores both turns in the user's conversation history, hands persona answers to the archive
// and shows the answer (with the message-received sound). It loads the saved conversation of a
// signed-in user and starts a new conversation on request.
//
// Everything is bound to the signed-in user and a conversation generation, under one
// platform::Lifetime: a result that arrives after the user changed, the conversation was reset
// or the pane was closed is dropped, stores nothing further and plays nothing.
//
//   DiroChatPaneState chat(persona, DiroChatPaneState::Account::of(auth), services);
//   chat.start();                        // after the pane's first frame
//   chat.composer().setText("Hello");
//   chat.send();                         // the composer's Send and Enter

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_conversation_adapter.h>
#include <diro/coordinator/zidire_dare_service.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/shell/chat_pipeline.h>
#include <diro/accounts/render_chat_client.h>
#include <diro/university/diro_redez_azedaruz_client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::shell {

// The persona a pane talks to.
struct DiroChatPersona {
  std::string id;     // "kaelo", "word", "god", "bible", "zazev", "chef"...
  std::string title;  // "Living Kaelo"
  std::string label;
  std::uint32_t color = 0xFFFFD700;  // ARGB
};

struct DiroChatMessage {
  std::string text;
  bool isUser = false;
  bool operator==(const DiroChatMessage&) const = default;
};

enum class DiroChatSound { messageSent, messageReceived, operationFailed, contentSaved };

class DiroChatPaneState : public platform::ChangeNotifier {
 public:
  static constexpr const char* kSignInToSend = "Sign in to your Firebase account to send. Your draft is still here.";
  static constexpr const char* kTimedOut =
      "The chat service timed out. Check your connection and try Send again. Your draft is still here.";
  static constexpr const char* kCouldNotComplete =
      "Your message could not complete. Check your connection and try Send again. Your draft is still here.";
  static constexpr const char* kSavedCopyUnconfirmed = "Reply received. Its saved copy could not be confirmed.";
  static constexpr const char* kArchiveUnconfirmed = "Reply received. Its archive could not be confirmed.";
  static constexpr const char* kHistoryFailed = "Saved conversation could not be loaded.";
  static constexpr const char* kRefreshFailed = "Conversation could not be refreshed. Please try again.";
  static constexpr const char* kSavedToJournal = "Saved to Journal.";
  static constexpr const char* kJournalFailed = "Conversation could not be saved.";
  static constexpr const char* kSpeechSaved = "Speech saved to Redez Azedaruz.";
  static constexpr const char* kSpeechNotSaved = "Redez Azedaruz could not save this speech. Your draft is still available.";

  // What the pane uses of the session controller.
  struct Account {
    std::function<accounts::DiroAuthStatus()> status;
    std::function<std::optional<std::string>()> uid;
    platform::Listenable* changes = nullptr;
    std::function<platform::Task<std::string>(std::string uid)> requireIdTokenForUid;
    accounts::DiroFirebaseConversationAdapter::Call call;
    accounts::DiroFirebaseConversationAdapter::CallForUid callForUid;

    static Account of(std::shared_ptr<accounts::DiroAuthController> auth);
  };

  struct Services {
    // The correction step before a send: the text to send, or none when the text changed
    // meanwhile or could not settle. Absent: the text is sent as typed.
    std::function<platform::Task<std::optional<std::string>>(std::string text, std::function<bool()> stillCurrent)>
        correct;
    // How each answer's chat client reaches the service (the build's origin when empty).
    accounts::DiroRenderChatClient::Dependencies chat;
    // The chef persona's culinary library (the packaged one when absent); its answer is the
    // body of the recipe Zidire Dare prepares from it through the owner's backend calls.
    coordinator::DiroChefCorpusLoader chefCorpus;
    // Records an answer in the shared living scripture: (persona id, uid, turn id, answer).
    std::function<platform::Task<void>(std::string personaId, std::string uid, std::string turnId, std::string answer)>
        recordAnswer;
    // Plays an OS sound through the nearest sound scope (none: silent).
    std::function<void(DiroChatSound)> emitSound;
    // Moves the keyboard focus onto, or off, the composer.
    std::function<void()> focusComposer;
    std::function<void()> unfocusComposer;

    // The journal the conversation is filed in: whether it is locked; filing directly (source,
    // text), whose failure is the journal's; and, while locked, the journal page opened with the
    // conversation as a draft, answering whether it was saved there.
    std::function<bool()> journalLocked;
    std::function<platform::Task<void>(std::string source, std::string text)> saveConversation;
    std::function<platform::Task<bool>(std::string source, std::string text)> fileDraftInJournal;

    // Given only when the Bible navigator opens the pane: the local study context of a question
    // (a study turn's message becomes the study prompt built from it), and the report of the
    // user's activity for the navigator's study time.
    std::function<platform::Task<platform::OrderedJson>(std::string question)> studyContext;
    std::function<void()> onStudyInteraction;

    // Makes the learning account's client for a dictating user (owner, current user); absent:
    // the installed Redez Azedaruz worker.
    std::function<std::unique_ptr<university::DiroRedezAzedaruzClient>(
        std::string owner, university::DiroRedezAzedaruzClient::CurrentUser currentUser)>
        learningClient;
  };

  // `composer`: the text the pane sends (the view's correction-aware controller); the state's
  // own plain one when none. It must outlive the state.
  DiroChatPaneState(DiroChatPersona persona, Account account, Services services,
                    platform::TextEditingController* composer = nullptr);
  ~DiroChatPaneState() override;

  // Follows the session controller from now on and reacts once (after the pane's first frame).
  void start();
  // The pane is closed: nothing that is still running changes anything. Idempotent.
  void close();

  const DiroChatPersona& persona() const { return persona_; }
  platform::TextEditingController& composer() { return composer_; }
  const std::vector<DiroChatMessage>& messages() const { return messages_; }
  const std::optional<std::string>& notice() const { return notice_; }
  bool connectRequired() const { return connectRequired_; }
  bool loading() const { return loading_; }
  bool refreshing() const { return refreshing_; }
  bool historyFailed() const { return historyFailed_; }
  bool sending() const { return sending_; }
  bool finalizing() const { return finalizing_; }
  bool ready() const { return ready_; }
  bool freshConversation() const { return freshConversation_; }
  bool savingJournal() const { return savingJournal_; }
  // "Save conversation to Journal" may act.
  bool saveAvailable() const { return !sending_ && !savingJournal_ && !messages_.empty(); }
  std::uint64_t generation() const { return generation_; }
  // The loading emblem stands in for the conversation.
  bool showsLoading() const;
  // Send and Enter may act (the composer adds its own busy and voice conditions).
  bool canSend() const;
  bool busy() const { return sending_ || refreshing_; }
  // "Reset conversation" may act.
  bool resetAvailable() const { return !sending_ && !finalizing_ && !refreshing_; }
  accounts::DiroFirebaseConversationAdapter& conversation() { return *conversation_; }

  // Sends the composer's text as one turn.
  void send();
  // Starts a new conversation.
  void refreshConversation();
  // Clears the notice and focuses the composer.
  void prepareConversation();
  // "Try again": reads the saved history again for the signed-in user.
  void retryHistory();
  // Files the conversation in the journal: the title, then "You: ..." or "<title>: ..." per
  // message, blank lines between; the source is the persona id ("livingWord" for "word").
  void saveToJournal();
  // Dictation: beginDictation() keeps the composer's text (trimmed) as the prefix of what is
  // recognised next and readies the signed-in user's learning account (Redez Azedaruz); each
  // recognised text then replaces what follows the prefix, caret at the end, and each final
  // one is saved to the learning account of the user who dictated, while still signed in.
  void beginDictation();
  void applyVoiceTranscript(const std::string& text);
  void saveLearningTranscript(const std::string& text);
  // The outcome of the last speech save, for the user it was saved for.
  const std::optional<std::string>& learningNotice() const { return learningNotice_; }
  // The route of an answer by persona id; FormatError "<title> does not have a verified chat
  // route." for any other.
  platform::Task<std::string> requestAnswer(std::string message, std::string idToken, std::string uid);

 private:
  void handleAuthChanged();
  void loadConversation(std::string uid);
  platform::Task<void> runLoad(std::string uid);
  platform::Task<void> runSend();
  platform::Task<void> runRefresh(std::string uid);
  platform::Task<void> runSaveToJournal();
  platform::Task<void> runSaveLearningTranscript(std::string uid, std::string text);
  void dropLearningClient();
  void recordStudyDraft();
  bool ownsTurn(const std::string& uid, std::uint64_t generation) const;
  void keepFailedDraft(const std::string& draft, const std::string& message);
  void showConnectionRequired();
  void nextGeneration();
  void emit(DiroChatSound sound) const;
  void changed() { notifyListeners(); }

  DiroChatPersona persona_;
  Account account_;
  Services services_;
  platform::TextEditingController ownComposer_;
  platform::TextEditingController& composer_;
  std::vector<DiroChatMessage> messages_;
  std::shared_ptr<DiroChatPipeline> pipeline_ = std::make_shared<DiroChatPipeline>();
  std::shared_ptr<accounts::DiroFirebaseConversationAdapter> conversation_;
  std::optional<std::string> notice_;
  bool connectRequired_ = false;
  std::optional<std::string> loadedUid_;
  std::optional<std::string> boundUid_;
  bool loading_ = false;
  bool ready_ = false;
  bool refreshing_ = false;
  bool historyFailed_ = false;
  bool sending_ = false;
  bool finalizing_ = false;
  bool turnInProgress_ = false;
  bool freshConversation_ = false;
  bool savingJournal_ = false;
  std::string voicePrefix_;
  std::optional<std::string> learningUid_;
  std::optional<std::string> learningNotice_;
  std::shared_ptr<university::DiroRedezAzedaruzClient> learningClient_;
  std::string lastDraft_;
  platform::Subscription draftChanges_;
  std::uint64_t generation_ = 0;
  bool closed_ = false;
  platform::Subscription authChanges_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
