#pragma once

// DizododavStudyClient: a personal Bible study for a question about chosen Elvar passages. One
// request gathers the user's personal context from the local corpus worker, finds published
// Codex text by keyword through the public library, sends both with the passages and a fixed
// instruction to the personal-study service ("/api/v1/ostrel/conqueror"), checks that the reply
// answers this request and cites exactly the Codex passages sent, and returns a Bible study and
// a Codex study. All network work of a request is one job of the client's own API engine (one
// running, two waiting, 180 s); a request is abandoned when the signed-in owner changes or the
// client is closed, and its result is never used then.
//
//   DizododavStudyClient client({.idToken = tokens, .ownerId = uid,
//                                .contextSelector = [context](std::string q) {
//                                  return context->selectConqueror(std::move(q));
//                                }});
//   DizododavStudyResult study = co_await client.study("43:3:16", {{"43:3:16", verseText}});
//   client.close();

#include <diro/accounts/diro_api_engine.h>
#include <diro/accounts/ostrel_conqueror_evidence.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/timer.h>
#include <diro/study/dizododav_study_text.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::study {

struct DizododavStudyResult {
  std::string bibleStudy;
  std::string codexStudy;
  // The Codex passages sent and confirmed by the reply, in order.
  std::vector<accounts::OstrelConquerorPassage> citations;
};

enum class DizododavStudyFailureCode { ulUnavailable, signInRequired, serviceUnavailable };
// "Personal Redez Azedaruz is unavailable.", "Sign in again to generate a study.", "The study
// service is temporarily unavailable. Try again.".
std::string dizododavStudyFailureMessage(DizododavStudyFailureCode code);

// The personal context or the sign-in failed before anything was sent.
class DizododavStudyStateFailure : public StateError {
 public:
  explicit DizododavStudyStateFailure(DizododavStudyFailureCode code)
      : StateError(dizododavStudyFailureMessage(code)), code_(code) {}
  DizododavStudyFailureCode code() const { return code_; }

 private:
  DizododavStudyFailureCode code_;
};

// The service answered with a status other than 200.
class DizododavStudyHttpFailure : public platform::HttpError {
 public:
  explicit DizododavStudyHttpFailure(DizododavStudyFailureCode code)
      : platform::HttpError(platform::HttpFailure::protocol, dizododavStudyFailureMessage(code)), code_(code) {}
  DizododavStudyFailureCode code() const { return code_; }

 private:
  DizododavStudyFailureCode code_;
};

// The service's reply does not answer the request: "The service returned an incomplete study.
// Try again.".
class DizododavStudyFormatFailure : public FormatError {
 public:
  DizododavStudyFormatFailure() : FormatError("The service returned an incomplete study. Try again.") {}
};

// The request's own 180 seconds passed: "Divizivir study deadline exceeded.".
class DizododavStudyTimeout : public platform::TimeLimitExceeded {
 public:
  explicit DizododavStudyTimeout(platform::Milliseconds duration)
      : platform::TimeLimitExceeded("Divizivir study deadline exceeded."), duration_(duration) {}
  platform::Milliseconds duration() const { return duration_; }

 private:
  platform::Milliseconds duration_;
};

struct DizododavStudyProviders {
  // The signed-in account's current identity token.
  std::function<platform::Task<std::string>()> idToken;
  // The signed-in account's user id, without any prefix; read around every step of a request.
  std::function<std::string()> ownerId;
  // The local corpus context in the conqueror mode (the local context's selectConqueror).
  std::function<platform::Task<platform::OrderedJson>(std::string question)> contextSelector;
};

struct DizododavStudyDependencies {
  // The personal-study service's base URI; the assistant backend's origin of this build when
  // empty.
  std::string serviceUri;
  // The system clock when null.
  platform::Clock* clock = nullptr;
  // Makes the engine's HTTP clients, which reach the service and the public library.
  accounts::DiroApiEngine::HttpClientFactory httpClientFactory;
};

class DizododavStudyClient {
 public:
  static constexpr platform::Milliseconds kDeadline{180000};
  static constexpr const char* kServicePath = "/api/v1/ostrel/conqueror";

  // ArgumentError "Divizivir requires an HTTPS endpoint." for a service URI that is not https
  // (http only on 127.0.0.1 or ::1), has no host, or has user information, a query or a
  // fragment.
  explicit DizododavStudyClient(DizododavStudyProviders providers, DizododavStudyDependencies dependencies = {});
  // Closes the client.
  ~DizododavStudyClient();
  DizododavStudyClient(const DizododavStudyClient&) = delete;
  DizododavStudyClient& operator=(const DizododavStudyClient&) = delete;

  // A study of `passages` for `question`; every failure arrives through the task.
  platform::Task<DizododavStudyResult> study(std::string question, std::vector<DizododavScripture> passages);
  // Final and idempotent: cancels the running and waiting studies; later ones fail with
  // "Divizivir study is closed.".
  void close();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::study
