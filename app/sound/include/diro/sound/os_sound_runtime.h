#pragma once

// The running OS sound system that the shell keeps: the engine, and the result of starting it.

#include <diro/sound/os_sound_engine.h>

#include <memory>
#include <string>

namespace diro::sound {

class DiroOsSoundRuntime {
 public:
  explicit DiroOsSoundRuntime(std::shared_ptr<DiroOsSoundEngine> engine) : engine_(std::move(engine)) {}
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

}  // namespace diro::sound
