#pragma once

// The test's side of the stand-in kernel library: opens the same loaded library the readers
// use and sets the records it hands out.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::devices::testing {

struct FakeKernelCounts {
  long snapshotCreates;
  long snapshotDestroys;
  long rootStorageCreates;
  long rootStorageDestroys;
  long foreignDestroys;
  std::uint32_t lastMode;
  // The thread of the last create of either record (its kernel id), and the name of the
  // thread that took the last snapshot.
  long lastThread;
  char lastThreadName[16];
};

class FakeKernel {
 public:
  explicit FakeKernel(const std::filesystem::path& library)
      : handle_(dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(std::string("cannot open the fake kernel: ") + dlerror());
    setSnapshot_ = resolve<SetRecord>("fake_kernel_set_snapshot");
    setRootStorage_ = resolve<SetRecord>("fake_kernel_set_root_storage");
    counts_ = resolve<ReadCounts>("fake_kernel_counts");
    reset_ = resolve<Reset>("fake_kernel_reset");
    reset_();
  }
  ~FakeKernel() { dlclose(handle_); }
  FakeKernel(const FakeKernel&) = delete;
  FakeKernel& operator=(const FakeKernel&) = delete;

  // An empty record makes the next creates return NULL.
  void setSnapshot(const std::vector<unsigned char>& record) const {
    setSnapshot_(record.data(), record.size());
  }
  void setRootStorage(const std::vector<unsigned char>& record) const {
    setRootStorage_(record.data(), record.size());
  }
  FakeKernelCounts counts() const {
    FakeKernelCounts counts{};
    counts_(&counts);
    return counts;
  }

 private:
  using SetRecord = void (*)(const unsigned char*, std::size_t);
  using ReadCounts = void (*)(FakeKernelCounts*);
  using Reset = void (*)();

  template <class Function>
  Function resolve(const char* name) const {
    void* address = dlsym(handle_, name);
    if (!address) throw std::runtime_error(std::string("the fake kernel lacks ") + name);
    return reinterpret_cast<Function>(address);
  }

  void* handle_;
  SetRecord setSnapshot_ = nullptr;
  SetRecord setRootStorage_ = nullptr;
  ReadCounts counts_ = nullptr;
  Reset reset_ = nullptr;
};

}  // namespace diro::devices::testing
