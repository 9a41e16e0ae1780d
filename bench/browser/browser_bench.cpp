// Frames arrive continuously, so the per-frame work of a browser session is measured here:
// the word-wise comparison that detects an unchanged 512 KiB picture, against memcmp of the
// same bytes; and the reception of one frame header and its picture by a session controller
// whose transport is an in-memory stream (no network), up to the new frame being shown.

#include <diro/browser/browser_frame_identity.h>
#include <diro/browser/ostrel_browser_controller.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>

namespace {

using diro::browser::DiroBrowserFramePayload;
using diro::browser::OstrelBrowserMessage;
using diro::platform::Json;
using diro::platform::Task;

constexpr std::size_t kFrameBytes = 512 * 1024;

// Overwrites each 97th byte with the low byte of its index, so byte 291 becomes 35 (291 - 256).
// Pictures with the same fill are equal; with fills 'a' and 'b' they agree at byte 0 and first
// differ at byte 1.
std::string picture(char fill) {
  std::string bytes(kFrameBytes, fill);
  for (std::size_t i = 0; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(i);
  return bytes;
}

void BM_MemcmpEqualFrames(benchmark::State& state) {
  const DiroBrowserFramePayload a(picture('a'));
  // Built separately from a, with equal contents, so the comparison has to read to the end to find
  // them equal.
  const DiroBrowserFramePayload b(picture('a'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memcmp(a.bytes().data(), b.bytes().data(), kFrameBytes) == 0);
  }
  // Counts one picture per iteration, although both buffers are read; the benchmark below counts
  // the same way, so their rates can be compared.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcmpEqualFrames);

void BM_BrowserFramesEqual(benchmark::State& state) {
  const DiroBrowserFramePayload a(picture('a'));
  const DiroBrowserFramePayload b(picture('a'));
  for (auto _ : state) {
    benchmark::DoNotOptimize(diro::browser::browserFramesEqual(a.bytes(), b.bytes()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_BrowserFramesEqual);

// The session's stream as a queue the benchmark fills.
class MemoryStream final : public diro::browser::OstrelBrowserMessageStream {
 public:
  // The message is queued before the reader is woken, so the reader finds it. The completer is
  // taken out of waiting_ before it completes, so a reader that resumes at once and waits again
  // can store a new one without losing it.
  void push(OstrelBrowserMessage message) {
    queue_.push_back(std::move(message));
    if (waiting_) std::exchange(waiting_, std::nullopt)->tryComplete();
  }
  // Waits while the queue is empty and hands messages out in the order they were pushed. There is
  // room for one waiter, so only one next() may be pending at a time. It never returns nullopt, so
  // the session sees no end of the stream.
  Task<std::optional<OstrelBrowserMessage>> next(diro::platform::CancellationToken) override {
    while (queue_.empty()) {
      waiting_.emplace();
      // Awaits a copy, because push empties waiting_ while this coroutine is suspended.
      diro::platform::Completer<void> arrived = *waiting_;
      co_await arrived;
    }
    OstrelBrowserMessage message = std::move(queue_.front());
    queue_.pop_front();
    co_return message;
  }

 private:
  std::deque<OstrelBrowserMessage> queue_;
  std::optional<diro::platform::Completer<void>> waiting_;
};

class MemoryTransport final : public diro::browser::OstrelBrowserTransport {
 public:
  // Public so that the benchmark can push into the same stream that connect hands to the
  // controller.
  std::shared_ptr<MemoryStream> stream = std::make_shared<MemoryStream>();
  Task<std::shared_ptr<diro::browser::OstrelBrowserMessageStream>> connect(std::string,
                                                                           std::string) override {
    co_return stream;
  }
  // Gives the same session reply to whatever is requested, without suspending.
  Task<Json> request(std::string, std::string, std::string,
                     std::optional<diro::platform::OrderedJson>) override {
    co_return Json{{"protocol", "ostrel.browser.v1"}, {"sessionId", "bench"}};
  }
  void send(const diro::platform::OrderedJson&) override {}
  Task<void> close(bool) override { co_return; }
};

void BM_ReceiveHeaderAndImage(benchmark::State& state) {
  auto transport = std::make_shared<MemoryTransport>();
  diro::browser::OstrelBrowserController::Options options;
  options.genericBrowser = true;
  options.transport = transport;
  auto probe = [] { return std::optional<std::string>("uid"); };
  auto tokens = []() -> Task<std::string> { co_return std::string("token"); };
  diro::browser::OstrelBrowserController controller("https://browser.example.com", probe, "uid",
                                                    tokens, options);
  // The session is opened to completion before the loop, so its cost is not timed.
  diro::platform::runUntilComplete(controller.open("open", false, "https://www.example.com/"));
  // Two pictures taking turns, so every frame is a new picture to show.
  const DiroBrowserFramePayload pictures[] = {DiroBrowserFramePayload(picture('a')),
                                              DiroBrowserFramePayload(picture('b'))};
  // Raised before use, so headers count up from 1 and the pictures alternate: 1 sends 'b', 2 sends
  // 'a'.
  std::int64_t seq = 0;
  for (auto _ : state) {
    ++seq;
    // Read before anything is pushed, because the wait below ends when the shown identity differs
    // from this one.
    const auto before = controller.shownIdentity();
    Json header{{"type", "frame"},       {"width", 1280},         {"height", 1600},
                {"seq", seq},            {"urlOrigin", "https://www.example.com"},
                {"url", "https://www.example.com/page"},         {"title", "Page"}};
    // The header goes first and its picture second, as the controller receives them. Building the
    // header and copying the picture fall inside the timed loop.
    transport->stream->push(header.dump());
    transport->stream->push(pictures[seq % 2]);
    // Returns as soon as the new frame is shown, and gives up after one second, so a stalled
    // session cannot hang the run.
    diro::platform::pumpMainLoopUntil([&] { return controller.shownIdentity() != before; },
                                      std::chrono::milliseconds(1000));
  }
  // Checked once after the loop, so the check adds nothing to the timing.
  if (controller.failure()) state.SkipWithError("the session failed");
}
BENCHMARK(BM_ReceiveHeaderAndImage);

}  // namespace
