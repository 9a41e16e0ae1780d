#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace dictavox_test {

// A UNIX socket that accepts connections and never answers: a sound server that hangs while
// the client waits for it to authorise, so a test can act while capture is still opening.
class SilentSoundServer {
 public:
  explicit SilentSoundServer(const std::filesystem::path& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path.string().size() >= sizeof address.sun_path) throw std::runtime_error("no socket");
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0) {
      throw std::runtime_error("cannot listen on " + path.string());
    }
  }
  ~SilentSoundServer() {
    close(fd_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  SilentSoundServer(const SilentSoundServer&) = delete;
  SilentSoundServer& operator=(const SilentSoundServer&) = delete;

  std::string address() const { return "unix:" + path_.string(); }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace dictavox_test
