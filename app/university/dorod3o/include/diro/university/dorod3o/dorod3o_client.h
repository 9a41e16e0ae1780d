#pragma once

// Dorod3oClient: the way to the Dorod 3O Brain, a remote JSON service that simulates a
// scenario, stores the experience, answers questions about one experience or about all of
// them, takes quality ratings and describes its model. A client works for the one account
// signed in when it was made and sends one request at a time, each a job of its own API engine
// (one running, none waiting, 180 s), with the account's identity token in "X-Firebase-Auth".
// Every reply is checked as a record (dorod3o_records.h) before it is returned; a status other
// than 200 is a Dorod3oServiceException with the sentence to show.
//
//   Dorod3oClient client({.accountId = uid,
//                         .accountIdProvider = [auth] { return auth->uid(); },
//                         .tokenProvider = [auth, uid] { return auth->requireIdTokenForUid(uid); }});
//   Dorod3oSimulation run = co_await client.simulate(scenario);
//   client.close();

#include <diro/accounts/diro_api_engine.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/university/dorod3o/dorod3o_records.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::university {

// The host of the Brain in this build (a build setting).
const std::string& dorod3oServiceHost();
// "https://" and that host.
std::string dorod3oProductionOrigin();

// The user's question was refused before anything was sent; its sentence is the user's to read
// ("Enter a longer question.").
class Dorod3oQuestionRefused : public FormatError {
 public:
  explicit Dorod3oQuestionRefused(const std::string& message) : FormatError(message) {}
};

class Dorod3oClient {
 public:
  static constexpr platform::Milliseconds kDeadline{180000};
  static constexpr platform::Milliseconds kTokenWait{20000};
  static constexpr std::int64_t kReplyBytes = 1048576;

  // The id of the user signed in now, or none.
  using AccountIdProvider = std::function<std::optional<std::string>()>;
  // An identity token of the captured account.
  using TokenProvider = std::function<platform::Task<std::string>()>;

  struct Dependencies {
    // The system clock when null (the deadline and the token wait run on it).
    platform::Clock* clock = nullptr;
    // Makes the engine's HTTP clients; plain ones when empty.
    accounts::DiroApiEngine::HttpClientFactory httpClientFactory;
  };
  struct Setup {
    // The user id when the client was made; empty when nobody was signed in.
    std::string accountId;
    AccountIdProvider accountIdProvider;
    TokenProvider tokenProvider;
    // dorod3oProductionOrigin() when empty. Otherwise https on the Brain's host and port 443,
    // or http on 127.0.0.1 or ::1 (any port); no user, query or fragment, and no path but "/".
    std::string origin;
    Dependencies dependencies;
  };

  // ArgumentError "Invalid Dorod 3O origin." for any other origin.
  explicit Dorod3oClient(Setup setup);
  // Closes the client.
  ~Dorod3oClient();
  Dorod3oClient(const Dorod3oClient&) = delete;
  Dorod3oClient& operator=(const Dorod3oClient&) = delete;

  // POST "/dorod3o/simulate"; the returned experience must be of this very scenario
  // (FormatError "The returned scenario does not match this run.").
  platform::Task<Dorod3oSimulation> simulate(Dorod3oScenario scenario);
  // GET the stored experience; it must be the one asked for ("The saved experience does not
  // match this run.").
  platform::Task<Dorod3oExperience> getExperience(std::string entityId, std::string experienceId);
  // A rating, "useful" or "questionable"; the reply must be the same record carrying it ("The
  // quality rating does not match this experience.").
  platform::Task<Dorod3oExperience> feedback(Dorod3oExperience experience, std::string signal);
  // A question about one experience.
  platform::Task<Dorod3oAnswer> interview(Dorod3oExperience experience, std::string question);
  // A question to the Brain as a whole about the scenario's entity and environment.
  platform::Task<Dorod3oAnswer> query(std::string question, Dorod3oScenario scenario);
  // GET "/dorod3o/model/status".
  platform::Task<Dorod3oStatus> status();

  // Ends the request under way: it fails with the engine's cancellation.
  void cancel();
  // For good: every later request fails. Idempotent.
  void close();

  bool isClosed() const;
  // A request of this client is under way.
  bool busy() const;
  // scheme://host[:port] of the Brain.
  const std::string& origin() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::university
