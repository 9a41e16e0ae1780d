/*
 * Searches videos through a callable function and turns what goes wrong into a failure with a kind
 * and a sentence for the user. `search` trims and checks the query, calls `invoke_`, maps the
 * known exceptions and hands the reply to `videosOf`, which keeps the usable entries. HTTP errors
 * other than a timeout or a connection failure pass through unchanged.
 */
#include <diro/media/youtube_search.h>

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

namespace diro::media {
namespace {

using Kind = DiroYoutubeSearchFailureKind;

constexpr const char* kInvalidQuery = "Enter a YouTube search from 1 to 100 characters.";
constexpr const char* kInvalidReply = "YouTube search returned an invalid response.";
constexpr long kMaxTextCodePoints = 200;

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::auth: return "auth";
    case Kind::invalid: return "invalid";
    case Kind::offline: return "offline";
    case Kind::quota: return "quota";
    case Kind::service: return "service";
  }
  // Reached just for a value outside the enumerators.
  return "";
}

// 1 to 100 code points of valid UTF-8, none of them a control character.
bool acceptableQuery(const std::string& query) {
  // Validity comes first, because `g_utf8_strlen` counts on valid UTF-8.
  if (query.empty() || !g_utf8_validate(query.data(), static_cast<gssize>(query.size()), nullptr)) return false;
  // Counts code points and not bytes: 100 letters `é` take 200 bytes and still pass.
  if (g_utf8_strlen(query.data(), static_cast<gssize>(query.size())) > 100) return false;
  for (unsigned char c : query) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

DiroYoutubeSearchFailure mapped(const accounts::FirebaseCallableRestException& error) {
  const std::string& status = error.status();
  if (status == "unauthenticated") return {Kind::auth, "Sign in to search YouTube."};
  if (status == "resource-exhausted") return {Kind::quota, "YouTube search is temporarily at its limit."};
  if (status == "unavailable") return {Kind::offline, "YouTube search is temporarily unavailable."};
  // Statuses without a sentence of their own end up here as a general service failure.
  return {Kind::service, "YouTube search could not be completed."};
}

// A title or channel as it is shown: a text of at most 200 code points as given, trimmed and
// not blank.
std::optional<std::string> shownText(const platform::Json& entry, const char* key) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_string()) return std::nullopt;
  const std::string& given = found->get_ref<const std::string&>();
  // The length is measured before trimming, so 199 letters between two spaces count as 201 and are
  // refused.
  if (!g_utf8_validate(given.data(), static_cast<gssize>(given.size()), nullptr) ||
      g_utf8_strlen(given.data(), static_cast<gssize>(given.size())) > kMaxTextCodePoints) {
    return std::nullopt;
  }
  std::string text = platform::diroTrimmedText(given);
  if (text.empty()) return std::nullopt;
  return text;
}

std::vector<DiroYoutubeVideo> videosOf(const platform::Json& reply) {
  // The key is checked before it is read, because indexing a const JSON object by a missing key is
  // not allowed.
  if (!reply.is_object() || !reply.contains("videos") || !reply["videos"].is_array()) {
    throw DiroYoutubeSearchFailure(Kind::service, kInvalidReply);
  }
  const platform::Json& entries = reply["videos"];
  std::vector<DiroYoutubeVideo> videos;
  for (const platform::Json& entry : entries) {
    // Counts the kept videos, so skipped entries do not use up places.
    if (videos.size() == DiroYoutubeSearch::kMaxResults) break;
    if (!entry.is_object()) continue;
    auto id = entry.find("id");
    std::optional<std::string> title = shownText(entry, "title");
    std::optional<std::string> channel = shownText(entry, "channel");
    // The test for a missing id stands first, as the later ones dereference it.
    if (id == entry.end() || !id->is_string() || !diroIsYoutubeVideoId(id->get_ref<const std::string&>()) || !title ||
        !channel) {
      continue;
    }
    videos.push_back({id->get<std::string>(), *title, *channel});
  }
  // An empty list is a valid result without hits, but a list with entries and none usable counts
  // as a broken reply.
  if (videos.empty() && !entries.empty()) throw DiroYoutubeSearchFailure(Kind::service, kInvalidReply);
  return videos;
}

}  // namespace

std::string DiroYoutubeSearchFailure::toString() const {
  return std::string("DiroYoutubeSearchFailure(DiroYoutubeSearchFailureKind.") + kindName(kind_) + "): " + what();
}

platform::Task<std::vector<DiroYoutubeVideo>> DiroYoutubeSearch::search(std::string query) const {
  // Trimming first means the limit of 100 applies to the text that is sent, and a query of spaces
  // fails as empty.
  const std::string trimmed = platform::diroTrimmedText(query);
  if (!acceptableQuery(trimmed)) throw DiroYoutubeSearchFailure(Kind::invalid, kInvalidQuery);
  platform::Json data = {{"query", trimmed}};
  platform::Json reply;
  try {
    platform::Task<platform::Json> call = invoke_("searchDiroYoutube", std::move(data));
    reply = co_await std::move(call);
  } catch (const accounts::FirebaseCallableRestException& error) {
    throw mapped(error);
  } catch (const platform::TimeoutError&) {
    throw DiroYoutubeSearchFailure(Kind::offline, "YouTube search timed out.");
  } catch (const platform::HttpError& error) {
    if (error.failure() == platform::HttpFailure::timedOut) {
      throw DiroYoutubeSearchFailure(Kind::offline, "YouTube search timed out.");
    }
    if (error.failure() == platform::HttpFailure::connection) {
      throw DiroYoutubeSearchFailure(Kind::offline, "YouTube search is unavailable while offline.");
    }
    throw;
  }
  // Runs outside the `try`, so its own failure reaches the caller without being mapped.
  co_return videosOf(reply);
}

}  // namespace diro::media
