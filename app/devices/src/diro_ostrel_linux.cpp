/*
 * Gathers what the Linux collector reads from. A table gives each pressure file its path below the
 * proc root, its byte limit and its trim flag, and the reader made at construction looks the file
 * up there and passes all three to readBoundedTextFile. Sources left empty by the caller are
 * filled with the native readers.
 */
#include <diro/devices/diro_ostrel_linux.h>

#include <diro/devices/bounded_text_file.h>
#include <diro/platform/errors.h>

namespace diro::devices {
namespace {

OstrelPressureObserver::FileReader pressureFileReader(std::filesystem::path procRoot) {
  return [procRoot = std::move(procRoot)](OstrelPressureFile file) {
    const OstrelPressureFileRules pressureFile = ostrelPressureFileRules(file);
    // The proc root, "/", and the relative path joined as text.
    std::filesystem::path path = procRoot.string() + "/" + pressureFile.relativePath;
    return readBoundedTextFile(std::move(path), pressureFile.byteLimit, pressureFile.trimmed);
  };
}

DiroOstrelLinuxCollector::Sources withDefaultSources(DiroOstrelLinuxCollector::Sources sources) {
  if (!sources.kernel) sources.kernel = readOstrelKernelNative;
  if (!sources.rootStorage) sources.rootStorage = readDiroRootStorageNative;
  return sources;
}

}  // namespace

// With a proc root of "/proc", cpuPressure becomes "/proc/pressure/cpu", read with a limit of
// 2048.
OstrelPressureFileRules ostrelPressureFileRules(OstrelPressureFile file) {
  switch (file) {
    case OstrelPressureFile::bootId:
      return {"sys/kernel/random/boot_id", 128, false};
    case OstrelPressureFile::cpuPressure:
      return {"pressure/cpu", 2048, false};
    case OstrelPressureFile::memoryPressure:
      return {"pressure/memory", 2048, false};
    case OstrelPressureFile::ioPressure:
      return {"pressure/io", 2048, false};
  }
  throw ArgumentError("Unknown pressure file.");
}

DiroOstrelLinuxCollector::DiroOstrelLinuxCollector() : DiroOstrelLinuxCollector(Sources{}) {}

// The reader is built from sources_, so sources_ has to be declared before pressureObserver_ in
// the class, whatever order this list shows.
DiroOstrelLinuxCollector::DiroOstrelLinuxCollector(Sources sources)
    : sources_(withDefaultSources(std::move(sources))),
      pressureObserver_(pressureFileReader(sources_.procRoot)) {}

platform::Task<std::optional<std::string>> DiroOstrelLinuxCollector::read(
    std::filesystem::path path, std::size_t limit, bool trim) const {
  return readBoundedTextFile(std::move(path), limit, trim);
}

}  // namespace diro::devices
