/*
 * Loads the shared market list, or one asset's history, and turns the reply into checked entries.
 * Both load and loadAsset go through fetch, which makes the request and enforces the deadline,
 * then pass the reply to a worker that decodes the charset, parses the JSON and validates it. For
 * the list, fromMap hands each ranking to readList, where one bad entry rejects the whole feed.
 * Failures surface as exceptions from the awaited task.
 */
#include <diro/finance/zu_vaderezuz_feed.h>
#include <diro/platform/worker.h>
#include <diro/platform/text_helpers.h>

#include <diro/accounts/firebase_project_config.h>
#include <diro/finance/zu_vaderezuz_format.h>
#include <diro/finance/zu_vaderezuz_links.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/errors.h>

#include "json_member.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace diro::finance {

namespace {

using detail::memberOr;
using Format = ZuVaderezuzFormat;
using platform::HttpError;
using platform::HttpFailure;
using platform::HttpRequest;
using platform::HttpResponse;

constexpr const char* kFeedPath = "/zuVaderezuzFeed";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// The media type and charset parameter of a Content-Type field, both lower-case.
std::pair<std::string, std::string> contentTypeOf(const HttpResponse& reply) {
  std::string field = reply.headers.get("Content-Type").value_or("");
  std::string mediaType = lower(trim(field.substr(0, field.find(';'))));
  std::string charset;
  std::size_t at = field.find(';');
  // Walks the parameters after the media type: text/plain; Charset="UTF-8" gives text/plain and
  // utf-8. If charset is repeated, the last one wins.
  while (at != std::string::npos) {
    std::size_t next = field.find(';', at + 1);
    std::string parameter = trim(field.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    std::size_t equals = parameter.find('=');
    if (equals != std::string::npos && lower(trim(parameter.substr(0, equals))) == "charset") {
      charset = lower(trim(parameter.substr(equals + 1)));
      if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
        charset = charset.substr(1, charset.size() - 2);
      }
    }
    at = next;
  }
  return {mediaType, charset};
}

std::string latin1ToUtf8(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (unsigned char byte : bytes) {
    if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
    } else {
      // Latin-1 bytes equal their code points, so the upper half takes two UTF-8 bytes: 0xE9
      // becomes 0xC3 0xA9.
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

// The body as text in the charset the reply declares: JSON without a charset is UTF-8, any
// other reply without a charset this reader knows is Latin-1.
std::string bodyText(const HttpResponse& reply) {
  auto [mediaType, charset] = contentTypeOf(reply);
  if (charset.empty() && mediaType == "application/json") charset = "utf-8";
  if (charset == "utf-8" || charset == "utf8") {
    if (!g_utf8_validate(reply.body.data(), static_cast<gssize>(reply.body.size()), nullptr)) {
      throw FormatError("The reply is not valid UTF-8.");
    }
    return reply.body;
  }
  if (charset == "us-ascii" || charset == "ascii") {
    for (unsigned char byte : reply.body) {
      if (byte >= 0x80) throw FormatError("The reply is not valid ASCII.");
    }
    return reply.body;
  }
  return latin1ToUtf8(reply.body);
}

// One GET of the feed path on a client of its own, bounded on the clock as a whole.
platform::Task<HttpResponse> fetch(const ZuVaderezuzFeedDependencies& dependencies,
                                   std::string query, std::string unavailable) {
  // The dependencies are held by reference across co_await, so the caller has to keep them alive
  // until the task is done; load and loadAsset do so in their own frames.
  std::string origin = dependencies.origin.empty()
                           ? accounts::FirebaseProjectConfig::build().functionsOrigin
                           : dependencies.origin;
  std::shared_ptr<platform::HttpClient> client = dependencies.makeHttpClient
                                                     ? dependencies.makeHttpClient()
                                                     : std::make_shared<platform::HttpClient>();
  platform::Clock& clock = dependencies.clock ? *dependencies.clock : platform::systemClock();

  HttpRequest request = HttpRequest::get(origin + kFeedPath + query);
  request.maxBodyBytes = ZuVaderezuzFeed::kBodyLimit;
  request.timeout = dependencies.timeout;
  auto deadline = std::make_shared<platform::CancellationSource>();
  // Tells this deadline from any other cancellation. The flag and the source are shared, so the
  // timer callback owns what it touches and does not depend on this frame.
  auto timedOut = std::make_shared<bool>(false);
  request.cancel = deadline->token();
  // The flag is set before cancel(), so it is already true if the waiting send resumes at once.
  platform::TimerHandle timer = clock.startTimer(dependencies.timeout, [deadline, timedOut] {
    *timedOut = true;
    deadline->cancel();
  });

  HttpResponse reply;
  try {
    auto sent = client->send(std::move(request));
    reply = co_await std::move(sent);
  } catch (const platform::OperationCancelled&) {
    // A cancellation the timer did not cause passes through unchanged; one it did cause becomes a
    // timedOut HttpError.
    if (!*timedOut) throw;
    throw HttpError(HttpFailure::timedOut, "The finance feed did not answer in time.");
  } catch (const HttpError& error) {
    // An oversized body is reported like a status other than 200, with the caller's text; other
    // HTTP failures keep their own kind.
    if (error.failure() == HttpFailure::tooLarge) throw FormatError(unavailable);
    throw;
  }
  timer.cancel();
  if (reply.status != 200) throw FormatError(unavailable);
  co_return reply;
}

bool whole(double value) { return std::floor(value) == value; }

enum class ListKind { projected, historical, stale };

std::vector<ZuVaderezuzListedEntry> readList(const OrderedJson& value, ListKind kind) {
  std::vector<ZuVaderezuzListedEntry> entries;
  // A null list counts as empty, while any other value that is not an array is an error.
  if (value.is_null()) return entries;
  if (!value.is_array() || value.size() > ZuVaderezuzFeed::kListLimit) {
    throw FormatError("Invalid research list.");
  }
  entries.reserve(value.size());
  for (const OrderedJson& element : value) {
    if (!element.is_object() || !memberOr(element, "asset").is_object()) {
      throw FormatError("Invalid research asset.");
    }
    ZuVaderezuzAsset asset = ZuVaderezuzAsset::fromMap(memberOr(element, "asset"));
    std::string status = Format::text(memberOr(element, "status"));

    const OrderedJson& study = memberOr(asset.data(), "study");
    auto hits = Format::number(memberOr(study, "historicalHits"));
    auto observed = Format::number(memberOr(study, "historicalObserved"));
    // Both counts must be whole and not negative, and hits cannot exceed observed: 3 of 5 passes,
    // 6 of 5 or 2.5 of 5 does not. 0 of 0 passes here and is refused for the historical list
    // further down.
    if (!study.is_object() || !hits || !observed || !whole(*hits) || !whole(*observed) ||
        *hits < 0 || *observed < 0 || *hits > *observed) {
      throw FormatError("Historical evidence unavailable.");
    }
    // The stale list skips this check, so its entries need not be active or eligible.
    if (kind != ListKind::stale &&
        (status != "active" || memberOr(asset.data(), "eligible") != true)) {
      throw FormatError("Asset is not a current research candidate.");
    }
    if (kind == ListKind::projected) {
      auto gain = Format::number(memberOr(study, "projectedGainPct"));
      if (!gain || *gain <= 0) throw FormatError("Projected annual basis unavailable.");
    }
    if (kind == ListKind::historical && *observed < 1) {
      throw FormatError("Historical targets unavailable.");
    }
    // study refers into the asset's data, so the asset may be moved only after the last check. The
    // key of the list element replaces any key inside the asset.
    entries.push_back({std::move(asset).withKey(Format::text(memberOr(element, "key"))),
                       std::move(status)});
  }
  return entries;
}

}  // namespace

platform::Task<ZuVaderezuzFeed> ZuVaderezuzFeed::load(ZuVaderezuzFeedDependencies dependencies) {
  auto fetched = fetch(dependencies, "", "Shared list unavailable.");
  HttpResponse reply = co_await std::move(fetched);
  // A reply of up to 3 MB is read and checked off the main loop.
  platform::Task<ZuVaderezuzFeed> decoding = platform::runOnWorker([reply = std::move(reply)] {
    OrderedJson decoded = platform::parseOrderedJson(bodyText(reply), "The market list");
    if (!decoded.is_object()) throw FormatError("Invalid market list.");
    return fromMap(decoded);
  });
  co_return co_await std::move(decoding);
}

// Applies lighter checks than the list: identity and a known status, but not the study counts of
// readList. The asset keeps its own key, as withKey is not called here.
platform::Task<ZuVaderezuzListedEntry> ZuVaderezuzFeed::loadAsset(
    std::string key, ZuVaderezuzFeedDependencies dependencies) {
  auto fetched = fetch(dependencies, "?asset=" + platform::diroUriStrictComponent(key), "Asset history unavailable.");
  HttpResponse reply = co_await std::move(fetched);
  platform::Task<ZuVaderezuzListedEntry> decoding = platform::runOnWorker([reply = std::move(reply)] {
    OrderedJson decoded = platform::parseOrderedJson(bodyText(reply), "The asset history");
    const OrderedJson& status = memberOr(decoded, "status");
    if (!decoded.is_object() || !memberOr(decoded, "asset").is_object() ||
        (status != "active" && status != "stale")) {
      throw FormatError("Invalid asset history.");
    }
    return ZuVaderezuzListedEntry{ZuVaderezuzAsset::fromMap(decoded["asset"]), status.get<std::string>()};
  });
  co_return co_await std::move(decoding);
}

ZuVaderezuzFeed ZuVaderezuzFeed::fromMap(const OrderedJson& map) {
  const OrderedJson& rankings = memberOr(map, "rankings");
  if (rankings.is_object()) {
    ZuVaderezuzFeed feed(map);
    feed.projected_ = readList(memberOr(rankings, "projected"), ListKind::projected);
    feed.historical_ = readList(memberOr(rankings, "historical"), ListKind::historical);
    feed.stale_ = readList(memberOr(map, "stale"), ListKind::stale);
    return feed;
  }
  // Without a rankings object, an empty picks array is accepted as a feed with nothing in it; a
  // picks array with entries is refused, because entries are read from rankings alone.
  const OrderedJson& picks = memberOr(map, "picks");
  if (picks.is_array() && picks.empty()) return ZuVaderezuzFeed(map);
  throw FormatError("Fibonacci rankings unavailable.");
}

// Joins the projected and historical lists by asset id, leaving stale out. A repeated id keeps its
// first position and takes the later entry: projected A, B and historical B, C give A, historical
// B, C.
std::vector<ZuVaderezuzListedEntry> ZuVaderezuzFeed::picks() const {
  std::vector<ZuVaderezuzListedEntry> joined;
  std::map<std::string, std::size_t> positionById;
  auto add = [&](const ZuVaderezuzListedEntry& entry) {
    std::string id = memberOr(entry.asset.data(), "id").get<std::string>();
    // joined.size() is the index the entry gets if its id is new; emplace leaves an existing
    // position alone.
    auto [found, inserted] = positionById.emplace(id, joined.size());
    if (inserted) {
      joined.push_back(entry);
    } else {
      joined[found->second] = entry;
    }
  };
  for (const auto& entry : projected_) add(entry);
  for (const auto& entry : historical_) add(entry);
  return joined;
}

}  // namespace diro::finance
