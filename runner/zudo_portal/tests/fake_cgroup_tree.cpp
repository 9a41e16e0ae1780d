/*
 * Gives the tests plain directories in place of cgroups and a real child process to lease. The
 * control files are ordinary files, so a test can read back with readWhole exactly what was
 * written to them. The child lives from the constructor, which waits for its exec, to the
 * destructor, which kills and reaps it.
 */
#include "fake_cgroup_tree.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace diro::portal::testing {

bool FakeCgroupDirectories::make(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return false;
  std::ofstream(path + "/memory.low").flush();
  std::ofstream(path + "/cgroup.procs").flush();
  return true;
}

int FakeCgroupDirectories::remove(const std::string& path) {
  ::unlink((path + "/memory.low").c_str());
  ::unlink((path + "/cgroup.procs").c_str());
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

StandInWebProcess::StandInWebProcess(const std::string& directory, const std::string& name) {
  const std::string program = directory + "/" + name;
  std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::overwrite_existing);
  ::chmod(program.c_str(), 0755);
  char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("60"), nullptr};
  if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  // The executable link names the program once the exec has happened.
  for (int i = 0; i < 500; ++i) {
    // The error_code overload gives an empty path on failure, which does not match and is tried
    // again, for about one second in all.
    std::error_code ignored;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ignored).filename() == name) break;
    ::usleep(2000);
  }
}

StandInWebProcess::~StandInWebProcess() {
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

std::string StandInWebProcess::cgroup() const {
  std::istringstream lines(readWhole("/proc/" + std::to_string(pid_) + "/cgroup"));
  for (std::string line; std::getline(lines, line);) {
    // From "0::/user.slice" this returns "/user.slice": the slash at index 3 is kept.
    if (line.rfind("0::/", 0) == 0) return line.substr(3);
  }
  return {};
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace diro::portal::testing
