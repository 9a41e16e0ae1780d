#pragma once

// One load of packaged data shared for the whole run: the first call starts it, concurrent
// callers share it (and its failure), a success is kept, a failure is forgotten so the next
// call reads again.

#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <memory>

namespace diro::rings::detail {

template <class T>
class SharedLoad {
 public:
  template <class Read>
  platform::Task<std::shared_ptr<const T>> get(Read read) {
    if (loaded_) co_return loaded_;
    std::shared_ptr<const T> value = co_await pending_.get(read);
    loaded_ = value;
    co_return value;
  }
  void forget() { loaded_.reset(); }

 private:
  std::shared_ptr<const T> loaded_;
  platform::SharedPending<std::shared_ptr<const T>> pending_;
};

}  // namespace diro::rings::detail
