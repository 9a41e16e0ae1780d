#pragma once

// The device report collector: the sources a device report of the assistant is made from,
// with a bounded reader for their text files. Building one reads nothing, starts no worker
// and opens no library.

#include <diro/devices/diro_root_storage_native.h>
#include <diro/devices/ostrel_kernel_native.h>
#include <diro/devices/ostrel_kernel_observation.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace diro::devices {

// The kernel files the pressure observer reads, each below the proc root.
enum class OstrelPressureFile { bootId, cpuPressure, memoryPressure, ioPressure };

struct OstrelPressureFileRules {
  const char* relativePath;
  std::size_t byteLimit;
  bool trimmed;
};

OstrelPressureFileRules ostrelPressureFileRules(OstrelPressureFile file);

class OstrelPressureObserver {
 public:
  using FileReader = std::function<platform::Task<std::optional<std::string>>(OstrelPressureFile)>;

  explicit OstrelPressureObserver(FileReader fileReader) : fileReader_(std::move(fileReader)) {}

  // The file's text, or nothing (missing, unreadable, larger than its limit, not UTF-8).
  platform::Task<std::optional<std::string>> readFile(OstrelPressureFile file) const {
    return fileReader_(file);
  }

 private:
  FileReader fileReader_;
};

class DiroOstrelLinuxCollector {
 public:
  using RootStorageSource = std::function<platform::Task<std::optional<DiroRootStorage>>()>;
  using KernelSource = std::function<platform::Task<OstrelKernelObservation>()>;

  static inline constexpr std::size_t kDefaultReadLimit = 65536;

  struct Sources {
    std::filesystem::path procRoot = "/proc";
    std::filesystem::path sysRoot = "/sys";
    std::filesystem::path releaseFile = "/etc/os-release";
    RootStorageSource rootStorage = readDiroRootStorageNative;
    KernelSource kernel = readOstrelKernelNative;
  };

  DiroOstrelLinuxCollector();
  explicit DiroOstrelLinuxCollector(Sources sources);
  DiroOstrelLinuxCollector(const DiroOstrelLinuxCollector&) = delete;
  DiroOstrelLinuxCollector& operator=(const DiroOstrelLinuxCollector&) = delete;

  const std::filesystem::path& procRoot() const { return sources_.procRoot; }
  const std::filesystem::path& sysRoot() const { return sources_.sysRoot; }
  const std::filesystem::path& releaseFile() const { return sources_.releaseFile; }
  const RootStorageSource& rootStorageSource() const { return sources_.rootStorage; }
  const KernelSource& kernelSource() const { return sources_.kernel; }
  const OstrelPressureObserver& pressureObserver() const { return pressureObserver_; }

  // The bounded reader: the text of `path`, or nothing (see readBoundedTextFile).
  platform::Task<std::optional<std::string>> read(std::filesystem::path path,
                                                  std::size_t limit = kDefaultReadLimit,
                                                  bool trim = true) const;

 private:
  Sources sources_;
  const OstrelPressureObserver pressureObserver_;
};

}  // namespace diro::devices
