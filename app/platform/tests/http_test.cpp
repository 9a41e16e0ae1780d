/*
 * Drives the HTTP and WebSocket client over real connections to servers on loopback, with the
 * test's own thread running the main loop until a task ends or its bound passes. Many tests route
 * made-up host names to a scripted TLS server, then compare the reply with the request that the
 * server recorded. Bodies that break off come from a separate blocking server that sends exact
 * bytes. An error status is a normal reply; failures are told apart by HttpFailure, and
 * cancellation is an exception type of its own.
 */
#include <diro/platform/http.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/unrouted_hosts.h>

#include <diro/testing/loopback_https_server.h>
#include <diro/testing/test_certificate_authority.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;
using diro::testing::LoopbackHttpsServer;
using diro::testing::RecordedRequest;
using diro::testing::ScriptedResponse;

constexpr const char* kHost = "functions.example.test";

// GoogleTest builds a new fixture for each test, so routes, recorded requests and connections do
// not carry over and request counts start at zero.
class HttpClientTest : public ::testing::Test {
 protected:
  // Runs after both members are built, whatever their order, so the client can be pointed at the
  // server's port and certificate here.
  HttpClientTest() { server_.configure(client_); }

  // The bound turns a request that hangs into a failed test. It must stay well above the delays
  // that the tests script.
  HttpResponse send(HttpRequest request) {
    return runUntilComplete(client_.send(std::move(request)), 10000ms);
  }
  std::string url(const std::string& path) const { return server_.url(kHost, path); }

  // Declared before the client, so it is destroyed after it and the client's connections close
  // while the server still exists.
  LoopbackHttpsServer server_{{kHost, "storage.example.test"}};
  HttpClient client_;
};

TEST_F(HttpClientTest, JsonPostReachesTheRoutedHostAndTheReplyReadsBack) {
  // Wraps the posted "data" in a reply: {"data":{"n":7}} comes back as result.echo.n = 7, which
  // shows that both bodies were encoded and parsed.
  server_.route("/callable", [](const RecordedRequest& request) {
    Json body = request.json();
    return ScriptedResponse::json({{"result", {{"echo", body["data"]}, {"ok", true}}}});
  });
  HttpRequest request = HttpRequest::postJson(url("/callable"), Json{{"data", {{"n", 7}}}});
  request.headers.set("Authorization", "Bearer token-1");
  HttpResponse reply = send(request);

  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.ok());
  EXPECT_EQ(reply.headers.get("content-type"), "application/json");
  EXPECT_EQ(reply.json()["result"]["echo"]["n"], 7);
  ASSERT_EQ(server_.requests().size(), 1u);
  const RecordedRequest& seen = server_.requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.host, kHost) << "the URL's host is kept although the connection is rerouted";
  EXPECT_EQ(seen.headers.get("Authorization"), "Bearer token-1");
  EXPECT_EQ(seen.headers.get("Content-Type"), "application/json");
  EXPECT_EQ(seen.json(), (Json{{"data", {{"n", 7}}}}));
}

TEST_F(HttpClientTest, ErrorStatusIsAReplyNotAnException) {
  HttpResponse reply = send(HttpRequest::get(url("/missing?x=1")));
  EXPECT_EQ(reply.status, 404);
  EXPECT_FALSE(reply.ok());
  EXPECT_EQ(server_.requests().at(0).query, "x=1");
  // No route answers this path, and the 404's body is not JSON. Callers have to look at the status
  // before they parse, or they get a FormatError that hides the real cause.
  EXPECT_THROW(reply.json("The missing reply"), FormatError);
}

TEST_F(HttpClientTest, ARedirectIsFollowedUnlessTheRequestSaysNot) {
  ScriptedResponse moved = ScriptedResponse::text("moved", 302);
  // The target is on the same routed host, so following it needs no further route.
  moved.headers.set("Location", url("/elsewhere"));
  server_.route("/moved", moved);
  server_.route("/elsewhere", ScriptedResponse::text("arrived"));

  HttpResponse followed = send(HttpRequest::get(url("/moved")));
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "arrived");
  EXPECT_EQ(server_.requestsTo("/elsewhere").size(), 1u);

  HttpRequest request = HttpRequest::get(url("/moved"));
  request.followRedirects = false;
  HttpResponse reply = send(request);
  EXPECT_EQ(reply.status, 302);
  EXPECT_EQ(reply.body, "moved");
  EXPECT_EQ(reply.headers.get("Location"), url("/elsewhere"));

  // The same request goes through open() too, since the streaming path must obey followRedirects
  // just as send() does.
  HttpBodyStream stream = runUntilComplete(client_.open(request), 10000ms);
  EXPECT_EQ(stream.status(), 302);
  EXPECT_EQ(runUntilComplete(stream.readAll(), 10000ms), "moved");
  EXPECT_EQ(server_.requestsTo("/elsewhere").size(), 1u) << "only the followed request got there";
}

TEST_F(HttpClientTest, StreamedBodyArrivesChunkByChunk) {
  ScriptedResponse streamed;
  streamed.chunks = {"alpha,", "beta,", "gamma"};
  // The pause keeps the three chunks from reaching the client in a single read.
  streamed.chunkDelay = 30ms;
  server_.route("/stream", streamed);
  auto read = [this]() -> Task<std::vector<std::string>> {
    HttpBodyStream stream = co_await client_.open(HttpRequest::get(url("/stream")));
    // EXPECT is used inside coroutines because the ASSERT macros contain a plain return, which a
    // coroutine may not have.
    EXPECT_EQ(stream.status(), 200);
    std::vector<std::string> chunks;
    while (auto chunk = co_await stream.readChunk(1024)) chunks.push_back(*chunk);
    co_return chunks;
  };
  std::vector<std::string> chunks = runUntilComplete(read(), 10000ms);
  std::string joined;
  for (const auto& chunk : chunks) joined += chunk;
  EXPECT_EQ(joined, "alpha,beta,gamma");
  // Two are enough, not three: neighbouring chunks may still be merged on the way, but a body
  // collected first would come as one.
  EXPECT_GE(chunks.size(), 2u) << "the body was handed over before it was complete";
}

TEST_F(HttpClientTest, StreamedRequestBodySendsItsPiecesBehindTheDeclaredLength) {
  server_.route("/upload", ScriptedResponse::json({{"ok", true}}));
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "diro-http-streamed-body.bin";
  std::string content(200000, '\0');
  // A repeating alphabet makes a wrong offset show: the range that starts at byte 10 must begin
  // with "k".
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  // The temporary stream is closed at the end of this statement, so the content is on file before
  // the client reads it.
  std::ofstream(file, std::ios::binary) << content;

  HttpRequest request;
  request.method = "POST";
  request.url = url("/upload");
  request.contentType = "multipart/related; boundary=b";
  // The empty piece in the middle must not be taken for the end of the body; the tail behind it
  // still has to be sent.
  request.streamedBody = HttpStreamedBody{{HttpBodyPiece::text("head\r\n"),
                                           HttpBodyPiece::fileRange(file, 10, 150000),
                                           HttpBodyPiece::text(""), HttpBodyPiece::text("--tail")}};
  EXPECT_EQ(send(request).status, 200);
  const RecordedRequest& seen = server_.requests().at(0);
  EXPECT_EQ(seen.body, "head\r\n" + content.substr(10, 150000) + "--tail");
  // The length is the sum of the pieces, 6 + 150000 + 0 + 6 = 150012, and has to be known before
  // the first byte goes out.
  EXPECT_EQ(seen.headers.get("Content-Length"), std::to_string(6 + 150000 + 6));
  EXPECT_EQ(seen.headers.get("Content-Type"), "multipart/related; boundary=b");

  // A file shorter than its range, or one that is missing, fails the request.
  for (const HttpBodyPiece& piece : {HttpBodyPiece::fileRange(file, 0, content.size() + 1),
                                     HttpBodyPiece::fileRange(file.string() + ".missing", 0, 1)}) {
    // The first range asks for one byte more than the 200000 in the file, and the second names no
    // file. In both cases the declared length cannot be met, so the request may not end as if it
    // were complete.
    request.streamedBody = HttpStreamedBody{{HttpBodyPiece::text("x"), piece}};
    EXPECT_THROW(send(request), HttpError);
  }
  std::filesystem::remove(file);
}

TEST_F(HttpClientTest, ABodyOverTheServersLimitIsRefusedAfterItsHeadersAndAStreamedOneIsNeverSent) {
  server_.setBodyLimit(1000);
  server_.route("/upload", [](const RecordedRequest& request) {
    // The route is asked even when the server has left the body unread, and bodyUnread tells the
    // two cases apart.
    return request.bodyUnread ? ScriptedResponse::text("too large", 413) : ScriptedResponse::json({{"ok", true}});
  });
  // 5 GiB that take no disk: sending them over loopback would outlast the test's bound.
  const std::filesystem::path sparse = std::filesystem::path(::testing::TempDir()) / "diro-http-sparse.bin";
  const int fd = ::open(sparse.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Extending an empty file leaves a hole, so no data is written. The shift is done in off_t
  // because 5 << 30 does not fit an int.
  ASSERT_EQ(::ftruncate(fd, off_t{5} << 30), 0);
  ::close(fd);
  // Builds a request whose body is held in memory, to set against the streamed one below.
  auto inMemory = [&](std::size_t size) {
    HttpRequest request;
    request.method = "POST";
    request.url = url("/upload");
    request.body.assign(size, 'x');
    request.contentType = "application/octet-stream";
    return request;
  };
  HttpRequest streamed;
  streamed.method = "POST";
  streamed.url = url("/upload");
  streamed.streamedBody = HttpStreamedBody{{HttpBodyPiece::text("head\r\n"),
                                            HttpBodyPiece::fileRange(sparse, 0, std::uint64_t{5} << 30)}};
  struct Case {
    const char* what;
    HttpRequest request;
    int status;
    std::size_t bodyRead;
    std::uint64_t discarded;  // body bytes that crossed the connection and were dropped
  };
  // The order of the rows matters. They share one client, so the last row shows that the refusals
  // before it left it usable, and the checks after the loop look up the streamed request by its
  // index 2.
  const Case cases[] = {
      {"a body at the limit is read", inMemory(1000), 200, 1000, 0},
      {"a client that does not wait still gets the early answer; its body is dropped", inMemory(1001), 413, 0, 1001},
      {"a streamed body waits for 100 Continue and is never sent", streamed, 413, 0, 0},
      {"the connection stays usable after a refusal", inMemory(10), 200, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter runs on across requests, so each row looks at the difference: the body of 1001
    // bytes adds 1001, the streamed one adds 0.
    const std::uint64_t discardedBefore = server_.bodyBytesDiscarded();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(send(c.request).status, c.status);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "no wait for a connection's one-minute time-out";
    const RecordedRequest& seen = server_.requests().back();
    EXPECT_EQ(seen.bodyUnread, c.status == 413);
    EXPECT_EQ(seen.body.size(), c.bodyRead);
    EXPECT_EQ(server_.bodyBytesDiscarded() - discardedBefore, c.discarded);
  }
  // 5 GiB and the 6 bytes of the head make 5368709126, which is more than 32 bits can hold, so the
  // length must be kept in 64 bits on the whole way.
  EXPECT_EQ(server_.requests().at(2).headers.get("Content-Length"), std::to_string((std::uint64_t{5} << 30) + 6))
      << "the declared length reaches the server";
  EXPECT_EQ(server_.requests().at(2).headers.get("Expect"), "100-continue");
  EXPECT_EQ(server_.requests().size(), 4u) << "each request is recorded once";
  std::filesystem::remove(sparse);
}

TEST_F(HttpClientTest, ByteRangesAskForAndReceiveTheirSlice) {
  const std::string content = "0123456789abcdefghij";
  server_.route("/file", [&](const RecordedRequest& request) {
    return ScriptedResponse::rangedFile(request, content);
  });
  struct Case {
    ByteRange range;
    const char* header;
    const char* body;
    const char* contentRange;
  };
  // Both ends of a range are inclusive: 5 to 9 is five bytes. Without an end the range runs to the
  // last byte, so 15 gives bytes 15 to 19 of the 20.
  const Case cases[] = {
      {{5, 9}, "bytes=5-9", "56789", "bytes 5-9/20"},
      {{15, std::nullopt}, "bytes=15-", "fghij", "bytes 15-19/20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    HttpRequest request = HttpRequest::get(url("/file"));
    request.range = c.range;
    HttpResponse reply = send(request);
    EXPECT_EQ(reply.status, 206);
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.headers.get("Content-Range"), c.contentRange);
    EXPECT_EQ(server_.requests().back().headers.get("Range"), c.header);
  }
}

TEST_F(HttpClientTest, SlowReplyTimesOut) {
  ScriptedResponse slow = ScriptedResponse::text("late");
  // Twenty times the request's time-out, so the reply cannot win the race on a slow machine.
  slow.delay = 3000ms;
  server_.route("/slow", slow);
  HttpRequest request = HttpRequest::get(url("/slow"));
  request.timeout = 150ms;
  try {
    send(request);
    FAIL() << "expected a time-out";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::timedOut) << error.what();
  }
}

TEST_F(HttpClientTest, StalledStreamTimesOutBetweenChunks) {
  ScriptedResponse stalled;
  stalled.chunks = {"first", "second"};
  stalled.chunkDelay = 3000ms;
  server_.route("/stalled", stalled);
  auto read = [this]() -> Task<std::string> {
    HttpRequest request = HttpRequest::get(url("/stalled"));
    // The first chunk arrives well within this time and the second comes 3000 ms later. The
    // time-out therefore has to cover the wait between chunks as well as the wait for the headers.
    request.timeout = 300ms;
    HttpBodyStream stream = co_await client_.open(request);
    std::optional<std::string> first = co_await stream.readChunk();
    EXPECT_EQ(first, "first");
    // The failure must come out of this read, since the stream was opened and gave its first chunk
    // without trouble.
    co_return co_await stream.readAll();
  };
  try {
    runUntilComplete(read(), 10000ms);
    FAIL() << "expected a time-out";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::timedOut) << error.what();
  }
}

TEST_F(HttpClientTest, CancellationStopsTheRequest) {
  ScriptedResponse slow = ScriptedResponse::text("late");
  slow.delay = 3000ms;
  server_.route("/slow", slow);
  CancellationSource source;
  HttpRequest request = HttpRequest::get(url("/slow"));
  request.cancel = source.token();
  // Fires from the main loop, which send() keeps running while it waits, so the cancellation
  // arrives in the middle of the request.
  TimerHandle cancelSoon = startMainLoopTimer(50ms, [&source] { source.cancel(); });
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(send(request), OperationCancelled);
  // Below the server's delay of 3000 ms, so it was the cancellation that ended the wait and not
  // the reply.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2000ms);

  const std::size_t asked = server_.requests().size();
  EXPECT_THROW(send(request), OperationCancelled) << "a cancelled token sends nothing";
  EXPECT_EQ(server_.requests().size(), asked);
}

TEST_F(HttpClientTest, DroppedConnectionIsAConnectionFailure) {
  // Two ways to lose a connection: this route ends it without a reply, while "/cut" sends headers
  // and a chunk first and then breaks off before the closing chunk.
  ScriptedResponse dropped;
  dropped.dropConnection = true;
  server_.route("/drop", dropped);
  ScriptedResponse cut;
  cut.chunks = {"partial"};
  cut.dropAfterChunks = true;
  server_.route("/cut", cut);
  for (const char* path : {"/drop", "/cut"}) {
    SCOPED_TRACE(path);
    try {
      send(HttpRequest::get(url(path)));
      // Does not return, unlike FAIL(), so the second path is still tried.
      ADD_FAILURE() << "expected a failure";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.failure(), HttpFailure::connection) << error.what();
    }
  }
  server_.route("/after", ScriptedResponse::text("fine"));
  EXPECT_EQ(send(HttpRequest::get(url("/after"))).body, "fine") << "the client recovers";
}

// A TLS server on loopback that answers every connection with `reply`, byte for byte, and
// then ends it in good order (close_notify, then the socket), as a server that gives up part
// way through a body leaves the wire. It runs on a thread of its own with blocking calls.
class VerbatimTlsServer {
 public:
  // The caller keeps its own reference to the certificate, so share() is used for it, while the
  // objects that GLib creates below come with a reference that adopt() takes over. Throws if the
  // socket cannot listen.
  VerbatimTlsServer(GTlsCertificate* certificate, std::string reply)
      : certificate_(GObjectRef<GTlsCertificate>::share(certificate)), reply_(std::move(reply)) {
    listener_ = GObjectRef<GSocket>::adopt(
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
    auto loopback = GObjectRef<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    // Port 0 lets the system pick a free one, so tests running side by side do not collide. The
    // real number can be read back once the socket is bound.
    auto any = GObjectRef<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (!g_socket_bind(listener_.get(), any.get(), TRUE, nullptr) ||
        !g_socket_listen(listener_.get(), nullptr)) {
      throw std::runtime_error("The verbatim server could not listen.");
    }
    auto bound = GObjectRef<GSocketAddress>::adopt(g_socket_get_local_address(listener_.get(), nullptr));
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
    // Started last, because serve() uses the listener and the reply without a lock. They must be
    // set before the thread exists and stay unchanged while it runs.
    thread_ = std::thread([this] { serve(); });
  }
  ~VerbatimTlsServer() {
    // The blocking calls in serve() take this cancellable, so cancelling wakes the thread wherever
    // it waits. The join has to follow: a std::thread destroyed while joinable terminates the
    // program, and the thread still uses the members.
    g_cancellable_cancel(stop_.get());
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  // Handles one connection at a time until it is stopped. Errors are dropped here, since the
  // client's side is what the tests look at.
  void serve() {
    while (true) {
      GSocket* accepted = g_socket_accept(listener_.get(), stop_.get(), nullptr);
      // Accept gives null once the cancellable is set, which is the way out of the loop.
      if (!accepted) return;
      auto socket = GObjectRef<GSocket>::adopt(accepted);
      auto plain = GObjectRef<GIOStream>::adopt(
          G_IO_STREAM(g_socket_connection_factory_create_connection(socket.get())));
      auto tls = GObjectRef<GIOStream>::adopt(
          g_tls_server_connection_new(plain.get(), certificate_.get(), nullptr));
      if (!tls || !g_tls_connection_handshake(G_TLS_CONNECTION(tls.get()), stop_.get(), nullptr)) {
        // A failed handshake costs this one connection; the server goes on with the next.
        continue;
      }
      std::string request;
      char buffer[4096];
      // Reads up to the blank line that ends the headers. The search covers all that has been
      // collected, because the four bytes may be split between two reads. A body would not be
      // read, and the tests here send none.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const gssize got = g_input_stream_read(g_io_stream_get_input_stream(tls.get()), buffer,
                                               sizeof buffer, stop_.get(), nullptr);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      g_output_stream_write_all(g_io_stream_get_output_stream(tls.get()), reply_.data(),
                                reply_.size(), nullptr, stop_.get(), nullptr);
      // An orderly close is the point of this server: the client gets no error from the connection
      // and has to notice from the framing alone that bytes are lacking.
      g_io_stream_close(tls.get(), stop_.get(), nullptr);
    }
  }

  GObjectRef<GTlsCertificate> certificate_;
  std::string reply_;
  GObjectRef<GSocket> listener_;
  // Created before the constructor's body runs, so it exists by the time the thread starts to use
  // it.
  GObjectRef<GCancellable> stop_ = GObjectRef<GCancellable>::adopt(g_cancellable_new());
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A client that trusts the verbatim servers' authority and reaches nothing but where a test
// sends "cut.example.test".
class HttpBodyEndTest : public ::testing::Test {
 protected:
  HttpBodyEndTest() {
    client.setTlsDatabase(authority.database());
    client.setRefuseUnroutedHosts(true);
  }

  static constexpr const char* host = "cut.example.test";
  // Its certificate names the host, so the handshake succeeds and a failure in these tests comes
  // from the body.
  diro::testing::TestCertificateAuthority authority{{host}};
  HttpClient client;
};

// However a body is read, one whose connection ended in good order before its last chunk, or
// before its Content-Length, is never taken for the whole body.
TEST_F(HttpBodyEndTest, ABodyThatEndsEarlyIsAFailureOnEveryRead) {

  // A lambda coroutine reaches its captures through the closure, not through its own frame. The
  // copies kept in "reads" live until the test ends, longer than any task started from them.
  auto whole = [this](std::string url) -> Task<std::string> {
    HttpResponse reply = co_await client.send(HttpRequest::get(url));
    co_return reply.body;
  };
  auto streamedWhole = [this](std::string url) -> Task<std::string> {
    HttpBodyStream stream = co_await client.open(HttpRequest::get(url));
    co_return co_await stream.readAll();
  };
  // At most 4 bytes are asked for at a time while the chunks hold 6, so the reads end at other
  // places than the chunks do.
  auto chunkByChunk = [this](std::string url) -> Task<std::string> {
    HttpBodyStream stream = co_await client.open(HttpRequest::get(url));
    std::string body;
    while (std::optional<std::string> chunk = co_await stream.readChunk(4)) body += *chunk;
    co_return body;
  };
  struct Read {
    const char* name;
    std::function<Task<std::string>(std::string)> read;
  };
  const std::vector<Read> reads = {{"send", whole}, {"readAll", streamedWhole}, {"readChunk", chunkByChunk}};

  struct Case {
    const char* name;
    std::string reply;
    std::optional<std::string> body;  // nullopt: a connection failure
  };
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // A chunk is its size in hex, the bytes and a line end; a chunk of size 0 ends the body.
  // "second" arrives whole in the first row, but without the 0 the body is still cut. The second
  // row stops after 3 of 6 bytes, and the third sends 20 of 100.
  const Case cases[] = {
      {"cut between chunks", chunked + "6\r\nfirst,\r\n6\r\nsecond\r\n", std::nullopt},
      {"cut inside a chunk", chunked + "6\r\nfirst,\r\n6\r\nsec", std::nullopt},
      {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly twenty bytes...",
       std::nullopt},
      {"every chunk", chunked + "6\r\nfirst,\r\n6\r\nsecond\r\n0\r\n\r\n", "first,second"},
      {"every chunk, then the end of the connection",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nfirst,\r\n0\r\n\r\n",
       "first,"},
      {"its whole length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole", "whole"},
  };
  for (const Case& example : cases) {
    // A new server for each reply, which takes the three reads one after another, each on a
    // connection of its own.
    VerbatimTlsServer server(authority.serverCertificate(), example.reply);
    client.rerouteHost(host, 443, "127.0.0.1", server.port());
    for (const Read& read : reads) {
      SCOPED_TRACE(std::string(example.name) + ", " + read.name);
      try {
        const std::string body = runUntilComplete(read.read("https://cut.example.test/file"), 10000ms);
        // A row with a body must be read in full. For a row without one, getting here at all is
        // the failure, since the read should have thrown.
        if (example.body) {
          EXPECT_EQ(body, *example.body);
        } else {
          ADD_FAILURE() << "a cut body was taken as whole: \"" << body << "\"";
        }
      } catch (const HttpError& error) {
        EXPECT_FALSE(example.body) << error.what();
        EXPECT_EQ(error.failure(), HttpFailure::connection) << error.what();
      }
    }
    // The route points at the port of a server that is about to go; the next row sets its own.
    client.clearRoutes();
    client.setRefuseUnroutedHosts(true);
  }
}

TEST_F(HttpBodyEndTest, ARefusedUpgradesBodyShortOfItsLengthIsAFailure) {
  // Promises 100 bytes and sends 9. The limit given to readBody() below is 1000, so the size limit
  // cannot be what ends the read.
  VerbatimTlsServer server(authority.serverCertificate(),
                           "HTTP/1.1 401 Unauthorized\r\nContent-Length: 100\r\n\r\n{\"error\":");
  client.rerouteHost(host, 443, "127.0.0.1", server.port());
  auto refused = [this]() -> Task<std::optional<std::string>> {
    WebSocketUpgradeRequest request;
    request.url = "https://cut.example.test/stream";
    Task<WebSocketUpgrade> upgrading = client.upgradeWebSocket(request);
    WebSocketUpgrade upgrade = co_await std::move(upgrading);
    EXPECT_EQ(upgrade.status, 401);
    Task<std::optional<std::string>> reading = upgrade.readBody(1000);
    co_return co_await std::move(reading);
  };
  try {
    const std::optional<std::string> body = runUntilComplete(refused(), 10000ms);
    // An empty optional would mean that the body was over the limit, which is the wrong answer
    // here too.
    ADD_FAILURE() << "a cut refusal was read as whole: " << body.value_or("(too large)");
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::connection) << error.what();
  }
}

TEST_F(HttpClientTest, ReplyBodyOverTheLimitIsRefused) {
  server_.route("/big", ScriptedResponse::text(std::string(1000, 'x')));
  HttpRequest request = HttpRequest::get(url("/big"));
  request.maxBodyBytes = 100;
  try {
    send(request);
    FAIL() << "expected a refusal";
  } catch (const HttpError& error) {
    // A kind of its own, so callers can tell a reply that was too big from a connection that
    // broke.
    EXPECT_EQ(error.failure(), HttpFailure::tooLarge);
  }
  request.maxBodyBytes = 1000;
  EXPECT_EQ(send(request).body.size(), 1000u) << "a body of exactly the limit is taken";
}

TEST_F(HttpClientTest, AbandonedStreamDoesNotBlockTheNextRequest) {
  ScriptedResponse endless;
  // Fifty chunks at 100 ms take about five seconds, as long as the bound on the whole test.
  // Reading the abandoned body to its end first would use that up.
  endless.chunks = std::vector<std::string>(50, std::string(1000, 'z'));
  endless.chunkDelay = 100ms;
  server_.route("/endless", endless);
  server_.route("/next", ScriptedResponse::text("next"));
  auto readOneThenDrop = [this]() -> Task<std::string> {
    {
      // The inner scope destroys the stream after one chunk, before the next request is made.
      HttpBodyStream stream = co_await client_.open(HttpRequest::get(url("/endless")));
      co_await stream.readChunk();
    }
    HttpResponse next = co_await client_.send(HttpRequest::get(url("/next")));
    co_return next.body;
  };
  EXPECT_EQ(runUntilComplete(readOneThenDrop(), 5000ms), "next");
}

TEST_F(HttpClientTest, OnlyRoutedHostsAndValidUrlsAreAccepted) {
  struct Case {
    const char* url;
    HttpFailure failure;
  };
  // Routes go by host and port together, so the known host on port 8443 counts as not routed. The
  // last two rows fail on the URL itself: one cannot be parsed, the other has a scheme that the
  // client does not speak.
  const Case cases[] = {
      {"https://elsewhere.example.com/x", HttpFailure::notRouted},
      {"https://functions.example.test:8443/x", HttpFailure::notRouted},
      {"not a url", HttpFailure::invalidUrl},
      {"ftp://functions.example.test/x", HttpFailure::invalidUrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    try {
      send(HttpRequest::get(c.url));
      ADD_FAILURE() << "expected a refusal";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.failure(), c.failure) << error.what();
    }
  }
  // The refusals have to come before anything is sent.
  EXPECT_TRUE(server_.requests().empty());
}

// The refusal a test sets for every client at once: a client nobody configured (as a page makes
// its own) is refused a host without a route, and a WebSocket upgrade made by hand too, and the
// watch hears each host; the routed hosts are still reached; an empty watch ends it.
TEST_F(HttpClientTest, TheRefusalForEveryClientCoversClientsNobodyConfigured) {
  server_.route("/ping", ScriptedResponse::text("pong"));
  std::vector<std::string> heard;
  // The watch keeps a reference to "heard", so it must be removed before that vector goes.
  refuseUnroutedHostsInEveryClient([&](const std::string& host) { heard.push_back(host); });
  // Ended however the test ends, so that no later test of the program is refused.
  struct EndsTheRefusal {
    // Being declared after "heard", this object is destroyed before it, so the watch is gone by
    // the time the vector is. That holds too when an exception leaves the test.
    ~EndsTheRefusal() { refuseUnroutedHostsInEveryClient({}); }
  } ending;
  HttpClient own;
  // Takes any kind of task, as the two calls below return different ones. It gives nullopt when
  // the task succeeds and lets exceptions other than HttpError through.
  auto failureOf = [](auto task) -> std::optional<HttpFailure> {
    try {
      runUntilComplete(std::move(task), 5000ms);
    } catch (const HttpError& error) {
      return error.failure();
    }
    return std::nullopt;
  };
  EXPECT_EQ(failureOf(own.send(HttpRequest::get("https://firestore.example.com/v1/x"))), HttpFailure::notRouted);
  WebSocketUpgradeRequest upgrade;
  upgrade.url = "wss://sockets.example.com/live";
  EXPECT_EQ(failureOf(own.upgradeWebSocket(std::move(upgrade))), HttpFailure::notRouted);
  EXPECT_EQ(send(HttpRequest::get(url("/ping"))).body, "pong") << "a routed host is reached";
  // The routed ping is not listed. Both entries carry port 443 although the URLs name none,
  // because it is the default for https and for wss.
  EXPECT_EQ(heard, (std::vector<std::string>{"firestore.example.com:443", "sockets.example.com:443"}));

  refuseUnroutedHostsInEveryClient({});
  heard.clear();
  // A client's own refusal stays, and nobody hears of it any more.
  client_.setRefuseUnroutedHosts(true);
  // This refusal is the client's own setting, which must not end together with the one for all
  // clients.
  EXPECT_EQ(failureOf(client_.send(HttpRequest::get("https://firestore.example.com/v1/x"))), HttpFailure::notRouted);
  EXPECT_TRUE(heard.empty());
}

TEST(HttpTlsTest, ReroutedConnectionChecksTheCertificateOfTheUrlsHost) {
  // This certificate names only the production host, not 127.0.0.1: the request succeeds
  // only if the rerouted connection verifies the URL's host name.
  LoopbackHttpsServer server({"api.example.test"}, /*certificateIncludesLoopback=*/false);
  server.route("/ping", ScriptedResponse::text("pong"));
  HttpClient client;
  server.configure(client);
  EXPECT_EQ(runUntilComplete(client.send(HttpRequest::get(server.url("api.example.test", "/ping"))))
                .body,
            "pong");

  // A host the certificate does not name is refused, although it is routed to the server.
  client.rerouteHost("other.example.test", 443, "127.0.0.1", server.port());
  try {
    runUntilComplete(client.send(HttpRequest::get("https://other.example.test/ping")));
    ADD_FAILURE() << "expected a TLS failure";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::tls) << error.what();
  }
}

TEST(HttpTlsTest, ServerSignedByAnUntrustedAuthorityIsRefused) {
  LoopbackHttpsServer server({"api.example.test"});
  HttpClient client;
  // Set up by hand, because this client must reach the server and yet trust another authority.
  // Both authorities are made for the same host name, so the signature alone can fail the check.
  client.rerouteHost("api.example.test", 443, "127.0.0.1", server.port());
  client.setRefuseUnroutedHosts(true);
  // Another CA than the server's.
  diro::testing::TestCertificateAuthority stranger({"api.example.test"});
  client.setTlsDatabase(stranger.database());
  try {
    runUntilComplete(client.send(HttpRequest::get(server.url("api.example.test", "/ping"))));
    FAIL() << "expected a TLS failure";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::tls) << error.what();
  }
  // The handshake broke off before the client sent its request, so the server recorded none.
  EXPECT_TRUE(server.requests().empty());
}

// A client that connected and never said a word leaves the server's side of the handshake
// waiting; the server still goes away at once, and its client sees the connection end.
TEST(HttpTlsTest, AServerGoesAwayWhileAClientHasNotFinishedItsHandshake) {
  // Held by pointer so that the server can be destroyed in the middle of the test, with the
  // connection still open.
  auto server = std::make_unique<LoopbackHttpsServer>(std::vector<std::string>{"api.example.test"});
  // A bare socket, because a TLS client would start its handshake by itself.
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server->port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Long enough for the server to take the connection and start its handshake.
  pumpMainLoopUntil([] { return false; }, 300ms);
  alarm(30);  // a teardown that waits on the handshake never returns
  server.reset();
  // The teardown has returned, so the pending signal is called off. Left on, SIGALRM would end the
  // whole test program later.
  alarm(0);
  char byte = 0;
  // Zero is an orderly end and -1 a reset; either shows that the server let go of the connection.
  EXPECT_LE(read(client, &byte, 1), 0) << "the connection is over";
  close(client);
}

TEST_F(HttpClientTest, WebSocketEchoesTextAndBinaryAndCloses) {
  server_.webSocketEcho("/socket");
  auto talk = [this]() -> Task<std::vector<WebSocketMessage>> {
    WebSocketRequest request;
    request.url = "wss://functions.example.test/socket";
    WebSocket socket = co_await client_.connectWebSocket(request);
    EXPECT_TRUE(socket.isOpen());
    socket.sendText("hello");
    // The length is given because the data starts with a zero byte; read as a C string it would be
    // empty.
    socket.sendBinary(std::string("\x00\x01\x02", 3));
    std::vector<WebSocketMessage> received;
    for (int i = 0; i < 2; ++i) {
      std::optional<WebSocketMessage> message = co_await socket.receive();
      if (message) received.push_back(*message);
    }
    co_await socket.close(1000, "done");
    EXPECT_FALSE(socket.isOpen());
    // Receiving on a closed socket gives an empty optional and does not throw, so a receive loop
    // can end on it.
    std::optional<WebSocketMessage> after = co_await socket.receive();
    EXPECT_FALSE(after.has_value()) << "a closed socket receives nothing";
    co_return received;
  };
  std::vector<WebSocketMessage> received = runUntilComplete(talk(), 10000ms);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_FALSE(received[0].binary);
  EXPECT_EQ(received[0].data, "hello");
  EXPECT_TRUE(received[1].binary);
  EXPECT_EQ(received[1].data, std::string("\x00\x01\x02", 3));
  // ASSERT, because the next line reads the first element.
  ASSERT_FALSE(server_.requestsTo("/socket").empty());
  EXPECT_EQ(server_.requestsTo("/socket")[0].host, kHost);
}

TEST_F(HttpClientTest, WebSocketToAPlainRouteIsRefused) {
  server_.route("/plain", ScriptedResponse::text("not a socket"));
  WebSocketRequest request;
  request.url = "wss://functions.example.test/plain";
  try {
    runUntilComplete(client_.connectWebSocket(request), 5000ms);
    FAIL() << "expected a refusal";
  } catch (const HttpError& error) {
    // The server did answer, but with an ordinary reply, so this is a protocol failure and not one
    // of the connection.
    EXPECT_EQ(error.failure(), HttpFailure::protocol) << error.what();
  }
}

TEST_F(HttpClientTest, PrefixRoutesAnswerBelowTheirPathAndExactRoutesWin) {
  server_.route("/v1/*", [](const RecordedRequest& request) {
    return ScriptedResponse::text("prefix " + request.path);
  });
  // Added after the prefix route that also covers this path, so it must win by being exact.
  server_.route("/v1/special", ScriptedResponse::text("exact"));
  EXPECT_EQ(send(HttpRequest::get(url("/v1/a/b"))).body, "prefix /v1/a/b");
  EXPECT_EQ(send(HttpRequest::get(url("/v1/special"))).body, "exact");
  EXPECT_EQ(send(HttpRequest::get(url("/v2/a"))).status, 404);
  EXPECT_EQ(server_.requestsTo("/v1/a/b").size(), 1u);
}

TEST_F(HttpClientTest, WebSocketReceiveCanBeCancelled) {
  server_.webSocketEcho("/socket");
  auto wait = [this]() -> Task<void> {
    WebSocketRequest request;
    request.url = "wss://functions.example.test/socket";
    WebSocket socket = co_await client_.connectWebSocket(request);
    CancellationSource source;
    TimerHandle cancelSoon = startMainLoopTimer(50ms, [&source] { source.cancel(); });
    // Nothing was sent, so the echo route has nothing to return and the cancellation is what ends
    // the wait. The source lives in this coroutine's frame, which is suspended here while the
    // timer uses it.
    co_await socket.receive(source.token());
  };
  EXPECT_THROW(runUntilComplete(wait(), 5000ms), OperationCancelled);
}


TEST_F(HttpClientTest, AbortAllEndsRequestsInFlightAndLaterRequestsStillGo) {
  ScriptedResponse held = ScriptedResponse::text("late");
  // The server keeps this reply back until release() is called with the same name, so the request
  // stays open for as long as the test needs.
  held.holdUntil = "answer";
  server_.route("/held", held);
  server_.route("/now", ScriptedResponse::text("now"));
  bool cancelled = false;
  // What the coroutine needs is passed as parameters, which live in its frame; it runs on by
  // itself after spawn(), when captures could be gone.
  auto waiting = [](HttpClient& client, std::string url, bool& cancelled) -> Task<void> {
    try {
      Task<HttpResponse> sending = client.send(HttpRequest::get(url));
      co_await std::move(sending);
    } catch (const OperationCancelled&) {
      cancelled = true;
    }
  };
  Task<void> first = waiting(client_, url("/held"), cancelled);
  spawn(std::move(first), "held request");
  // Waits until the server holds the request. Aborting sooner might hit a request that had not
  // been sent yet and would prove less.
  ASSERT_TRUE(pumpMainLoopUntil([&] { return server_.heldCount("answer") == 1; }, 10000ms));
  client_.abortAll();
  // The waiting coroutine is resumed by the main loop, so the loop has to run before the flag can
  // change.
  ASSERT_TRUE(pumpMainLoopUntil([&] { return cancelled; }, 10000ms));
  EXPECT_EQ(send(HttpRequest::get(url("/now"))).body, "now");
  server_.release("answer");
}

// A connection that opens but never finishes its TLS handshake is cut off by the connect
// bound, long before the request's own time-out.
TEST(HttpClientOptionsTest, ConnectTimeoutBoundsOpeningTheConnection) {
  // With no connection allowed to a host, no request could ever start, so the constructor refuses
  // the value.
  EXPECT_THROW(HttpClient(HttpClientOptions{.maxConnectionsPerHost = 0}), ArgumentError);
  auto listener = GObjectRef<GSocket>::adopt(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM,
                                                         G_SOCKET_PROTOCOL_TCP, nullptr));
  auto loopback = GObjectRef<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  auto any = GObjectRef<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
  ASSERT_TRUE(g_socket_bind(listener.get(), any.get(), TRUE, nullptr));
  // Nothing here accepts. The system still completes the TCP connection from the backlog, so the
  // client connects and then waits for a TLS answer that does not come.
  ASSERT_TRUE(g_socket_listen(listener.get(), nullptr));
  auto bound = GObjectRef<GSocketAddress>::adopt(g_socket_get_local_address(listener.get(), nullptr));
  const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));

  HttpClient client(HttpClientOptions{.connectTimeout = 150ms});
  client.rerouteHost("stall.example.test", 443, "127.0.0.1", port);
  client.setRefuseUnroutedHosts(true);
  HttpRequest request = HttpRequest::get("https://stall.example.test/");
  // Far above the limit of 5000 ms checked below, so the time-out reported must be the connect
  // bound of 150 ms.
  request.timeout = 20000ms;
  const auto started = std::chrono::steady_clock::now();
  try {
    runUntilComplete(client.send(request), 10000ms);
    FAIL() << "expected a time-out";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::timedOut) << error.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5000ms);
}

TEST_F(HttpClientTest, AHandMadeUpgradeCarriesItsHeadersAndReadsARefusal) {
  std::vector<std::string> received;
  server_.webSocketRoute("/stream", [&received](std::shared_ptr<diro::testing::LoopbackWebSocket> socket,
                                                const RecordedRequest&) {
    // Records and answers each message, so the test can check both directions: what the server
    // heard and what came back.
    socket->onMessage([socket, &received](const WebSocketMessage& message) {
      received.push_back(message.data);
      socket->sendText("ack " + message.data);
    });
  });
  auto talk = [this]() -> Task<std::string> {
    WebSocketUpgradeRequest request;
    request.url = "https://functions.example.test/stream?x=1";
    request.headers.set("X-Proof", "p-1");
    Task<WebSocketUpgrade> upgrading = client_.upgradeWebSocket(request);
    WebSocketUpgrade upgrade = co_await std::move(upgrading);
    EXPECT_EQ(upgrade.status, 101);
    // Status 101 means that the protocol was switched and a socket is there. Otherwise the pointer
    // is empty and must not be used below.
    if (!upgrade.socket) co_return "refused";
    upgrade.socket->sendText("hello");
    Task<std::optional<WebSocketMessage>> receiving = upgrade.socket->receive();
    std::optional<WebSocketMessage> answer = co_await std::move(receiving);
    co_return answer ? answer->data : "closed";
  };
  EXPECT_EQ(runUntilComplete(talk(), 10000ms), "ack hello");
  EXPECT_EQ(received, std::vector<std::string>{"hello"});
  const auto upgrade = server_.requestsTo("/stream").at(0);
  EXPECT_EQ(upgrade.headers.get("X-Proof"), "p-1");
  EXPECT_EQ(upgrade.query, "x=1");
  EXPECT_EQ(upgrade.host, "functions.example.test");

  // A refusal comes back with its status and body.
  server_.route("/stream", ScriptedResponse::json(Json{{"error", "no"}}, 401));
  // Unlike connectWebSocket(), which throws here, a hand-made upgrade returns the refusal as a
  // value, so the caller can read the status and the reason.
  auto refused = [this]() -> Task<std::pair<int, std::string>> {
    WebSocketUpgradeRequest request;
    request.url = "https://functions.example.test/stream";
    Task<WebSocketUpgrade> upgrading = client_.upgradeWebSocket(request);
    WebSocketUpgrade upgrade = co_await std::move(upgrading);
    EXPECT_FALSE(upgrade.accepted());
    Task<std::optional<std::string>> reading = upgrade.readBody(100);
    std::optional<std::string> body = co_await std::move(reading);
    co_return std::make_pair(upgrade.status, body.value_or("too large"));
  };
  EXPECT_EQ(runUntilComplete(refused(), 10000ms), std::make_pair(401, std::string(R"({"error":"no"})")));
  auto tooLarge = [this]() -> Task<bool> {
    WebSocketUpgradeRequest request;
    request.url = "https://functions.example.test/stream";
    Task<WebSocketUpgrade> upgrading = client_.upgradeWebSocket(request);
    WebSocketUpgrade upgrade = co_await std::move(upgrading);
    // The refusal's body is 14 bytes long: it fits the 100 allowed above but not these 5. Too
    // large is reported as an empty optional, not as an exception.
    Task<std::optional<std::string>> reading = upgrade.readBody(5);
    co_return !(co_await std::move(reading)).has_value();
  };
  EXPECT_TRUE(runUntilComplete(tooLarge(), 10000ms));
}

TEST_F(HttpClientTest, AbortAllEndsAHandMadeUpgrade) {
  // A server that accepts the connection and never answers: the upgrade waits for its head.
  auto silent = GObjectRef<GSocketService>::adopt(g_socket_service_new());
  const guint16 port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(silent.get()), nullptr, nullptr);
  std::vector<GObjectRef<GSocketConnection>> held;
  g_signal_connect(silent.get(), "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
                     // GLib drops its reference to the connection once the handler returns.
                     // Sharing it here keeps it open; otherwise the client would see it close and
                     // the upgrade would fail before the abort.
                     static_cast<std::vector<GObjectRef<GSocketConnection>>*>(data)->push_back(
                         GObjectRef<GSocketConnection>::share(connection));
                     return TRUE;
                   }),
                   &held);
  g_socket_service_start(silent.get());
  client_.rerouteHost("silent.example.test", 443, "127.0.0.1", port);
  bool cancelled = false;
  auto upgrading = [](HttpClient& client, bool& cancelled) -> Task<void> {
    WebSocketUpgradeRequest request;
    request.url = "https://silent.example.test/stream";
    try {
      Task<WebSocketUpgrade> waiting = client.upgradeWebSocket(request);
      co_await std::move(waiting);
    } catch (const OperationCancelled&) {
      cancelled = true;
    }
  };
  spawn(upgrading(client_, cancelled));
  // The service reports the connection through the main loop. Once it is held the upgrade is
  // certainly under way, waiting for an answer to its TLS hello.
  ASSERT_TRUE(pumpMainLoopUntil([&] { return !held.empty(); }, 5000ms));
  client_.abortAll();
  ASSERT_TRUE(pumpMainLoopUntil([&] { return cancelled; }, 5000ms));
  // Stopped before the locals go: "held" is destroyed ahead of the service, and no new connection
  // may be put into it after that.
  g_socket_service_stop(silent.get());
}

}  // namespace
}  // namespace diro::platform
