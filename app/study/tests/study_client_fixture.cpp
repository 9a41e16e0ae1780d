#include "study_client_fixture.h"

#include <diro/codex/codex_settings.h>
#include <diro/platform/gobject_ref.h>

#include <fstream>
#include <stdexcept>

namespace diro::study::testing {
namespace {

std::string functionsHost() {
  const std::string origin = codex::DiroCodexSettings::functionsOrigin().substr(std::string("https://").size());
  return origin.substr(0, origin.find_first_of(":/"));
}

// Clients trusting both servers' authorities, each host name sent to its own server.
accounts::DiroApiEngine::HttpClientFactory reachingBoth(::diro::testing::LoopbackHttpsServer& first,
                                                         ::diro::testing::LoopbackHttpsServer& second,
                                                         const std::filesystem::path& folder) {
  const std::filesystem::path authorities = folder / "authorities.pem";
  std::ofstream(authorities) << first.authority().caPem() << "\n" << second.authority().caPem() << "\n";
  GError* error = nullptr;
  auto database =
      platform::GObjectRef<GTlsDatabase>::adopt(g_tls_file_database_new(authorities.c_str(), &error));
  if (error) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  struct Route {
    std::vector<std::string> hosts;
    std::uint16_t port;
  };
  const std::vector<Route> routes = {{first.authority().hostNames(), first.port()},
                                     {second.authority().hostNames(), second.port()}};
  return [database, routes](const platform::HttpClientOptions& options) {
    auto client = std::make_shared<platform::HttpClient>(options);
    client->setTlsDatabase(database.get());
    for (const Route& route : routes) {
      for (const std::string& host : route.hosts) client->rerouteHost(host, 443, "127.0.0.1", route.port);
    }
    client->setRefuseUnroutedHosts(true);
    return client;
  };
}

}  // namespace

StudyServices::StudyServices()
    : backend(::diro::testing::FakePublicLibrary::hosts(codex::DiroCodexSettings::libraryHost(), functionsHost())),
      library(backend, codex::DiroCodexSettings::libraryHost()) {
  clients_ = reachingBoth(backend.server(), service.server(), folder_.path());
}

void StudyServices::addWork(const std::string& id, const std::string& title, const platform::Json& blocks) {
  platform::Json chapter = {{"id", "c1"}, {"title", "One"}, {"blocks", blocks}};
  library.addCodexWork({{"id", id}, {"title", title}},
                       {{"id", id}, {"title", title}, {"chapters", platform::Json::array({chapter})}});
}

void completeStudy(platform::OrderedJson& reply, const platform::OrderedJson& request) {
  platform::OrderedJson sources = platform::OrderedJson::array();
  for (const platform::OrderedJson& passage : request["passages"]) {
    platform::OrderedJson source = platform::OrderedJson::object();
    for (const char* key : {"bookId", "title", "source"}) source[key] = passage[key];
    sources.push_back(std::move(source));
  }
  reply["sources"] = std::move(sources);
  reply["answer"] = "```json\n{\"bibleStudy\": \"Bible\", \"codexStudy\": \"Codex\"}\n```";
}

}  // namespace diro::study::testing
