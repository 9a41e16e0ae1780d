// The remote browser service's session: its REST replies (capabilities and the session, read
// by their checks) and the messages of its stream (text messages and binary frame payloads),
// delivered to a session controller through a transport that plays them back. Whatever the
// service sends, the controller either shows it or fails the session; it never crashes, and
// a shown frame is one the service sent after a header the controller accepted.
//
// Input: one byte choosing the general browser (even) or the merchant session (odd), then
// messages, each a kind byte (even: text, odd: binary), a two-byte big-endian length and
// that many bytes.
#include <diro/browser/browser_protocol.h>
#include <diro/browser/ostrel_browser_controller.h>
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/browser/ostrel_browser_transport.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

using namespace diro::browser;
using diro::platform::Json;
using diro::platform::OrderedJson;
using diro::platform::Task;

namespace {

class PlaybackStream final : public OstrelBrowserMessageStream {
 public:
  explicit PlaybackStream(std::deque<OstrelBrowserMessage> messages) : messages_(std::move(messages)) {}
  Task<std::optional<OstrelBrowserMessage>> next(diro::platform::CancellationToken) override {
    if (messages_.empty()) co_return std::nullopt;
    OstrelBrowserMessage message = std::move(messages_.front());
    messages_.pop_front();
    co_return message;
  }

 private:
  std::deque<OstrelBrowserMessage> messages_;
};

class PlaybackTransport final : public OstrelBrowserTransport {
 public:
  explicit PlaybackTransport(std::deque<OstrelBrowserMessage> messages) : messages_(std::move(messages)) {}
  Task<std::shared_ptr<OstrelBrowserMessageStream>> connect(std::string, std::string) override {
    co_return std::make_shared<PlaybackStream>(std::move(messages_));
  }
  Task<Json> request(std::string method, std::string uri, std::string, std::optional<OrderedJson>) override {
    if (uri.ends_with("/capabilities")) {
      co_return Json{{"protocol", kOstrelBrowserProtocol}, {"available", true}, {"cartPreparationAvailable", true}};
    }
    if (method == "POST") {
      co_return Json{{"protocol", kOstrelBrowserProtocol}, {"sessionId", "session_1"}, {"serverDownloads", true},
                     {"serverDownloadMaxBytes", 1048576}, {"keyboard", "surfer.keyboard.v1"},
                     {"scroll", "surfer.scroll.anchor.v1"}};
    }
    co_return Json::object();
  }
  void send(const OrderedJson&) override {}
  Task<void> close(bool) override { co_return; }

 private:
  std::deque<OstrelBrowserMessage> messages_;
};

// The REST readers on a text as if it were a reply.
void readAsReply(const std::string& text) {
  const Json reply = diro::platform::parseJsonOrDiscarded(text);
  if (reply.is_discarded()) return;
  (void)acceptsOstrelCapabilities(reply, true);
  try {
    (void)readOstrelSessionId(reply);
    (void)readOstrelSessionTerms(reply, true, false);
  } catch (const diro::FormatError&) {
  }
  (void)OstrelBrowserFailure::fromHttp(text);
}

template <class T>
void settle(Task<T> task) {
  try {
    diro::platform::runUntilComplete(std::move(task), std::chrono::seconds(10));
  } catch (const diro::FormatError&) {
  } catch (const diro::StateError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool general = data[0] % 2 == 0;
  std::deque<OstrelBrowserMessage> messages;
  for (std::size_t at = 1; at + 3 <= size;) {
    const bool binary = data[at] % 2 == 1;
    const std::size_t length = std::min<std::size_t>((std::size_t{data[at + 1]} << 8) | data[at + 2], size - at - 3);
    std::string bytes(reinterpret_cast<const char*>(data + at + 3), length);
    at += 3 + length;
    if (binary) {
      messages.emplace_back(DiroBrowserFramePayload(std::move(bytes)));
    } else {
      readAsReply(bytes);
      messages.emplace_back(std::move(bytes));
    }
  }
  auto transport = std::make_shared<PlaybackTransport>(std::move(messages));
  OstrelBrowserController::Options options;
  options.genericBrowser = general;
  options.transport = transport;
  options.accountTransportFactory = [transport] { return transport; };
  OstrelBrowserController controller(
      "https://browser.example.test", [] { return std::optional<std::string>("uid-ada"); }, "uid-ada",
      []() -> Task<std::string> { co_return std::string("token-ada"); }, std::move(options));
  const auto subscription = controller.listen([&controller] { (void)controller.frame(); });
  settle(controller.open("search", false, std::optional<std::string>("https://www.example.com/")));
  // The playback ends the stream; its reading runs to that end.
  diro::platform::drainMainLoop();
  settle(controller.close());
  return 0;
}
