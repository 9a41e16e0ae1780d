#include <diro/testing/fake_bitrefill_provider.h>

#include <diro/platform/crypto.h>

#include <glib.h>

#include <algorithm>
#include <memory>

namespace diro::testing {

std::map<std::string, std::string> FakeBitrefillProvider::formFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  GHashTable* table = g_uri_parse_params(text.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (!table) return fields;
  GHashTableIter iterator;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&iterator, table);
  while (g_hash_table_iter_next(&iterator, &key, &value)) {
    fields[static_cast<const char*>(key)] = static_cast<const char*>(value);
  }
  g_hash_table_unref(table);
  return fields;
}

namespace {

std::string field(const std::map<std::string, std::string>& fields, const std::string& name) {
  auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

ScriptedResponse oauthError(const std::string& error, int status = 400) {
  return ScriptedResponse::json({{"error", error}}, status);
}

std::string escape(const std::string& text) {
  std::unique_ptr<char, decltype(&g_free)> escaped(
      g_uri_escape_string(text.c_str(), nullptr, false), &g_free);
  return escaped.get();
}

}  // namespace

FakeBitrefillProvider::FakeBitrefillProvider(std::string apiHost)
    : apiHost_(std::move(apiHost)), server_({apiHost_}) {
  server_.route("/.well-known/oauth-protected-resource", [this](const RecordedRequest&) {
    return ScriptedResponse::json(
        {{"resource", url("/mcp")}, {"authorization_servers", Json::array({url("")})}});
  });
  server_.route("/.well-known/oauth-authorization-server", [this](const RecordedRequest&) {
    return ScriptedResponse::json({{"issuer", url("")},
                                   {"authorization_endpoint", url("/oauth/authorize")},
                                   {"token_endpoint", url("/oauth/token")},
                                   {"registration_endpoint", url("/oauth/register")},
                                   {"revocation_endpoint", url("/oauth/revoke")},
                                   {"code_challenge_methods_supported", {"S256"}}});
  });
  server_.route("/oauth/register", [this](const RecordedRequest& r) { return registerClient(r); });
  server_.route("/oauth/authorize", [this](const RecordedRequest& r) { return authorize(r); });
  server_.route("/oauth/token", [this](const RecordedRequest& r) { return token(r); });
  server_.route("/oauth/revoke", [this](const RecordedRequest& r) { return revoke(r); });
  server_.route("/mcp", [this](const RecordedRequest& r) { return mcp(r); });
}

ScriptedResponse FakeBitrefillProvider::registerClient(const RecordedRequest& request) {
  Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("redirect_uris") || !body["redirect_uris"].is_array() ||
      body.value("token_endpoint_auth_method", "") != "none") {
    return oauthError("invalid_client_metadata");
  }
  std::string clientId = "client-" + std::to_string(++counter_);
  Client client;
  for (const Json& uri : body["redirect_uris"]) client.redirectUris.push_back(uri.get<std::string>());
  clients_[clientId] = client;
  Json reply = body;
  reply["client_id"] = clientId;
  return ScriptedResponse::json(reply, 201);
}

ScriptedResponse FakeBitrefillProvider::authorize(const RecordedRequest& request) {
  auto fields = formFields(request.query);
  auto client = clients_.find(field(fields, "client_id"));
  const std::string redirect = field(fields, "redirect_uri");
  if (client == clients_.end() ||
      std::find(client->second.redirectUris.begin(), client->second.redirectUris.end(),
                redirect) == client->second.redirectUris.end()) {
    return oauthError("invalid_client");
  }
  if (field(fields, "response_type") != "code" || field(fields, "code_challenge_method") != "S256" ||
      field(fields, "scope") != "mcp" || field(fields, "code_challenge").empty()) {
    return oauthError("invalid_request");
  }
  std::string code = "code-" + std::to_string(++counter_);
  codes_[code] = Code{client->first, redirect, field(fields, "code_challenge"),
                      field(fields, "resource")};
  ScriptedResponse reply;
  reply.status = 302;
  reply.headers.set("Location", redirect + "?code=" + escape(code) + "&state=" +
                                    escape(field(fields, "state")));
  return reply;
}

ScriptedResponse FakeBitrefillProvider::held(ScriptedResponse reply) const {
  reply.holdUntil = tokenHold_;
  return reply;
}

ScriptedResponse FakeBitrefillProvider::issueTokens(const std::string& clientId) {
  if (!scriptedTokens_.empty()) {
    ScriptedResponse scripted = std::move(scriptedTokens_.front());
    scriptedTokens_.pop_front();
    return held(std::move(scripted));
  }
  const std::string access = "access-" + std::to_string(++counter_);
  const std::string refresh = "refresh-" + std::to_string(++counter_);
  accessTokens_.insert(access);
  refreshTokens_[refresh] = clientId;
  return held(ScriptedResponse::json({{"access_token", access},
                                      {"token_type", "Bearer"},
                                      {"expires_in", tokenLifetime_},
                                      {"refresh_token", refresh},
                                      {"scope", "mcp"}}));
}

ScriptedResponse FakeBitrefillProvider::token(const RecordedRequest& request) {
  if (request.headers.get("Content-Type").value_or("") != "application/x-www-form-urlencoded") {
    return oauthError("invalid_request");
  }
  auto fields = formFields(request.body);
  const std::string grant = field(fields, "grant_type");
  if (field(fields, "resource") != url("/mcp")) return oauthError("invalid_target");
  if (grant == "authorization_code") {
    auto code = codes_.find(field(fields, "code"));
    if (code == codes_.end()) return oauthError("invalid_grant");
    Code issued = code->second;
    codes_.erase(code);
    const std::string verifier = field(fields, "code_verifier");
    const std::string challenge =
        platform::base64UrlEncode(platform::sha256(platform::asBytes(verifier)));
    if (issued.clientId != field(fields, "client_id") ||
        issued.redirectUri != field(fields, "redirect_uri") || challenge != issued.challenge ||
        issued.resource != url("/mcp")) {
      return oauthError("invalid_grant");
    }
    return issueTokens(issued.clientId);
  }
  if (grant == "refresh_token") {
    auto refresh = refreshTokens_.find(field(fields, "refresh_token"));
    if (refresh == refreshTokens_.end() || refresh->second != field(fields, "client_id")) {
      return oauthError("invalid_grant");
    }
    const std::string clientId = refresh->second;
    refreshTokens_.erase(refresh);
    return issueTokens(clientId);
  }
  return oauthError("unsupported_grant_type");
}

ScriptedResponse FakeBitrefillProvider::revoke(const RecordedRequest& request) {
  auto fields = formFields(request.body);
  const std::string token = field(fields, "token");
  revoked_.push_back(token);
  refreshTokens_.erase(token);
  return ScriptedResponse::text("", 200);
}

std::optional<ScriptedResponse> FakeBitrefillProvider::refuseToken(const RecordedRequest& request) const {
  const std::string authorization = request.headers.get("Authorization").value_or("");
  const std::string bearer = "Bearer ";
  if (authorization.rfind(bearer, 0) != 0 ||
      accessTokens_.count(authorization.substr(bearer.size())) == 0) {
    return ScriptedResponse::json({{"error", "invalid_token"}}, 401);
  }
  return std::nullopt;
}

void FakeBitrefillProvider::forwardToolsTo(std::uint16_t port, bool eventStream) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port) +
                          (eventStream ? "/mcp/stream" : "/mcp/json");
  server_.routeAsync("/mcp", [this, url](RecordedRequest request) {
    return forward(std::move(request), url);
  });
}

platform::Task<ScriptedResponse> FakeBitrefillProvider::forward(RecordedRequest request,
                                                                std::string url) {
  if (std::optional<ScriptedResponse> refused = refuseToken(request)) co_return *refused;
  platform::HttpRequest forwarded;
  forwarded.method = "POST";
  forwarded.url = url;
  forwarded.body = request.body;
  forwarded.contentType = request.headers.get("Content-Type").value_or("application/json");
  forwarded.headers.set("Accept", request.headers.get("Accept").value_or(""));
  platform::HttpResponse reply = co_await forwarder_.send(std::move(forwarded));
  ScriptedResponse answer;
  answer.status = reply.status;
  if (std::optional<std::string> type = reply.headers.get("Content-Type")) {
    answer.headers.set("Content-Type", *type);
  }
  answer.body = reply.body;
  co_return answer;
}

ScriptedResponse FakeBitrefillProvider::mcp(const RecordedRequest& request) {
  if (std::optional<ScriptedResponse> refused = refuseToken(request)) return *refused;
  Json rpc = Json::parse(request.body, nullptr, false);
  if (mcpScript_) {
    if (std::optional<ScriptedResponse> scripted = mcpScript_(rpc)) return *scripted;
  }
  if (!rpc.is_object() || rpc.value("jsonrpc", "") != "2.0" || !rpc.contains("id")) {
    return ScriptedResponse::json(
        {{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32600}, {"message", "Invalid"}}}},
        400);
  }
  Json answer = {{"jsonrpc", "2.0"}, {"id", rpc["id"]}};
  const std::string method = rpc.value("method", "");
  if (method == "tools/list") {
    Json tools = Json::array();
    for (const auto& [name, handler] : tools_) {
      tools.push_back({{"name", name}, {"inputSchema", {{"type", "object"}}}});
    }
    answer["result"] = {{"tools", tools}};
  } else if (method == "tools/call") {
    const std::string name = rpc["params"].value("name", "");
    auto tool = tools_.find(name);
    if (tool == tools_.end()) {
      answer["result"] = {{"isError", true},
                          {"content", {{{"type", "text"}, {"text", "Unknown tool " + name}}}}};
    } else {
      answer["result"] = tool->second(rpc["params"].value("arguments", Json::object()));
    }
  } else {
    answer["error"] = {{"code", -32601}, {"message", "Method not found"}};
  }
  if (!eventStream_) return ScriptedResponse::json(answer);
  Json progress = {{"jsonrpc", "2.0"},
                   {"method", "notifications/progress"},
                   {"params", {{"progress", 1}, {"total", 2}}}};
  return ScriptedResponse::text(eventStream({progress, answer}), 200, "text/event-stream");
}

void FakeBitrefillProvider::addTool(const std::string& name, ToolHandler handler) {
  tools_[name] = std::move(handler);
}

Json FakeBitrefillProvider::textResult(const std::string& text) {
  return {{"content", Json::array({{{"type", "text"}, {"text", text}}})}};
}

std::string FakeBitrefillProvider::eventStream(const std::vector<Json>& events) {
  std::string stream;
  for (const Json& event : events) stream += "event: message\ndata: " + event.dump() + "\n\n";
  return stream;
}

std::vector<std::map<std::string, std::string>> FakeBitrefillProvider::tokenRequests(
    const std::string& grantType) const {
  std::vector<std::map<std::string, std::string>> found;
  for (const RecordedRequest& request : server_.requestsTo("/oauth/token")) {
    auto fields = formFields(request.body);
    if (field(fields, "grant_type") == grantType) found.push_back(fields);
  }
  return found;
}

platform::Task<std::string> FakeBitrefillProvider::authorizeAsBrowser(platform::HttpClient& client,
                                                                      std::string url) {
  platform::HttpRequest request = platform::HttpRequest::get(std::move(url));
  request.followRedirects = false;
  platform::HttpResponse reply = co_await client.send(std::move(request));
  std::optional<std::string> location = reply.headers.get("Location");
  if (reply.status != 302 || !location) {
    throw StateError("The provider did not send the browser back: " + reply.body);
  }
  co_return *location;
}

}  // namespace diro::testing
