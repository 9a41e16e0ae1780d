/*
 * Stories built here go into an edition, whose text can then be served by a route, stored as a
 * preference or returned as the packaged edition. The dependencies tie a store to the caller's
 * server, preferences and clock, so a test controls what the store fetches, what it finds saved
 * and what time it is.
 */
#pragma once

// Editions for the news tests: stories published at a chosen time, the endpoint's JSON, and a
// store's dependencies that reach a loopback server only.

#include <diro/maps/news_store.h>
#include <diro/platform/iso_time.h>
#include <diro/testing/loopback_https_server.h>

#include <optional>
#include <string>

namespace diro::maps::test {

// The story passes the parser's checks as it stands, so a test varies only the id, the time and
// the author.
inline platform::Json newsStory(const std::string& id, platform::UtcTime published,
                                std::optional<std::string> author = std::nullopt) {
  platform::Json item = {{"contentMode", "summary"},
                         {"paragraphs", platform::Json::array({"Neighbours planted two hundred trees along the river.",
                                                               "The children named every one of them."})},
                         {"id", id},
                         {"headline", "Town plants a forest " + id},
                         {"publisher", "Daily Light"},
                         {"sourceUrl", "https://daily.example/" + id},
                         {"collectedAt", platform::formatIsoUtc(published)},
                         {"publishedAt", platform::formatIsoUtc(published)}};
  // Left out when there is none, because the parser refuses an author that is present but null.
  if (author) item["author"] = *author;
  return item;
}

inline std::string newsEdition(const std::string& id, platform::UtcTime generated, platform::Json stories) {
  return platform::Json{{"version", 1},
                        {"editionId", id},
                        {"generatedAt", platform::formatIsoUtc(generated)},
                        {"articles", std::move(stories)}}
      .dump();
}

// The loopback server has to be constructed with this same name for the endpoint URL below to lead
// to it.
inline constexpr const char* kNewsHost = "assistant.example.test";

// `firstRun` none: the packaged edition cannot be read.
inline DiroNewsStoreDependencies loopbackNewsDependencies(const diro::testing::LoopbackHttpsServer& server,
                                                          platform::PreferenceStore& preferences,
                                                          platform::Clock& clock,
                                                          std::optional<std::string> firstRun = std::nullopt) {
  // The saved-edition reader is left unset, so a store built from this reads the preference file.
  DiroNewsStoreDependencies dependencies;
  dependencies.endpoint = server.url(kNewsHost, "/news/edition");
  // The options are dropped, so a test that wants to see the connect timeout has to replace this
  // factory.
  dependencies.httpClientFactory = [factory = server.httpClientFactory()](const platform::HttpClientOptions&) {
    return factory();
  };
  // Plain pointers: the preferences and the clock must outlive the store that receives them.
  dependencies.preferences = &preferences;
  dependencies.clock = &clock;
  // The co_return makes this a coroutine, so the exception travels through the task and appears
  // where the store awaits it. The text is captured by value and doesn't depend on the caller's
  // argument.
  dependencies.readFirstRunEdition = [firstRun]() -> platform::Task<std::string> {
    if (!firstRun) throw StateError("The packaged edition cannot be read.");
    co_return *firstRun;
  };
  return dependencies;
}

}  // namespace diro::maps::test
