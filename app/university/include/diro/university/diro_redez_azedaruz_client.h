#pragma once

// DiroRedezAzedaruzClient: the application's side of the Redez Azedaruz worker, the program
// installed beside the application that keeps the user's personal corpus (imported documents
// and final dictation transcripts). One client serves one signed-in user, its owner. It starts
// the worker on the first request, sends one request at a time as a JSON line on the worker's
// standard input (in call order) and reads one JSON line per reply. Worker error codes become
// a DiroRedezAzedaruzException with a sentence for the user; everything else that goes wrong
// (the owner no longer signed in, a worker that ends or breaks the protocol, no reply within
// 120 s) closes the client for good and kills the worker.
//
//   DiroRedezAzedaruzClient client([auth] { return auth->uid().value_or(""); }, uid);
//   platform::OrderedJson reply = co_await client.importFile("/home/me/Notes/journal.docx");
//   if (reply.value("state", "") == "duplicate") ...
//   client.close();
//
// Failures: StateError "Redez Azedaruz account session ended." once closed (and for every
// request still queued), DiroRedezAzedaruzException for the worker's error codes and for a
// missing HOME ("Redez Azedaruz is unavailable on this device.", the client stays open),
// platform::TimeLimitExceeded after 120 s of silence, the worker's start error.

#include <diro/accounts/ostrel_worker_process.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace diro::university {

// A failure meant for the user: `message()` is the sentence to show.
class DiroRedezAzedaruzException : public std::runtime_error {
 public:
  explicit DiroRedezAzedaruzException(const std::string& message) : std::runtime_error(message) {}
  std::string message() const { return what(); }
};

struct DiroRedezAzedaruzClientOptions {
  // Starts the worker with the client's output callbacks in the options; empty: the installed
  // worker under the home that `home` reads.
  accounts::OstrelWorkerStarter start;
  // The HOME value; empty: the process environment's.
  accounts::OstrelHomeReader home;
  // Times the wait for a reply; null: the system clock. It must outlive the client.
  platform::Clock* clock = nullptr;
};

class DiroRedezAzedaruzClient {
 public:
  static constexpr const char* kSessionEnded = "Redez Azedaruz account session ended.";
  static constexpr const char* kUnavailable = "Redez Azedaruz is unavailable on this device.";
  static constexpr std::size_t kReplyLimit = 16384;
  static constexpr platform::Milliseconds kReplyWait{120000};
  static constexpr int kOwnerLimit = 247;

  // The id of the user signed in now, or the empty text.
  using CurrentUser = std::function<std::string()>;

  // An open client; nothing is started until the first request.
  DiroRedezAzedaruzClient(CurrentUser currentUser, std::string owner, DiroRedezAzedaruzClientOptions options = {});
  // Closes the client.
  ~DiroRedezAzedaruzClient();
  DiroRedezAzedaruzClient(const DiroRedezAzedaruzClient&) = delete;
  DiroRedezAzedaruzClient& operator=(const DiroRedezAzedaruzClient&) = delete;

  // Imports the document at an absolute path; the worker's reply ("state": "imported" or
  // "duplicate").
  platform::Task<platform::OrderedJson> importFile(std::string path);
  // Records a final dictation transcript under the caller's recording id.
  platform::Task<platform::OrderedJson> recordTranscript(std::string text, std::string recordingId);

  // Ends the client at once: the worker is killed and a waiting request fails. Idempotent.
  void close();
  bool closed() const;
  const std::string& owner() const;

  // The worker's folder: HOME + "/.local/share/diro/ostrel-corpus".
  static std::string installedDirectory(const std::string& home);
  // "/usr/bin/python3 -u <folder>/diro_unity_learning.py --serve" with the application's
  // environment and PYTHONPATH = <folder>/runtime.
  static accounts::OstrelWorkerStarter installedWorker(accounts::OstrelHomeReader home);
  // The sentence for a worker's "error" value.
  static std::string errorMessage(const platform::OrderedJson& error);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::university
