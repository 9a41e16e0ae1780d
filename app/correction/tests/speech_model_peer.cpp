// Another process preparing the same speech model: prepares it in the cache root given, from
// the archive address given, reaching that address's host on the loopback port given and
// trusting the CA in the file given. Prints "ready" and the model directory, or the failure.
#include <diro/correction/speech_model_cache.h>
#include <diro/platform/task.h>

#include <gio/gio.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  using namespace diro;
  if (argc != 6) {
    std::fprintf(stderr, "usage: speech_model_peer ROOT MODEL URL HOST:PORT CA-FILE\n");
    return 2;
  }
  const std::string target = argv[4];
  const std::string host = target.substr(0, target.rfind(':'));
  const auto port = static_cast<std::uint16_t>(std::stoi(target.substr(target.rfind(':') + 1)));
  GError* error = nullptr;
  GTlsDatabase* trusted = g_tls_file_database_new(argv[5], &error);
  if (!trusted) {
    std::fprintf(stderr, "%s\n", error->message);
    return 2;
  }
  correction::DiroSpeechModelCache::Setup setup;
  setup.root = argv[1];
  setup.makeHttpClient = [trusted, host, port] {
    auto client = std::make_shared<platform::HttpClient>();
    client->setTlsDatabase(trusted);
    client->rerouteHost(host, 443, "127.0.0.1", port);
    client->setRefuseUnroutedHosts(true);
    return client;
  };
  int status = 0;
  try {
    const auto directory = platform::runUntilComplete(correction::DiroSpeechModelCache::ensure(setup, argv[2], argv[3]),
                                                      std::chrono::seconds(60));
    std::printf("ready %s\n", directory.c_str());
  } catch (const std::exception& failure) {
    std::printf("failed %s\n", failure.what());
    status = 1;
  }
  g_object_unref(trusted);
  return status;
}
