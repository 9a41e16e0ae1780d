#pragma once

// The one way to the report coordinator: POST "/api/v1/riduzoviv" with the identity token in
// "X-Firebase-Auth", one request per call, no retry and no redirect. A status-200 reply is read
// as a stream up to 4,194,304 bytes and must hold a valid envelope; any other status is read up
// to 262,144 bytes and fails with one of two sentences. Paid phases ("plan", "fusion",
// "condense", "section", "report") go through their receipts: written "started" before the
// request leaves, "done" with the envelope or "rejected" after it; a done receipt answers
// without sending, and a started one is never sent again.

#include <diro/coordinator/riduzoviv_store.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace diro::coordinator {

using RiduzovivTokenGetter = std::function<platform::Task<std::string>()>;
using RiduzovivCheckpoint = std::function<platform::Task<void>(std::string key, std::string value)>;

struct RiduzovivTransportSetup {
  // "https://host[:port]" of the hosted chat service; empty: the service is not configured.
  std::string origin;
  std::shared_ptr<platform::HttpClient> http;
  // Bounds every exchange; must outlive the transport.
  platform::Clock* clock = nullptr;
  RiduzovivTokenGetter idToken;
  // Throws the session sentence once the client closed or the account changed.
  std::function<void()> checkSession;
  std::shared_ptr<RiduzovivOperations> operations;
  RiduzovivCheckpoint checkpoint;
};

class RiduzovivTransport {
 public:
  static constexpr const char* kPath = "/api/v1/riduzoviv";
  static constexpr platform::Milliseconds kTimeout{300000};
  static constexpr std::size_t kMaxReplyBytes = 4194304;
  static constexpr std::size_t kMaxRefusalBytes = 262144;
  static constexpr int kMaxPartialSectionUnits = 64000;

  explicit RiduzovivTransport(RiduzovivTransportSetup setup);
  RiduzovivTransport(const RiduzovivTransport&) = delete;
  RiduzovivTransport& operator=(const RiduzovivTransport&) = delete;

  // Sends `request` (its first members `phase` and `reportId`) and answers the checked reply
  // envelope; a journaled phase may answer from its receipt without sending.
  platform::Task<platform::OrderedJson> send(platform::OrderedJson request);
  // Every request in flight fails at once.
  void abortAll();

  // Whether the request goes through a receipt.
  static bool isJournaled(const platform::OrderedJson& request);
  // reportId/@request/phase/<operationId or issueId>/<chunk>
  static std::string receiptKey(const platform::OrderedJson& request);

 private:
  platform::Task<platform::OrderedJson> exchange(const platform::OrderedJson& request,
                                                 std::string token);
  platform::Task<std::string> token();

  RiduzovivTransportSetup setup_;
  std::uint64_t nextTrigger_ = 0;
  std::map<std::uint64_t, platform::CancellationSource> triggers_;
};

}  // namespace diro::coordinator
