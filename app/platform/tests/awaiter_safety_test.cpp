// Every awaiter is safe when the coroutine suspended in it is destroyed while it waits: the
// test destroys a task suspended in each one, then lets the wait end. Run under
// AddressSanitizer, a resumption of the destroyed coroutine is a use after free.

#include <diro/platform/completer.h>
#include <diro/platform/http.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/process.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/platform/worker.h>
#include <diro/testing/loopback_https_server.h>

#include <diro/platform/async_result.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

// A coroutine the test owns: it starts at once and the test may destroy it while it waits.
class Held {
 public:
  struct promise_type {
    Held get_return_object() { return Held(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    std::exception_ptr error;
  };
  Held(Held&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { destroy(); }

  bool finished() const { return !handle_ || handle_.done(); }
  void destroy() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }

 private:
  explicit Held(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

Held hold(Task<void> task, bool& resumed) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
  resumed = true;
}

const char* kHost = "api.example.test";

// What a case's wait may use; a fresh one for every run.
struct Fixture {
  ManualClock clock;
  Completer<int> gate;
  SerialQueue queue;
  SharedPending<int> pending;
  std::atomic<bool> releaseWorker{false};
  std::atomic<bool> workerDone{false};
  GTask* gioCall = nullptr;
  diro::testing::LoopbackHttpsServer server{{kHost}};
  HttpClient client;
  std::optional<WebSocket> socket;
  bool firstStepDone = false;

  Fixture() {
    // The fake answers after a while, so that a request waits for it.
    diro::testing::ScriptedResponse slow = diro::testing::ScriptedResponse::text("late");
    slow.delay = 100ms;
    server.route("/slow", slow);
    server.webSocketEcho("/echo");
    server.configure(client);
  }
  ~Fixture() {
    releaseWorker = true;
    if (gioCall) g_object_unref(gioCall);
  }
};

Task<int> awaitGate(Completer<int> gate) { co_return co_await gate; }

struct Case {
  const char* awaiter;
  // The wait, started in a task the test owns.
  std::function<Task<void>(Fixture&)> wait;
  // What ends the wait; the coroutine resumes (when it still exists) within `settle`.
  std::function<void(Fixture&)> end;
  std::chrono::milliseconds settle = 0ms;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"yield to the main loop",
       [](Fixture&) -> Task<void> { co_await yieldToMainLoop(); },
       [](Fixture&) {}},
      {"worker reply",
       [](Fixture& f) -> Task<void> {
         Task<void> work = runOnWorker([&f] {
           while (!f.releaseWorker) std::this_thread::yield();
           f.workerDone = true;
         });
         co_await std::move(work);
       },
       [](Fixture& f) {
         f.releaseWorker = true;
         pumpMainLoopUntil([&f] { return f.workerDone.load(); }, 5000ms);
       },
       200ms},
      {"GIO asynchronous call",
       [](Fixture& f) -> Task<void> {
         detail::AsyncResultAwaiter call([&f](GAsyncReadyCallback done, gpointer data) {
           f.gioCall = g_task_new(nullptr, nullptr, done, data);
         });
         co_await call;
       },
       [](Fixture& f) { g_task_return_boolean(f.gioCall, TRUE); }},
      {"shared pending result",
       [](Fixture& f) -> Task<void> {
         Completer<int> gate = f.gate;
         auto start = [gate] { return awaitGate(gate); };
         Task<int> shared = f.pending.get(start);
         co_await std::move(shared);
       },
       [](Fixture& f) { f.gate.complete(7); }},
      {"serial queue turn",
       [](Fixture& f) -> Task<void> {
         Completer<int> gate = f.gate;
         auto first = [gate]() -> Task<void> { co_await gate; };
         spawn(f.queue.run(first));
         auto second = []() -> Task<void> { co_return; };
         Task<void> turn = f.queue.run(second);
         co_await std::move(turn);
       },
       [](Fixture& f) { f.gate.complete(1); }},
      {"serial queue turn that already came",
       [](Fixture& f) -> Task<void> {
         Completer<int> gate = f.gate;
         auto first = [gate, &f]() -> Task<void> {
           co_await gate;
           f.firstStepDone = true;
         };
         spawn(f.queue.run(first));
         auto second = []() -> Task<void> { co_return; };
         Task<void> turn = f.queue.run(second);
         co_await std::move(turn);
       },
       // Stops as soon as the first step has finished: the turn of the second is posted, and
       // the test destroys it before that post runs.
       [](Fixture& f) {
         f.gate.complete(1);
         pumpMainLoopUntil([&f] { return f.firstStepDone; }, 5000ms);
       }},
      {"completer",
       [](Fixture& f) -> Task<void> { co_await f.gate; },
       [](Fixture& f) { f.gate.complete(3); }},
      {"delay on a clock",
       [](Fixture& f) -> Task<void> {
         Task<void> wait = delay(f.clock, 1000ms);
         co_await std::move(wait);
       },
       [](Fixture& f) { f.clock.advance(1000ms); }},
      {"child process",
       [](Fixture&) -> Task<void> {
         Task<ProcessResult> run = runProcess("/bin/true", {});
         co_await std::move(run);
       },
       [](Fixture&) {},
       300ms},
      {"HTTP request",
       [](Fixture& f) -> Task<void> {
         Task<HttpResponse> send = f.client.send(HttpRequest::get(f.server.url(kHost, "/slow")));
         co_await std::move(send);
       },
       [](Fixture&) {},
       300ms},
      {"WebSocket receive",
       [](Fixture& f) -> Task<void> {
         WebSocketRequest request;
         request.url = "wss://" + std::string(kHost) + "/echo";
         Task<WebSocket> connecting = f.client.connectWebSocket(std::move(request));
         WebSocket socket = co_await std::move(connecting);
         f.socket.emplace(std::move(socket));
         Task<std::optional<WebSocketMessage>> receiving = f.socket->receive();
         co_await std::move(receiving);
       },
       [](Fixture& f) { f.socket->sendText("hello"); },
       300ms},
  };
  return all;
}

// Runs the wait until it is suspended: the steps it needs first (a connection) are let run.
void suspendIn(const Case& c, Fixture& f, Held& held) {
  if (std::string(c.awaiter) == "WebSocket receive") {
    ASSERT_TRUE(pumpMainLoopUntil([&f] { return f.socket.has_value(); }, 10000ms));
    drainMainLoop();
  }
  ASSERT_FALSE(held.finished()) << "the wait ended before it was tested";
}

TEST(AwaiterSafety, EveryAwaiterResumesWhenItsWaitEnds) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.awaiter);
    Fixture f;
    bool resumed = false;
    Held held = hold(c.wait(f), resumed);
    suspendIn(c, f, held);
    c.end(f);
    EXPECT_TRUE(pumpMainLoopUntil([&] { return resumed; }, 10000ms));
  }
}

TEST(AwaiterSafety, ACoroutineDestroyedWhileItWaitsIsNeverResumed) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.awaiter);
    Fixture f;
    bool resumed = false;
    Held held = hold(c.wait(f), resumed);
    suspendIn(c, f, held);
    if (std::string(c.awaiter) == "serial queue turn that already came") {
      c.end(f);
      held.destroy();
    } else {
      held.destroy();
      c.end(f);
    }
    pumpMainLoopUntil([] { return false; }, c.settle);
    drainMainLoop();
    EXPECT_FALSE(resumed);
  }
}

}  // namespace
}  // namespace diro::platform
