/*
 * Runs the probe program as a child process against throwaway release directories and checks
 * whether it starts or refuses. A test builds a ReleaseFixture, usually opens the lock file as the
 * launcher would, may spoil one thing, and hands the result to runProbe. The first two tests
 * expect success; the others go through expectRefused. The child finds the lease under the same
 * descriptor number it has in this process. LAUNCH_PROBE has to be defined by the build as the
 * path of the probe binary.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A release base laid out as the outside launcher leaves it while a release runs.
struct ReleaseFixture {
  fs::path base;
  fs::path root;
  int leaseFd = -1;

  ReleaseFixture() {
    char pattern[] = "/tmp/diro-release-XXXXXX";
    // mkdtemp writes the chosen name into pattern, which is why that is a writable array.
    base = mkdtemp(pattern);
    fs::create_directories(base / "current" / "root");
    // create_directories is subject to the umask, so chmod sets the exact modes the guard demands.
    chmod(base.c_str(), 0700);
    chmod((base / "current").c_str(), 0700);
    root = base / "current" / "root";
    chmod(root.c_str(), 0700);
    const int lock = open((base / "launch.lock").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    close(lock);
    // A copy, not a link: the guard wants the program to have a single link and to be the very
    // file in this root.
    fs::copy_file(LAUNCH_PROBE, root / "orvonix_os");
    chmod((root / "orvonix_os").c_str(), 0700);
  }
  ~ReleaseFixture() {
    if (leaseFd >= 0) close(leaseFd);
    fs::remove_all(base);
  }
  // The launcher's descriptor: read-only and inherited (no close-on-exec).
  int openLease(int flags = O_RDONLY) {
    leaseFd = open((base / "launch.lock").c_str(), flags);
    return leaseFd;
  }
};

struct ProbeRun {
  // Stays -1 for a program that did not exit normally, for example one ended by a signal.
  int status = -1;
  std::string out;
  std::string err;
};

// Starts the fixture's program with the given environment and working directory; `whileRunning`
// runs once it has reported "ready", before its input is closed.
ProbeRun runProbe(const fs::path& program, const std::vector<std::string>& env, const fs::path& cwd,
             const std::function<void()>& whileRunning = {}) {
  int outPipe[2], errPipe[2], inPipe[2];
  // Close-on-exec keeps the parent's pipe ends out of the child, while dup2 leaves 0, 1 and 2 open
  // there. If the child kept inPipe[1], its read on standard input would never reach the end.
  EXPECT_EQ(pipe2(outPipe, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(errPipe, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(inPipe, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // Starts from a fixed list instead of the test's own environment, so a lease or release variable
  // set there cannot leak in. The probe needs PATH for readlink and sed.
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
  // The fixture is a sanitized program too: it checks for leaks under the test's own rules.
  for (const char* sanitizer : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(sanitizer)) environment.push_back(std::string(sanitizer) + "=" + value);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> envp;
  // These pointers reach into the strings of environment, so it must not change until posix_spawn
  // has returned.
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Without these closes the parent would itself keep the output pipes open, and the reads below
  // would never see their end.
  close(outPipe[1]);
  close(errPipe[1]);
  close(inPipe[0]);

  ProbeRun run;
  char buffer[4096];
  ssize_t n;
  while ((n = read(outPipe[0], buffer, sizeof buffer)) > 0) {
    run.out.append(buffer, n);
    // Searches the whole output, since the word can be split between two reads. A refused program
    // does not print it; the loop then stops at end of file and whileRunning is skipped.
    if (run.out.find("ready\n") != std::string::npos) break;
  }
  if (run.out.find("ready\n") != std::string::npos && whileRunning) whileRunning();
  // End of input is what lets the probe leave its read loop, so this must come before the reads
  // that last until it exits.
  close(inPipe[1]);
  while ((n = read(outPipe[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, n);
  while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0) run.err.append(buffer, n);
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> managedEnv(const ReleaseFixture& f, const std::string& leaseText,
                                    const std::string& release) {
  return {"DIRO_MANAGED_LEASE_FD=" + leaseText, "DIRO_ACTIVE_RELEASE=" + release};
}

// Checks the status and the exact message together, so a crash or a sanitizer report does not pass
// as a refusal.
void expectRefused(const ProbeRun& run, const std::string& name) {
  EXPECT_EQ(run.status, 75) << name << "\n" << run.err;
  EXPECT_EQ(run.err, "Managed application startup refused\n") << name;
}

TEST(ManagedLaunch, UnmanagedStartIsAlwaysAllowed) {
  ReleaseFixture f;
  // The missing release path and the foreign working directory do not matter, because Impl::Open
  // returns before it looks at them when the lease variable is unset.
  ProbeRun run = runProbe(f.root / "orvonix_os", {"DIRO_ACTIVE_RELEASE=/no/such/place", "PULSE_LATENCY_MSEC=120"}, "/");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("lease=\n"), std::string::npos);
  EXPECT_NE(run.out.find("second=none\n"), std::string::npos);
  EXPECT_NE(run.out.find("pulse=120\n"), std::string::npos);  // an existing value wins
}

TEST(ManagedLaunch, ValidManagedStartHoldsTheSharedLockAndExportsIt) {
  ReleaseFixture f;
  const int fd = f.openLease();
  bool exclusiveRefused = false;
  bool sharedAllowed = false;
  ProbeRun run = runProbe(f.root / "orvonix_os", managedEnv(f, std::to_string(fd), f.root.string()), f.root, [&] {
    // A second open has its own lock state, so it conflicts with the probe's lock although it
    // comes from the process that passed the lease on.
    const int other = open((f.base / "launch.lock").c_str(), O_RDONLY | O_CLOEXEC);
    exclusiveRefused = flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    sharedAllowed = flock(other, LOCK_SH | LOCK_NB) == 0;  // many runners may hold it at once
    close(other);
  });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(exclusiveRefused);
  EXPECT_TRUE(sharedAllowed);
  EXPECT_NE(run.out.find("pulse=60\n"), std::string::npos);
  // An empty lease line would mean that the variable was unset in the probe.
  EXPECT_EQ(run.out.find("lease=\n"), std::string::npos);
  EXPECT_NE(run.out.find("child=" + (f.base / "launch.lock").string()), std::string::npos) << run.out;
  // Once the program has ended, the launcher can take the lock.
  const int after = open((f.base / "launch.lock").c_str(), O_RDONLY | O_CLOEXEC);
  // runProbe has waited for the exit, and the fixture's own descriptor, though still open, was
  // never locked.
  EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0);
  close(after);
}

TEST(ManagedLaunch, RefusesMalformedLeaseDescriptors) {
  // 03 differs from its canonical form 3; +3 and 3a contain a non-digit; 2, 0 and -5 are below 3;
  // the empty text and the one of 21 digits fail the length limits; 99999999999 parses but exceeds
  // INT_MAX.
  for (const std::string text : {"03", "+3", "2", "0", "-5", "3a", "", "123456789012345678901", "99999999999"}) {
    ReleaseFixture f;
    f.openLease();
    expectRefused(runProbe(f.root / "orvonix_os", managedEnv(f, text, f.root.string()), f.root), "'" + text + "'");
  }
}

TEST(ManagedLaunch, RefusesUnusableLeaseDescriptors) {
  {
    ReleaseFixture f;
    // Names the right file and is inherited, so the access mode alone causes the refusal.
    const int fd = f.openLease(O_RDWR);
    expectRefused(runProbe(f.root / "orvonix_os", managedEnv(f, std::to_string(fd), f.root.string()), f.root),
                  "read-write");
  }
  {
    ReleaseFixture f;
    // Closed when the program starts, so the number passed to it no longer stands for the lock
    // file.
    const int fd = f.openLease(O_RDONLY | O_CLOEXEC);
    expectRefused(runProbe(f.root / "orvonix_os", managedEnv(f, std::to_string(fd), f.root.string()), f.root),
                  "close-on-exec");
  }
  {
    ReleaseFixture f;
    // Inheritable and read-only, it passes the flag checks and fails later, because a device is
    // not a regular file.
    const int other = open("/dev/null", O_RDONLY);
    expectRefused(runProbe(f.root / "orvonix_os", managedEnv(f, std::to_string(other), f.root.string()), f.root),
                  "not the release's lock file");
    close(other);
  }
}

// Moves the installation to a base path with `suffix` added; returns the new release root.
std::string withBaseRenamed(ReleaseFixture& f, const std::string& suffix) {
  const fs::path odd = f.base.string() + suffix;
  // The open lease descriptor survives the rename, since it refers to the file and not the path.
  // Updating f.base also lets the fixture's destructor delete the moved tree.
  fs::rename(f.base, odd);
  f.base = odd;
  f.root = odd / "current" / "root";
  return f.root.string();
}

TEST(ManagedLaunch, RefusesUnsafeOrNonCanonicalReleasePaths) {
  struct Case {
    const char* name;
    std::function<std::string(ReleaseFixture&)> release;
  };
  // The first three paths lead to the right directory but differ from their realpath form. The
  // next three fail on a forbidden character, and the last lacks the /current/root ending.
  const std::vector<Case> cases = {
      {"trailing slash", [](ReleaseFixture& f) { return f.root.string() + "/"; }},
      {"dot-dot", [](ReleaseFixture& f) { return (f.root / ".." / "root").string(); }},
      {"symbolic-link component",
       [](ReleaseFixture& f) {
         fs::create_directory_symlink(f.base, f.base.string() + "-link");
         return f.base.string() + "-link/current/root";
       }},
      {"colon", [](ReleaseFixture& f) { return withBaseRenamed(f, ":x"); }},
      {"semicolon", [](ReleaseFixture& f) { return withBaseRenamed(f, ";x"); }},
      {"dollar sign", [](ReleaseFixture& f) { return withBaseRenamed(f, "$x"); }},
      {"not a release root", [](ReleaseFixture& f) { return (f.base / "current").string(); }},
  };
  for (const auto& c : cases) {
    ReleaseFixture f;
    const int fd = f.openLease();
    // Must run before f.root is read below, because the renaming cases move it.
    const std::string release = c.release(f);
    expectRefused(runProbe(f.root / "orvonix_os", managedEnv(f, std::to_string(fd), release), f.root), c.name);
    // Removes the link itself, not its target; where no link was made, remove just returns false.
    fs::remove(f.base.string() + "-link");
  }
}

TEST(ManagedLaunch, RefusesInconsistentInstallations) {
  struct Case {
    const char* name;
    std::function<void(ReleaseFixture&)> damage;
  };
  // Each case makes one change to an otherwise valid installation, so a refusal can be traced to
  // it.
  const std::vector<Case> cases = {
      {"dangling candidate entry", [](ReleaseFixture& f) { fs::create_symlink("/nowhere", f.base / "candidate"); }},
      {"transaction in progress", [](ReleaseFixture& f) { fs::create_directory(f.base / "transaction"); }},
      {"next transaction prepared", [](ReleaseFixture& f) { fs::create_directory(f.base / "transaction.next"); }},
      {"rollback left", [](ReleaseFixture& f) { fs::create_directory(f.base / "rollback"); }},
      {"next state being written", [](ReleaseFixture& f) { std::ofstream(f.base / "state.next") << "x"; }},
      {"lock file mode 0644", [](ReleaseFixture& f) { chmod((f.base / "launch.lock").c_str(), 0644); }},
      {"lock file with two links", [](ReleaseFixture& f) { fs::create_hard_link(f.base / "launch.lock", f.base / "x"); }},
      {"lock file not empty", [](ReleaseFixture& f) { std::ofstream(f.base / "launch.lock") << "x"; }},
      {"base group-readable", [](ReleaseFixture& f) { chmod(f.base.c_str(), 0750); }},
      {"root with sticky bit", [](ReleaseFixture& f) { chmod(f.root.c_str(), 01700); }},
      {"program with two links", [](ReleaseFixture& f) { fs::create_hard_link(f.root / "orvonix_os", f.base / "y"); }},
      {"program mode 0755", [](ReleaseFixture& f) { chmod((f.root / "orvonix_os").c_str(), 0755); }},
      {"exclusive lock held",
       [](ReleaseFixture& f) {
         // Left open in this process for the rest of the case: the launcher is switching.
         const int holder = open((f.base / "launch.lock").c_str(), O_RDONLY | O_CLOEXEC);
         // With this lock on a separate open file, the program's non-blocking request for a shared
         // lock fails at once.
         flock(holder, LOCK_EX | LOCK_NB);
       }},
  };
  for (const auto& c : cases) {
    ReleaseFixture f;
    const int fd = f.openLease();
    // Applied after the lease is opened, so the descriptor itself is in order and the probe has to
    // notice the damage.
    c.damage(f);
    expectRefused(runProbe(f.root / "orvonix_os", managedEnv(f, std::to_string(fd), f.root.string()), f.root), c.name);
  }
}

TEST(ManagedLaunch, RefusesAWorkingDirectoryOutsideTheReleaseAndAnotherProgram) {
  {
    ReleaseFixture f;
    const int fd = f.openLease();
    // The base belongs to the same installation, yet the guard accepts only the root itself as
    // working directory.
    expectRefused(runProbe(f.root / "orvonix_os", managedEnv(f, std::to_string(fd), f.root.string()), f.base),
                  "working directory");
  }
  {
    ReleaseFixture f;
    const int fd = f.openLease();
    // The probe at its build location is not the release's program.
    expectRefused(runProbe(LAUNCH_PROBE, managedEnv(f, std::to_string(fd), f.root.string()), f.root),
                  "different executable");
  }
}

}  // namespace
