/*
 * Reads a paged list of JSON documents over HTTP and hands each document to a callback.
 * readDocumentPages fetches one page at a time, has pageObject check its shape, and follows the
 * page's token until none comes. Documents are delivered as their page arrives, so a failure on
 * the third page leaves those of the first two already taken.
 */
#include <diro/platform/document_pages.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <set>
#include <utility>

namespace diro::platform {
namespace {

// One page's JSON object, checked member by member.
Json pageObject(const std::string& body, const DocumentPagesRequest& request) {
  const std::string page = "The " + request.subject + " page";
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) {
    throw FormatError(page + " is not UTF-8 text.");
  }
  Json object = parseJsonObject(body, page);
  // A null list passes only when the request allows it; the caller's is_array test then skips it
  // like a missing one.
  if (object.contains("documents") && !object["documents"].is_array() &&
      !(request.nullDocumentsAreNone && object["documents"].is_null())) {
    throw FormatError(page + "'s documents are not a list.");
  }
  if (object.contains("nextPageToken") && !object["nextPageToken"].is_string()) {
    throw FormatError(page + "'s next page token is not text.");
  }
  return object;
}

}  // namespace

Task<void> readDocumentPages(DocumentPagesRequest request, std::function<void(Json document)> take) {
  std::set<std::string> seenTokens;
  std::string pageToken;
  for (;;) {
    std::string url = request.root + "/" + request.collection + "?pageSize=100";
    if (!pageToken.empty()) url += "&pageToken=" + diroUriComponent(pageToken);
    HttpRequest asked = HttpRequest::get(std::move(url));
    asked.headers.set("authorization", "Bearer " + request.idToken);
    asked.timeout = request.timeout;
    HttpBodyStream reply = co_await request.client->open(std::move(asked));
    if (reply.status() != 200) throw HttpError(HttpFailure::protocol, request.unavailable(reply.status()));
    std::string body = co_await reply.readAll();
    Json page = pageObject(body, request);
    if (page.contains("documents") && page["documents"].is_array()) {
      for (Json& document : page["documents"]) take(std::move(document));
    }
    if (!page.contains("nextPageToken")) co_return;
    std::string next = page["nextPageToken"].get<std::string>();
    // A token seen before would keep the loop going round: after "a", "b", "a" the third page
    // throws, once its documents were taken.
    if (!seenTokens.insert(next).second) throw FormatError(request.repeatedPage);
    // An empty token ends the list just as a missing one does.
    if (next.empty()) co_return;
    pageToken = std::move(next);
  }
}

}  // namespace diro::platform
