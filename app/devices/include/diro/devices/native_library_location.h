#pragma once

// Where the application finds its native libraries: the lib/ directory beside the running
// program (its resolved executable). Tests point it at a directory of their own.

#include <filesystem>
#include <optional>

namespace diro::devices {

// The file name of the kernel library inside that directory.
inline constexpr const char* kOstrelKernelLibraryName = "libvorn_ostrel_kernel.so";

// <directory of the resolved executable>/lib, or the directory set below. Throws
// std::filesystem::filesystem_error when the executable cannot be resolved. Any thread.
std::filesystem::path nativeLibraryDirectory();

// Replaces the directory for the whole process (nullopt restores the default). Any thread.
void setNativeLibraryDirectory(std::optional<std::filesystem::path> directory);

// nativeLibraryDirectory() / kOstrelKernelLibraryName.
std::filesystem::path ostrelKernelLibraryPath();

}  // namespace diro::devices
