#pragma once

// A long-lived local helper process spoken to one line at a time, as the assistant's passage
// helpers are: started on first use through a starter, its standard output queued line by
// line, its standard error read and dropped, its end noticed, and killed at once on close.
// What the lines mean, and whose turn it is, is the caller's affair.
//
//   auto helper = OstrelLineHelper::create(starter, clock, kLineLimit);
//   if (!co_await started) throw ...;                  // started = helper->ensureStarted()
//   helper->write(request.dump() + "\n");
//   OstrelLineHelper::Window window = helper->openWindow(std::chrono::seconds(30));
//   OstrelLineHelper::Line line = co_await reading;    // reading = helper->nextLine(window)

#include <diro/platform/child_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace diro::accounts {

class OstrelLineHelper : public std::enable_shared_from_this<OstrelLineHelper> {
 public:
  // Starts the helper with the given options (its output goes to the helper object). It may
  // finish later; a process that arrives after close() is killed at once.
  using Starter = std::function<platform::Task<std::unique_ptr<platform::ChildProcess>>(
      platform::ChildProcessOptions)>;

  struct Line {
    enum class Kind {
      text,      // one line, without its line end
      overlong,  // a line of the line limit or more (its first part in `text`)
      ended,     // the helper's output ended
      timedOut,  // the window's time passed with no line waiting
      closed,    // close() was called before or during the wait
    };
    Kind kind = Kind::text;
    std::string text;
  };

  // The time a request's reply lines may take, however many are read through it.
  class Window {
   public:
    bool expired() const { return *expired_; }

   private:
    friend class OstrelLineHelper;
    std::shared_ptr<bool> expired_ = std::make_shared<bool>(false);
    platform::TimerHandle timer_;
  };

  static std::shared_ptr<OstrelLineHelper> create(Starter starter, platform::Clock& clock,
                                                  std::size_t lineLimit);
  // Kills the helper.
  ~OstrelLineHelper();

  // Starts the helper unless it runs; false when the helper was closed before or while it
  // started. The starter's failure reaches the caller and leaves the helper open.
  platform::Task<bool> ensureStarted();
  // Queues `bytes` for the helper's standard input (dropped when it does not run).
  void write(std::string bytes);
  Window openWindow(platform::Milliseconds limit);
  // The next line of output, or why there is none.
  platform::Task<Line> nextLine(const Window& window);

  // Output lines (or the end) that came while nobody was reading.
  bool hasWaitingLine() const { return !lines_.empty(); }

  // Kills the helper for good and wakes a waiting nextLine. Idempotent.
  void close();
  bool closed() const { return closed_; }

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  OstrelLineHelper(Private, Starter starter, platform::Clock& clock, std::size_t lineLimit);

 private:
  static platform::Task<Line> waitForLine(std::shared_ptr<OstrelLineHelper> self,
                                          std::shared_ptr<bool> expired);
  static platform::Task<void> watchEnd(std::weak_ptr<OstrelLineHelper> weak, std::uint64_t serial,
                                       platform::Task<platform::ChildExit> exited);
  void receive(std::uint64_t serial, Line line);
  void wakeWaiter();

  Starter starter_;
  platform::Clock& clock_;
  std::size_t lineLimit_;
  bool closed_ = false;
  std::unique_ptr<platform::ChildProcess> process_;
  // Which process the output belongs to: a killed process's late end must not end a new one.
  std::uint64_t serial_ = 0;
  std::deque<Line> lines_;
  std::shared_ptr<platform::Completer<void>> wake_;
};

}  // namespace diro::accounts
