#pragma once

// Dorod3oSession: what the Dorod 3O page shows and does, for the account signed in when the
// Science Center opened it. It runs one operation at a time through its client, keeps the
// current experience with what was learned about it (whether its save was read back, the
// interviews, the Brain's last answer, the service's description), turns every failure into one
// sentence (message()), and ends for good when the signed-in account changes. Each operation
// answers true when it completed; the page reads the outcome from the session, never from an
// exception. A late reply of an operation that was cancelled or superseded changes nothing.
//
//   auto session = Dorod3oSession::create(auth, client, [auth] { return auth->uid(); }, uid);
//   bool ran = co_await session->run(scenario, true);
//   session->dispose();

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/university/dorod3o/dorod3o_client.h>
#include <diro/university/dorod3o/dorod3o_records.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::university {

class Dorod3oSession : public platform::ChangeNotifier, public std::enable_shared_from_this<Dorod3oSession> {
 public:
  // Listens to `accountController` at once; ended from the start unless `accountId` is not
  // empty and is who `accountIdProvider` says is signed in.
  static std::shared_ptr<Dorod3oSession> create(std::shared_ptr<platform::Listenable> accountController,
                                                std::shared_ptr<Dorod3oClient> client,
                                                Dorod3oClient::AccountIdProvider accountIdProvider,
                                                std::string accountId);
  ~Dorod3oSession() override;

  // A simulation of `scenario`, read back once it arrived; refused (with a sentence) unless the
  // user agreed to contribute the run.
  platform::Task<bool> run(Dorod3oScenario scenario, bool contribute);
  // Reads the current experience back from the Brain.
  platform::Task<bool> verifySave();
  // Rates the current experience "useful" or "questionable".
  platform::Task<bool> rate(std::string signal);
  // Asks about the current experience; the answer joins interviews().
  platform::Task<bool> interview(std::string question);
  // Asks the Brain as a whole about the scenario's entity and environment.
  platform::Task<bool> query(std::string question, Dorod3oScenario scenario);
  platform::Task<bool> loadStatus();
  // Abandons the operation under way (the Brain may have done it already: the message says so).
  void cancel();
  // For good: stops listening, closes the client, releases the listeners. Idempotent. (It hides
  // ChangeNotifier::dispose, which would only release the listeners.)
  void dispose();

  bool disposed() const { return disposed_; }
  // The account changed, or nobody was signed in at opening.
  bool ended() const { return ended_; }
  bool busy() const { return busy_; }
  bool saveVerified() const { return saveVerified_; }
  bool duplicate() const { return duplicate_; }
  const std::optional<Dorod3oExperience>& experience() const { return experience_; }
  const std::vector<std::string>& recalledMemoryIds() const { return recalledMemoryIds_; }
  // Oldest first.
  const std::vector<Dorod3oInterview>& interviews() const { return interviews_; }
  const std::optional<Dorod3oAnswer>& brainAnswer() const { return brainAnswer_; }
  const std::optional<Dorod3oStatus>& status() const { return status_; }
  const std::optional<std::string>& message() const { return message_; }
  const std::optional<std::string>& responseId() const { return responseId_; }

 private:
  using Action = std::function<platform::Task<void>(platform::LifetimeTicket)>;

  Dorod3oSession(std::shared_ptr<platform::Listenable> accountController, std::shared_ptr<Dorod3oClient> client,
                 Dorod3oClient::AccountIdProvider accountIdProvider, std::string accountId);

  bool sameAccount() const;
  // StateError "Dorod 3O request ended." unless the operation of `ticket` is still the one.
  void ensureCurrent(const platform::LifetimeTicket& ticket) const;
  platform::Task<bool> step(Action action);
  // The operations' own steps, run inside step().
  platform::Task<void> simulateAndReadBack(platform::LifetimeTicket ticket, Dorod3oScenario scenario);
  platform::Task<void> readBack(platform::LifetimeTicket ticket);
  platform::Task<void> sendRating(platform::LifetimeTicket ticket, std::string signal);
  platform::Task<void> askAboutRun(platform::LifetimeTicket ticket, std::string question);
  platform::Task<void> askBrain(platform::LifetimeTicket ticket, std::string question, Dorod3oScenario scenario);
  platform::Task<void> fetchStatus(platform::LifetimeTicket ticket);
  void accountChanged();
  void notify();

  std::shared_ptr<platform::Listenable> accountController_;
  std::shared_ptr<Dorod3oClient> client_;
  Dorod3oClient::AccountIdProvider accountIdProvider_;
  std::string accountId_;
  platform::Subscription accountChanges_;

  bool disposed_ = false;
  bool ended_ = false;
  bool busy_ = false;
  bool saveVerified_ = false;
  bool duplicate_ = false;
  std::optional<Dorod3oExperience> experience_;
  std::vector<std::string> recalledMemoryIds_;
  std::vector<Dorod3oInterview> interviews_;
  std::optional<Dorod3oAnswer> brainAnswer_;
  std::optional<Dorod3oStatus> status_;
  std::optional<std::string> message_;
  std::optional<std::string> responseId_;
  // Its generation is the session's: cancel, dispose and a change of account move it on.
  platform::Lifetime operations_;
};

// A new client and session for whoever `auth` has signed in now (none: a session ended from the
// start). The client asks `auth` for tokens of exactly that user. `origin` and `dependencies`
// are the client's (the production Brain and plain clients when left out).
std::shared_ptr<Dorod3oSession> openDorod3oSession(std::shared_ptr<accounts::DiroAuthController> auth,
                                                   Dorod3oClient::Dependencies dependencies = {},
                                                   std::string origin = {});

}  // namespace diro::university
