/*
 * Relays requests that reach the loopback server to a local emulator and returns the status, body
 * and content type of its reply. The server's catch-all route calls forward, which asks
 * emulatorUrl for the target, copies the request without the fields tied to one connection, and
 * awaits the reply. Ports and project id are read once, in the constructor, so later changes to
 * them would go unnoticed.
 */
#include <diro/testing/emulator_front.h>

#include <array>
#include <string_view>

namespace diro::testing {
namespace {

// Fields that belong to one connection, not to the request.
bool passesThrough(std::string_view name) {
  // Entries must be lower case, since the name is lowered before the comparison. The content type
  // is listed because forward sets it through a field of its own, and copying it here too would
  // supply it twice.
  static constexpr std::array<std::string_view, 6> kConnectionFields = {
      "host", "connection", "content-length", "content-type", "accept-encoding",
      "transfer-encoding"};
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto field : kConnectionFields) {
    if (lower == field) return false;
  }
  return true;
}

}  // namespace

EmulatorFront::EmulatorFront(const FirebaseEmulators& emulators, FakeFirebaseHosts hosts,
                             std::string region)
    : hosts_(std::move(hosts)),
      region_(std::move(region)),
      projectId_(emulators.projectId()),
      authOrigin_("http://127.0.0.1:" + std::to_string(emulators.authPort())),
      functionsOrigin_("http://127.0.0.1:" + std::to_string(emulators.functionsPort())),
      server_({hosts_.identityHost, hosts_.secureTokenHost, hosts_.functionsHost}) {
  server_.routeAsync("/*", [this](RecordedRequest request) { return forward(std::move(request)); });
}

std::string EmulatorFront::emulatorUrl(const RecordedRequest& request) const {
  std::string url;
  if (request.host == hosts_.identityHost) {
    url = authOrigin_ + "/identitytoolkit.googleapis.com" + request.path;
  } else if (request.host == hosts_.secureTokenHost) {
    url = authOrigin_ + "/securetoken.googleapis.com" + request.path;
  } else if (request.host == hosts_.functionsHost) {
    // The path /hello in project demo-orvonix and region us-central1 becomes
    // /demo-orvonix/us-central1/hello.
    url = functionsOrigin_ + "/" + projectId_ + "/" + region_ + request.path;
  } else {
    return {};
  }
  if (!request.query.empty()) url += "?" + request.query;
  return url;
}

// Takes the request by value, so it lives in the coroutine's frame and not in the caller's.
diro::platform::Task<ScriptedResponse> EmulatorFront::forward(RecordedRequest request) {
  std::string url = emulatorUrl(request);
  if (url.empty()) co_return ScriptedResponse::text("The front serves no " + request.host, 404);
  diro::platform::HttpRequest forwarded;
  forwarded.method = request.method;
  forwarded.url = std::move(url);
  forwarded.body = std::move(request.body);
  forwarded.contentType = request.headers.get("Content-Type").value_or("");
  for (const auto& [name, value] : request.headers.fields()) {
    if (passesThrough(name)) forwarded.headers.add(name, value);
  }
  // Longer than any test waits: the client's own time-out is what a test looks at.
  forwarded.timeout = diro::platform::Milliseconds(600000);
  forwarded.cancel = lifetime_.token();
  // Nothing of this object is touched after the wait: the front may be gone by then.
  diro::platform::HttpResponse reply = co_await client_.send(std::move(forwarded));
  ScriptedResponse response;
  response.status = reply.status;
  response.body = std::move(reply.body);
  // The only header passed back; a test that needs another one from the emulator must have it
  // copied here.
  if (auto type = reply.headers.get("Content-Type")) response.headers.set("Content-Type", *type);
  co_return response;
}

}  // namespace diro::testing
