#pragma once

// Dirav on files of the phone: whether a file is protected, turning a plain file into an
// envelope in place, and the identity that pins a file to its volume and inode.

#include <diro/platform/crypto.h>
#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::protection {

// Runs a system tool by absolute path; the production runner is platform::runProcess.
using DiroToolRunner = platform::ToolRunner;
inline DiroToolRunner diroDefaultToolRunner() { return platform::defaultToolRunner(); }

// The identity in the head of the file (its first 1,024 bytes), or nothing when the file is
// missing or not protected. The errors of DiroDiravEnvelope::identity and of reading.
platform::Task<std::optional<std::string>> diroLocalDiravIdentity(std::filesystem::path file);

struct DiroEncryptLocalDependencies {
  DiroToolRunner runTool = diroDefaultToolRunner();
  // The time and randomness of the sibling's name; the system clock and the secure source
  // when unset.
  platform::Clock* clock = nullptr;
  std::function<std::uint32_t()> random;
};

// Turns the plain file into its envelope: through a new private sibling
// ("<dir>/.diro-dirav-<micros>-<random>", made mode 600 by "/bin/chmod" before anything is
// written) that replaces the file by one rename, only while the file's size and modification
// time are those it was read with. `check` runs before reading, after encrypting and after
// writing; its failure stops the work. On any failure the file keeps its plain bytes and no
// sibling remains. DiroFileSystemError "Choose a regular file." / "Protect files up to
// 64 MiB." / "File is already protected." / "Cannot secure encrypted file." / "File changed
// during protection.".
platform::Task<void> diroEncryptLocalFile(std::filesystem::path file, platform::Bytes key, std::string identity,
                                          std::function<platform::Task<void>()> check,
                                          DiroEncryptLocalDependencies dependencies = {});

struct DiroFileIdentityDependencies {
  DiroToolRunner runTool = diroDefaultToolRunner();
  std::filesystem::path mountTable = "/proc/self/mountinfo";
};

// "<device>:<inode>:<birth>|<mount id>:<major:minor>:<root>:<mount point>" ("/usr/bin/stat"
// -c %d:%i:%W, and the mount-table line whose decoded mount point holds the path, longest
// first); nothing on any failure.
platform::Task<std::optional<std::string>> diroDiravFileIdentity(std::filesystem::path file,
                                                                 DiroFileIdentityDependencies dependencies = {});

}  // namespace diro::protection
