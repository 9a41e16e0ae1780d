/*
 * Runs a child process on demand and hands its output to a coroutine as a queue of lines. The
 * output callback and the end watcher both feed receive, and the reader sleeps on wake_ until a
 * line, an expired window or close wakes it. Callbacks carry the serial of their start, so late
 * output is dropped, and they hold weak pointers, so a running process does not keep this object
 * alive.
 */
#include <diro/accounts/ostrel_line_helper.h>

#include <diro/platform/errors.h>

namespace diro::accounts {

using platform::ChildProcess;
using platform::Task;

std::shared_ptr<OstrelLineHelper> OstrelLineHelper::create(Starter starter, platform::Clock& clock,
                                                           std::size_t lineLimit) {
  return std::make_shared<OstrelLineHelper>(Private(), std::move(starter), clock, lineLimit);
}

OstrelLineHelper::OstrelLineHelper(Private, Starter starter, platform::Clock& clock,
                                   std::size_t lineLimit)
    : starter_(std::move(starter)), clock_(clock), lineLimit_(lineLimit) {}

OstrelLineHelper::~OstrelLineHelper() { close(); }

void OstrelLineHelper::wakeWaiter() {
  if (wake_) wake_->tryComplete();
}

void OstrelLineHelper::receive(std::uint64_t serial, Line line) {
  if (closed_ || serial != serial_) return;
  lines_.push_back(std::move(line));
  wakeWaiter();
}

void OstrelLineHelper::close() {
  if (closed_) return;
  closed_ = true;
  ++serial_;
  // Destroying the process object kills its group at once and silences its output.
  process_.reset();
  lines_.clear();
  wakeWaiter();
}

Task<void> OstrelLineHelper::watchEnd(std::weak_ptr<OstrelLineHelper> weak, std::uint64_t serial,
                                      Task<platform::ChildExit> exited) {
  co_await std::move(exited);
  // The end is queued like a line, so lines received before it are read first.
  if (auto self = weak.lock()) self->receive(serial, {Line::Kind::ended, {}});
}

// Calls may overlap while the process starts: with serials 1 and 2, the first call finds serial_
// at 2, destroys its own process and returns false.
Task<bool> OstrelLineHelper::ensureStarted() {
  if (closed_) co_return false;
  if (process_) co_return true;
  std::shared_ptr<OstrelLineHelper> self = shared_from_this();
  const std::uint64_t serial = ++serial_;
  std::weak_ptr<OstrelLineHelper> weak = self;
  platform::ChildProcessOptions options;
  options.maxLineBytes = lineLimit_;
  options.onOutputLine = [weak, serial](std::string text) {
    auto helper = weak.lock();
    if (!helper) return;
    // A text that reaches the limit counts as overlong: with a limit of 100, 99 bytes are text and
    // 100 are not.
    const auto kind = text.size() >= helper->lineLimit_ ? Line::Kind::overlong : Line::Kind::text;
    helper->receive(serial, {kind, std::move(text)});
  };
  // Standard error is read to its end and dropped: the helper's diagnostics are its own.
  options.onErrorLine = [](std::string) {};
  options.clock = &clock_;
  Task<std::unique_ptr<ChildProcess>> starting = starter_(std::move(options));
  std::unique_ptr<ChildProcess> started = co_await std::move(starting);
  if (!started) throw StateError("The helper process could not be started.");
  if (closed_ || serial != serial_) {
    started.reset();  // killed at once
    co_return false;
  }
  // Taken before the move below, which leaves started null.
  Task<platform::ChildExit> exited = started->exited();
  process_ = std::move(started);
  platform::spawn(watchEnd(weak, serial, std::move(exited)), "Local helper end");
  co_return true;
}

void OstrelLineHelper::write(std::string bytes) {
  if (process_) process_->write(std::move(bytes));
}

// One window can bound several nextLine calls: if 2 of 5 seconds pass before the first line, 3
// remain for the next.
OstrelLineHelper::Window OstrelLineHelper::openWindow(platform::Milliseconds limit) {
  Window window;
  std::weak_ptr<OstrelLineHelper> weak = weak_from_this();
  window.timer_ = clock_.startTimer(limit, [weak, expired = window.expired_] {
    *expired = true;
    if (auto self = weak.lock()) self->wakeWaiter();
  });
  return window;
}

Task<OstrelLineHelper::Line> OstrelLineHelper::nextLine(const Window& window) {
  return waitForLine(shared_from_this(), window.expired_);
}

Task<OstrelLineHelper::Line> OstrelLineHelper::waitForLine(std::shared_ptr<OstrelLineHelper> self,
                                                           std::shared_ptr<bool> expired) {
  // Closing wins over queued lines, and a queued line wins over an expired window. A wake carries
  // no reason, so the loop tests all three again. wake_ holds one waiter, so one read at a time
  // may wait.
  while (true) {
    if (self->closed_) co_return Line{Line::Kind::closed, {}};
    if (!self->lines_.empty()) {
      Line line = std::move(self->lines_.front());
      self->lines_.pop_front();
      co_return line;
    }
    if (*expired) co_return Line{Line::Kind::timedOut, {}};
    auto waiting = std::make_shared<platform::Completer<void>>();
    self->wake_ = waiting;
    co_await *waiting;
    self->wake_.reset();
  }
}

}  // namespace diro::accounts
