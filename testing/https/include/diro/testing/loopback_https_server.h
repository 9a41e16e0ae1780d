#pragma once

// A loopback HTTPS server for tests (SoupServer on 127.0.0.1, a free port). Each test scripts
// the replies of its routes and reads back what was asked. configure(client) makes a platform
// HttpClient trust the test CA and send the production host names here, and nowhere else.
//
//   LoopbackHttpsServer server({"functions.example.test"});
//   server.route("/listDiroStore", ScriptedResponse::json({{"result", {}}}));
//   server.configure(client);
//   co_await client.send(HttpRequest::postJson("https://functions.example.test/listDiroStore", body));
//   EXPECT_EQ(server.requests().at(0).body, ...);

#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/testing/test_certificate_authority.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;

namespace diro::testing {

using diro::platform::HttpHeaders;
using diro::platform::Json;
using std::chrono::milliseconds;

struct RecordedRequest {
  std::string method;
  std::string host;   // the Host header
  std::string path;
  std::string query;  // without the "?"
  HttpHeaders headers;
  std::string body;
  // The request declared a body longer than the server's limit (setBodyLimit): it was answered
  // after its headers and `body` is empty.
  bool bodyUnread = false;

  Json json() const;
};

struct ScriptedResponse {
  int status = 200;
  HttpHeaders headers;
  std::string body;
  // When not empty, the body is sent in these chunks (chunked encoding), `chunkDelay` apart.
  std::vector<std::string> chunks;
  milliseconds chunkDelay{0};
  // Waits this long before answering.
  milliseconds delay{0};
  // Closes the connection instead of answering (after `delay`).
  bool dropConnection = false;
  // Closes the connection after sending the chunks, without ending the body.
  bool dropAfterChunks = false;
  // When not empty, the reply waits (before `delay`) until release(holdUntil) is called, so a
  // test can order concurrent requests without waiting on the clock.
  std::string holdUntil;
  // When not empty, every chunk after the first waits until release(holdChunksUntil), so a
  // test can act while the client is in the middle of reading a reply.
  std::string holdChunksUntil;

  static ScriptedResponse json(const Json& body, int status = 200);
  static ScriptedResponse text(std::string body, int status = 200,
                               std::string contentType = "text/plain");
  // `content` as a file that honours a "Range: bytes=a-b" request (206 with Content-Range).
  static ScriptedResponse rangedFile(const RecordedRequest& request, const std::string& content);
};

// One WebSocket a route accepted, seen from the server's side.
class LoopbackWebSocket {
 public:
  virtual ~LoopbackWebSocket() = default;
  virtual void sendText(const std::string& text) = 0;
  virtual void sendBinary(const std::string& bytes) = 0;
  // Closes with `code` (1000 by default).
  virtual void close(int code = 1000) = 0;
  // Ends the connection without a closing handshake.
  virtual void drop() = 0;
  virtual bool isOpen() const = 0;
  // The close code the client sent (0 while open or when it sent none).
  virtual int clientCloseCode() const = 0;
  // Every message the client sent, in order.
  virtual const std::vector<diro::platform::WebSocketMessage>& received() const = 0;
  // Called for each message the client sends, after it was added to received().
  virtual void onMessage(std::function<void(const diro::platform::WebSocketMessage&)> handler) = 0;
};

using WebSocketHandler =
    std::function<void(std::shared_ptr<LoopbackWebSocket>, const RecordedRequest&)>;

using RouteHandler = std::function<ScriptedResponse(const RecordedRequest&)>;
// A route whose reply needs asynchronous work first (a front that forwards to another server).
// A handler that throws answers 502 with the error's text.
using AsyncRouteHandler =
    std::function<diro::platform::Task<ScriptedResponse>(RecordedRequest)>;

class LoopbackHttpsServer {
 public:
  explicit LoopbackHttpsServer(std::vector<std::string> hostNames = {"api.example.test"},
                               bool certificateIncludesLoopback = true);
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  std::uint16_t port() const { return port_; }
  const TestCertificateAuthority& authority() const { return authority_; }
  // "https://<host><path>" for a production host name.
  std::string url(const std::string& host, const std::string& path) const;

  // Answers requests to exactly `path` (or, when it ends in "/*", every path below it).
  // Unknown paths get 404.
  void route(const std::string& path, RouteHandler handler);
  void route(const std::string& path, ScriptedResponse response);
  void routeAsync(const std::string& path, AsyncRouteHandler handler);
  // Echoes every WebSocket message at `path` back to its sender.
  void webSocketEcho(const std::string& path);
  // Accepts WebSocket upgrades at exactly `path` and hands each connection to `onOpen`. When
  // route(path) has a reply too, an upgrade gets that reply instead (its delays and holds are
  // not applied), so a test can refuse an upgrade with a body.
  void webSocketRoute(const std::string& path, WebSocketHandler onOpen);

  // Sends every reply held for `hold` (ScriptedResponse::holdUntil), in arrival order, and
  // returns how many there were. Replies that arrive later are held again.
  std::size_t release(const std::string& hold);

  // Reads no request body longer than `maximum` bytes. A request that declares a longer one
  // (Content-Length) goes to its route as soon as its headers are in, with `bodyUnread` set
  // (an asynchronous route is not asked: the reply is 413), so a test can refuse a huge upload
  // without holding it. A client that waits for "100 Continue" then never sends the body; the
  // bytes of one that sends it anyway are thrown away (bodyBytesDiscarded). Bodies without a
  // declared length are read whole.
  void setBodyLimit(std::uint64_t maximum);
  std::uint64_t bodyBytesDiscarded() const;
  std::size_t heldCount(const std::string& hold) const;

  const std::vector<RecordedRequest>& requests() const { return requests_; }
  // How many requests the client gave up before their answer was sent: it closed the
  // connection (a cancelled request does).
  std::size_t requestsClosedBeforeAnswer() const { return closedBeforeAnswer_; }
  std::vector<RecordedRequest> requestsTo(const std::string& path) const;

  // Makes `client` trust the test CA, send the host names (port 443) here and refuse every
  // other host.
  void configure(diro::platform::HttpClient& client) const;
  // Makes clients configured that way; they keep the trust store and the routes, so they stay
  // usable (and unanswered) after the server is gone.
  std::function<std::shared_ptr<diro::platform::HttpClient>()> httpClientFactory() const;

  class Impl;

 private:
  TestCertificateAuthority authority_;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
  std::vector<RecordedRequest> requests_;
  std::size_t closedBeforeAnswer_ = 0;
  struct Route {
    RouteHandler now;
    AsyncRouteHandler later;
  };
  std::map<std::string, Route> routes_;
};

}  // namespace diro::testing
