#include <diro/accounts/browser_host_profile.h>
#include <diro/accounts/mac_browser_transport.h>
#include <diro/browser/ostrel_browser_failure.h>
#include <diro/platform/async_result.h>
#include <diro/platform/crypto.h>
#include <diro/testing/loopback_https_server.h>

#include "task_watch.h"

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using browser::OstrelBrowserFailure;
using diro::testing::LoopbackHttpsServer;
using diro::testing::RecordedRequest;
using diro::testing::ScriptedResponse;
using platform::GObjectRef;
using platform::Json;
using platform::Task;

const std::string kToken = "eyJ.host-token";

// A host that answers every connection with one fixed head, over TLS from the test CA: for
// answers the loopback server cannot give, such as a 101 with a wrong accept key.
class FixedAnswerHost {
 public:
  // `answer` is sent as it is; `acceptThenSend`, when given, is a binary frame sent right
  // behind a proper acceptance of the upgrade, in the same write.
  FixedAnswerHost(const diro::testing::TestCertificateAuthority& authority, std::string answer,
                  std::optional<std::string> acceptThenSend = std::nullopt)
      : authority_(authority), answer_(std::move(answer)), frame_(std::move(acceptThenSend)),
        service_(GObjectRef<GSocketService>::adopt(g_socket_service_new())) {
    guint16 port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_.get()), nullptr,
                                                       nullptr);
    port_ = port;
    g_signal_connect(service_.get(), "incoming", G_CALLBACK(onIncoming), this);
    g_socket_service_start(service_.get());
  }
  ~FixedAnswerHost() {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  }

  std::uint16_t port() const { return port_; }
  const std::string& seenHead() const { return seen_; }

 private:
  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                             gpointer self) {
    auto* host = static_cast<FixedAnswerHost*>(self);
    GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(connection),
                                                 host->authority_.serverCertificate(), nullptr);
    platform::spawn(host->answer(GObjectRef<GIOStream>::adopt(tls)), "fixed answer");
    return TRUE;
  }

  Task<void> answer(GObjectRef<GIOStream> stream) {
    GInputStream* input = g_io_stream_get_input_stream(stream.get());
    while (seen_.find("\r\n\r\n") == std::string::npos) {
      platform::detail::AsyncResultAwaiter reading([input](GAsyncReadyCallback done, gpointer data) {
        g_input_stream_read_bytes_async(input, 4096, G_PRIORITY_DEFAULT, nullptr, done, data);
      });
      GAsyncResult* result = co_await reading;
      GBytes* bytes = g_input_stream_read_bytes_finish(input, result, nullptr);
      if (!bytes) co_return;
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      seen_.append(data ? data : "", size);
      g_bytes_unref(bytes);
      if (size == 0) co_return;
    }
    if (frame_) answer_ = acceptance() + *frame_;
    GOutputStream* output = g_io_stream_get_output_stream(stream.get());
    const std::string& answer = answer_;
    platform::detail::AsyncResultAwaiter writing([output, &answer](GAsyncReadyCallback done,
                                                                   gpointer data) {
      g_output_stream_write_all_async(output, answer.data(), answer.size(), G_PRIORITY_DEFAULT,
                                      nullptr, done, data);
    });
    GAsyncResult* written = co_await writing;
    g_output_stream_write_all_finish(output, written, nullptr, nullptr);
    held_.push_back(stream);
  }

  // A 101 whose accept key answers the key in the request (RFC 6455, section 4.2.2).
  std::string acceptance() const {
    const std::string field = "Sec-WebSocket-Key: ";
    const std::size_t at = seen_.find(field) + field.size();
    const std::string key = seen_.substr(at, seen_.find("\r\n", at) - at);
    const std::string accept = platform::base64Encode(
        platform::sha1(platform::asBytes(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11")));
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
  }

  const diro::testing::TestCertificateAuthority& authority_;
  std::string answer_;
  std::optional<std::string> frame_;
  GObjectRef<GSocketService> service_;
  std::uint16_t port_ = 0;
  std::string seen_;
  std::vector<GObjectRef<GIOStream>> held_;
};

class MacBrowserTransportTest : public ::testing::Test {
 protected:
  MacBrowserTransportTest()
      : transport_(origin(), DiroBrowserSecurityContext::share(server_.authority().database())) {}

  std::string origin() const { return "https://127.0.0.1:" + std::to_string(server_.port()); }
  std::string at(const std::string& path) const { return origin() + path; }
  std::string stream(const std::string& path) const {
    return "wss://127.0.0.1:" + std::to_string(server_.port()) + path;
  }

  // The reply object, or the failure's code.
  std::string request(const std::string& method, const std::string& uri,
                      std::optional<Json> body = std::nullopt, const std::string& token = kToken) {
    try {
      return platform::runUntilComplete(transport_.request(method, uri, token, body)).dump();
    } catch (const OstrelBrowserFailure& failure) {
      return failure.code();
    }
  }

  std::string connectOutcome(DiroMacBrowserTransport& transport, const std::string& uri) {
    try {
      platform::runUntilComplete(transport.connect(uri, kToken));
      return "connected";
    } catch (const OstrelBrowserFailure& failure) {
      return failure.code();
    }
  }

  LoopbackHttpsServer server_{{"kelvane.test"}};
  DiroMacBrowserTransport transport_;
};

TEST_F(MacBrowserTransportTest, RequestsCarryTheTokenAndReadJsonObjects) {
  server_.route("/api/v1/browser/sessions", [](const RecordedRequest& request) {
    return ScriptedResponse::json({{"sessionId", "s-1"}, {"echo", request.json()}}, 201);
  });
  server_.route("/api/v1/browser/sessions/s-1", [](const RecordedRequest&) {
    ScriptedResponse reply;
    reply.status = 204;
    return reply;
  });
  server_.route("/refused", ScriptedResponse::json({{"error", {{"code", "session_expired"}}}}, 410));
  server_.route("/array", ScriptedResponse::json(Json::array({1}), 200));
  server_.route("/empty-json", ScriptedResponse::text("", 200, "application/json"));

  EXPECT_EQ(request("POST", at("/api/v1/browser/sessions"), Json{{"url", "https://example.org"}}),
            R"({"echo":{"url":"https://example.org"},"sessionId":"s-1"})");
  const RecordedRequest& sent = server_.requests().back();
  EXPECT_EQ(sent.headers.get("X-Firebase-Auth"), kToken);
  EXPECT_EQ(sent.headers.get("Content-Type"), "application/json; charset=utf-8");
  EXPECT_FALSE(sent.headers.contains("X-Diro-Device-Proof"));

  // A 204 without a media type is the empty object, and the transport stays usable.
  EXPECT_EQ(request("DELETE", at("/api/v1/browser/sessions/s-1")), "{}");
  EXPECT_EQ(request("GET", at("/empty-json")), "{}");
  EXPECT_EQ(request("GET", at("/refused")), "session_expired");
  EXPECT_EQ(request("GET", at("/array")), "unknown");
  EXPECT_FALSE(transport_.isAborted());
}

TEST_F(MacBrowserTransportTest, OnlyThePairedOriginAndAPrintableTokenAreAdmitted) {
  server_.route("/*", ScriptedResponse::json(Json::object()));
  struct Case {
    std::string name;
    std::string uri;
    std::string token;
    std::string result;
  };
  const std::string port = std::to_string(server_.port());
  std::vector<Case> cases = {
      {"paired origin", at("/api"), kToken, "{}"},
      {"another port", "https://127.0.0.1:" + std::to_string(server_.port() + 1) + "/api", kToken,
       "unauthorized"},
      {"another host", "https://127.0.0.2:" + port + "/api", kToken, "unauthorized"},
      {"plain http", "http://127.0.0.1:" + port + "/api", kToken, "unauthorized"},
      {"stream scheme for a request", stream("/api"), kToken, "unauthorized"},
      {"user info", "https://ada@127.0.0.1:" + port + "/api", kToken, "unauthorized"},
      {"fragment", at("/api#top"), kToken, "unauthorized"},
      {"empty token", at("/api"), "", "unauthorized"},
      {"token with a space", at("/api"), "eyJ token", "unauthorized"},
      {"token of 16,385 characters", at("/api"), std::string(16385, 't'), "unauthorized"},
  };
  for (const std::string& host : diro::testing::lookAlikeHosts("127.0.0.1")) {
    cases.push_back({"a host like the paired one", "https://" + host + ":" + port + "/api", kToken, "unauthorized"});
  }
  for (const Case& c : cases) EXPECT_EQ(request("GET", c.uri, std::nullopt, c.token), c.result) << c.name << " " << c.uri;
  EXPECT_EQ(server_.requests().size(), 1u) << "nothing refused reached the host";
}

TEST_F(MacBrowserTransportTest, AReplyBreakingTheBodyRuleEndsAllFurtherRequests) {
  struct Case {
    const char* name;
    ScriptedResponse reply;
  };
  ScriptedResponse large = ScriptedResponse::text(std::string(65537, ' '), 200, "application/json");
  const Case cases[] = {
      {"text/html", ScriptedResponse::text("<html></html>", 200, "text/html")},
      {"html error", ScriptedResponse::text("<html></html>", 502, "text/html")},
      {"over 64 KiB", large},
      {"no media type on a 200", ScriptedResponse::text("{}", 200, "")},
  };
  for (const Case& c : cases) {
    LoopbackHttpsServer server({"kelvane.test"});
    server.route("/bad", c.reply);
    server.route("/fine", ScriptedResponse::json(Json::object()));
    DiroMacBrowserTransport transport("https://127.0.0.1:" + std::to_string(server.port()),
                                      DiroBrowserSecurityContext::share(server.authority().database()));
    auto code = [&](const std::string& method, const std::string& path) {
      try {
        platform::runUntilComplete(transport.request(
            method, "https://127.0.0.1:" + std::to_string(server.port()) + path, kToken));
        return std::string("ok");
      } catch (const OstrelBrowserFailure& failure) {
        return failure.code();
      }
    };
    EXPECT_EQ(code("GET", "/bad"), "unknown") << c.name;
    EXPECT_TRUE(transport.isAborted()) << c.name;
    EXPECT_EQ(code("GET", "/fine"), "disconnected") << c.name;
    EXPECT_EQ(code("DELETE", "/fine"), "disconnected") << c.name;
    EXPECT_EQ(server.requestsTo("/fine").size(), 0u) << c.name;
  }
}

TEST_F(MacBrowserTransportTest, AfterAPreservingCloseOnlyDeleteGoesOut) {
  server_.route("/api/v1/browser/sessions/s-1", ScriptedResponse::json(Json::object()));
  Task<void> first = transport_.close(/*preserveRequests=*/true);
  EXPECT_EQ(request("DELETE", at("/api/v1/browser/sessions/s-1")), "{}");
  EXPECT_EQ(request("GET", at("/api/v1/browser/sessions/s-1")), "disconnected");
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].method, "DELETE");
  platform::runUntilComplete(std::move(first));
  platform::runUntilComplete(transport_.close());
  EXPECT_TRUE(transport_.isAborted());
  EXPECT_EQ(request("DELETE", at("/api/v1/browser/sessions/s-1")), "disconnected");
  EXPECT_EQ(connectOutcome(transport_, stream("/stream")), "disconnected");
}

TEST_F(MacBrowserTransportTest, TheStreamCarriesTextAndFramesUntilClosed) {
  server_.webSocketEcho("/api/v1/browser/sessions/s-1/stream");
  auto messages = platform::runUntilComplete(
      transport_.connect(stream("/api/v1/browser/sessions/s-1/stream"), kToken));
  EXPECT_EQ(connectOutcome(transport_, stream("/api/v1/browser/sessions/s-1/stream")),
            "disconnected");

  transport_.send(Json{{"type", "ping"}});
  auto text = platform::runUntilComplete(messages->next());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::get<std::string>(*text), R"({"type":"ping"})");

  Task<void> closing = transport_.close();
  EXPECT_THROW(transport_.send(Json{{"type", "late"}}), StateError);
  platform::runUntilComplete(std::move(closing));
  // Every later close returns the same, finished closing.
  platform::runUntilComplete(transport_.close(true));
}

TEST_F(MacBrowserTransportTest, SendWithoutAStreamIsDisconnected) {
  try {
    transport_.send(Json{{"type", "ping"}});
    ADD_FAILURE() << "sent without a stream";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Browser disconnected");
  }
}

TEST_F(MacBrowserTransportTest, ARefusedUpgradeReadsTheHostsError) {
  server_.route("/locked", ScriptedResponse::json({{"error", {{"code", "unauthorized"}}}}, 401));
  EXPECT_EQ(connectOutcome(transport_, stream("/locked")), "unauthorized");
  const RecordedRequest& upgrade = server_.requests().back();
  EXPECT_EQ(upgrade.method, "GET");
  EXPECT_EQ(upgrade.headers.get("Upgrade"), "websocket");
  EXPECT_EQ(upgrade.headers.get("Sec-WebSocket-Version"), "13");
  EXPECT_EQ(upgrade.headers.get("X-Firebase-Auth"), kToken);
  EXPECT_EQ(platform::base64Decode(*upgrade.headers.get("Sec-WebSocket-Key")).size(), 16u);
  EXPECT_FALSE(transport_.isAborted());
  EXPECT_EQ(connectOutcome(transport_, "wss://127.0.0.1:1/x"), "unauthorized");
}

TEST_F(MacBrowserTransportTest, AWrongAcceptKeyFailsTheUpgrade) {
  FixedAnswerHost host(server_.authority(),
                       "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                       "Connection: Upgrade\r\nSec-WebSocket-Accept: d3Jvbmcga2V5IGhlcmUh\r\n\r\n");
  const std::string hostOrigin = "https://127.0.0.1:" + std::to_string(host.port());
  DiroMacBrowserTransport transport(hostOrigin,
                                    DiroBrowserSecurityContext::share(server_.authority().database()));
  EXPECT_EQ(connectOutcome(transport, "wss://127.0.0.1:" + std::to_string(host.port()) + "/stream"),
            "unknown");
  EXPECT_NE(host.seenHead().find("GET /stream HTTP/1.1\r\n"), std::string::npos);
  EXPECT_TRUE(transport.isAborted());
}

TEST_F(MacBrowserTransportTest, AFrameSentRightBehindTheAcceptanceArrivesAsAFramePayload) {
  // An unmasked binary frame of five bytes, written in the same packet as the 101.
  const std::string frame = std::string("\x82\x05", 2) + std::string("\x89PNG\0", 5);
  FixedAnswerHost host(server_.authority(), "", frame);
  DiroMacBrowserTransport transport("https://127.0.0.1:" + std::to_string(host.port()),
                                    DiroBrowserSecurityContext::share(server_.authority().database()));
  auto messages = platform::runUntilComplete(
      transport.connect("wss://127.0.0.1:" + std::to_string(host.port()) + "/stream", kToken));
  auto first = platform::runUntilComplete(messages->next());
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(std::holds_alternative<browser::DiroBrowserFramePayload>(*first));
  const auto& payload = std::get<browser::DiroBrowserFramePayload>(*first);
  EXPECT_EQ(platform::asString(payload.bytes()), std::string("\x89PNG\0", 5));
}

TEST_F(MacBrowserTransportTest, OriginsOtherThanABareHttpsHostAreRefused) {
  for (const char* origin : {"http://127.0.0.1:8789", "https://127.0.0.1:8789/api",
                             "https://ada@127.0.0.1:8789", "https://127.0.0.1:8789/?x=1",
                             "https://127.0.0.1:8789/#x", "not a uri"}) {
    try {
      DiroMacBrowserTransport refused(origin, DiroBrowserSecurityContext::share(
                                                  server_.authority().database()));
      ADD_FAILURE() << origin << " was accepted";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Secure Mac browser origin required") << origin;
    }
  }
}

// A pairing's authority comes as text, and the trust store made of it reads a file that is
// gone at once: every connection of the transport still trusts the paired host.
TEST_F(MacBrowserTransportTest, ThePairingsOwnTrustStoreTrustsThePairedHostOnEachConnection) {
  server_.route("/ping", ScriptedResponse::json(Json{{"ok", true}}));
  const std::string& pem = server_.authority().caPem();
  std::string base64;
  for (std::size_t at = 0; at < pem.size();) {
    std::size_t end = pem.find('\n', at);
    if (end == std::string::npos) end = pem.size();
    if (pem.compare(at, 5, "-----") != 0) base64 += pem.substr(at, end - at);
    at = end + 1;
  }
  const platform::Bytes der = platform::base64Decode(base64);
  const platform::OrderedJson pairing = {{"schema", "diro.kelvane.v1"},
                                         {"serverId", "0123456789abcdef0123456789abcdef"},
                                         {"origin", "https://192.168.1.20:8789/"},
                                         {"certificateAuthority", pem},
                                         {"fingerprint", platform::sha256Hex(platform::ByteView(der))}};
  const DiroBrowserHostProfile profile = DiroBrowserHostProfile::parse(pairing.dump());
  for (int transport = 0; transport < 2; ++transport) {  // each with a connection of its own
    DiroMacBrowserTransport paired(origin(), profile.securityContext());
    EXPECT_EQ([&] {
      try {
        return platform::runUntilComplete(paired.request("GET", at("/ping"), kToken, std::nullopt)).dump();
      } catch (const OstrelBrowserFailure& failure) {
        return failure.code();
      }
    }(), R"({"ok":true})") << "transport " << transport;
  }
}

}  // namespace
}  // namespace diro::accounts
