#pragma once

// The OS sound engine that the shell and its pages emit through, the runtime that holds it,
// the result of starting that runtime, and the scope that gives pages the engine.

#include <diro/sound/os_sound_event.h>
#include <diro/ui/scope.h>

#include <cstdint>
#include <memory>
#include <string>

namespace diro::sound {

class DiroOsSoundEngine : public std::enable_shared_from_this<DiroOsSoundEngine> {
 public:
  virtual ~DiroOsSoundEngine() = default;
  // Queues one event; fire and forget; nothing after disposal.
  void emit(DiroOsSoundEvent event) {
    ++emitted_;
    play(event);
  }
  // How many events were emitted so far: a press stays quiet when its action made a sound.
  std::uint64_t emittedCount() const { return emitted_; }

 protected:
  virtual void play(DiroOsSoundEvent event) = 0;

 private:
  std::uint64_t emitted_ = 0;
};

class DiroOsSoundRuntime {
 public:
  explicit DiroOsSoundRuntime(std::shared_ptr<DiroOsSoundEngine> engine)
      : engine_(std::move(engine)) {}
  virtual ~DiroOsSoundRuntime() = default;
  DiroOsSoundEngine& engine() const { return *engine_; }
  const std::shared_ptr<DiroOsSoundEngine>& sharedEngine() const { return engine_; }

 private:
  std::shared_ptr<DiroOsSoundEngine> engine_;
};

// The outcome of starting the runtime: the runtime (or none) and a status text.
struct DiroOsSoundRuntimeStartResult {
  std::shared_ptr<DiroOsSoundRuntime> runtime;
  std::string status;

  bool sameAs(const DiroOsSoundRuntimeStartResult& other) const {
    return runtime == other.runtime && status == other.status;
  }
};

// Gives the pages below `host` the engine; none above means no sound is played.
class DiroOsSoundScope {
 public:
  static ui::ScopeAttachment attach(Gtk::Widget& host, DiroOsSoundEngine& engine) {
    return ui::Scope<DiroOsSoundEngine>::attach(host, engine);
  }
  static DiroOsSoundEngine* maybeOf(const Gtk::Widget& widget) {
    return ui::Scope<DiroOsSoundEngine>::maybeOf(widget);
  }
};

}  // namespace diro::sound
