#include <diro/platform/http.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/tls_trust.h>

#include <diro/testing/loopback_https_server.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/test_certificate_authority.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;

constexpr const char* kHost = "api.example.test";

// What the process writes to its standard error while it lives: GLib's warnings go there
// through the structured log writer, which no log handler sees.
class StandardErrorCapture {
 public:
  explicit StandardErrorCapture(const std::filesystem::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StandardErrorCapture() { restore(); }
  std::string text() {
    restore();
    std::ifstream in(file_);
    std::stringstream read;
    read << in.rdbuf();
    return read.str();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::filesystem::path file_;
  int saved_ = -1;
};

// A client reads the authorities it was given once, not again for each connection: here their
// file is gone before the first request (as the browser pairing's store removes its own), and
// every new connection, through libsoup and through a hand-made upgrade, is still made and
// checked without a word from the TLS backend.
TEST(TlsTrustTest, AClientsAuthoritiesAreReadOnceHoweverManyConnectionsItMakes) {
  diro::testing::TemporaryDirectory directory("diro-trust");
  LoopbackHttpsServer server({kHost});
  server.route("/ping", ScriptedResponse::text("pong"));
  server.webSocketEcho("/socket");
  const auto anchors = directory.path() / "anchors.pem";
  std::ofstream(anchors) << server.authority().caPem();
  GError* error = nullptr;
  auto database = GObjectRef<GTlsDatabase>::adopt(g_tls_file_database_new(anchors.c_str(), &error));
  ASSERT_TRUE(database) << (error ? error->message : "");
  std::filesystem::remove(anchors);

  HttpClient client;
  client.setTlsDatabase(database.get());
  client.rerouteHost(kHost, 443, "127.0.0.1", server.port());
  client.setRefuseUnroutedHosts(true);
  StandardErrorCapture said(directory.path() / "stderr.txt");
  for (int connection = 0; connection < 3; ++connection) {
    EXPECT_EQ(runUntilComplete(client.send(HttpRequest::get(server.url(kHost, "/ping"))), 10000ms).body, "pong");
    client.abortAll();  // the next request opens a connection of its own
  }
  auto upgrade = [&client]() -> Task<int> {
    WebSocketUpgradeRequest request;
    request.url = std::string("https://") + kHost + "/socket";
    Task<WebSocketUpgrade> upgrading = client.upgradeWebSocket(request);
    WebSocketUpgrade made = co_await std::move(upgrading);
    co_return made.status;
  };
  EXPECT_EQ(runUntilComplete(upgrade(), 10000ms), 101);
  const std::string warnings = said.text();
  EXPECT_EQ(warnings.find("GLib-Net"), std::string::npos) << warnings;
  EXPECT_EQ(server.requestsTo("/ping").size(), 3u);
}

// Connections made without authorities of their own start with the system's store, shared by
// the whole process, and it still refuses a server whose authority it does not hold.
TEST(TlsTrustTest, TheSystemsStoreIsTheOneEveryConnectionStartsWithAndItStillChecks) {
  LoopbackHttpsServer server({kHost});
  server.route("/ping", ScriptedResponse::text("pong"));
  HttpClient first;
  HttpClient second;
  for (HttpClient* client : {&first, &second}) {
    client->rerouteHost(kHost, 443, "127.0.0.1", server.port());
    client->setRefuseUnroutedHosts(true);
    try {
      runUntilComplete(client->send(HttpRequest::get(server.url(kHost, "/ping"))), 10000ms);
      ADD_FAILURE() << "a certificate of the test's own authority was taken";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.failure(), HttpFailure::tls) << error.what();
    }
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(systemTrustLoaded()) << "the check went through the shared store";
  auto fallback = GObjectRef<GTlsDatabase>::adopt(g_tls_backend_get_default_database(g_tls_backend_get_default()));
  EXPECT_EQ(fallback.get(), systemTrust());
}

}  // namespace
}  // namespace diro::platform
