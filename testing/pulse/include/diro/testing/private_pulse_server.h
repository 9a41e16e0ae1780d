#pragma once

// A PulseAudio server of the test's own: a private runtime and state directory, a socket in
// it, anonymous access, a null sink named "speaker" (its monitor is the default source) and no
// contact with any other server or session bus. The server program is the first pulseaudio on
// PATH. It is stopped by the destructor.
//
//   PrivatePulseServer server;
//   DIRO_REQUIRE_PEER(server.running()) << server.failure();   // diro/testing/required_peer.h
//   setenv("PULSE_SERVER", server.address().c_str(), 1);     // or pass it to the client
//   GSubprocess* player = server.spawn({"/usr/bin/paplay", "--device=speaker", wav});
//   EXPECT_EQ(waitFor(player), 0);

#include <diro/testing/temporary_directory.h>
#include <diro/testing/tool_run.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace diro::testing {

class PrivatePulseServer {
 public:
  PrivatePulseServer();
  ~PrivatePulseServer();
  PrivatePulseServer(const PrivatePulseServer&) = delete;
  PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

  // False when the server could not be started here; failure() then says why, in a sentence
  // that names the server.
  bool running() const { return running_; }
  const std::string& failure() const { return failure_; }
  // The server string for clients ("unix:" and the socket path).
  const std::string& address() const { return address_; }
  const std::filesystem::path& directory() const { return dir_.path(); }

  // What the named program (pulseaudio, paplay, ...) last wrote while started by this server.
  std::string log(const std::string& program) const;
  // Runs /usr/bin/pactl against this server.
  ToolRun pactl(const std::vector<std::string>& arguments) const;
  // Starts a tool (paplay, ...) against this server without waiting for it.
  GSubprocess* spawn(const std::vector<std::string>& argv) const;

 private:
  TemporaryDirectory dir_{"diro-pulse"};
  GSubprocess* server_ = nullptr;
  std::string address_;
  std::string failure_;
  bool running_ = false;
};

// Waits for a subprocess started with spawn() and returns its exit code (-1 on a signal).
int waitFor(GSubprocess* process);

}  // namespace diro::testing
