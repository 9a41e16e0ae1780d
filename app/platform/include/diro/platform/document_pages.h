#pragma once

// Every document of one collection of the document database's REST listing, read page by page
// (100 a page, each next page asked for by the token the last one gave).

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::platform {

struct DocumentPagesRequest {
  std::shared_ptr<HttpClient> client;
  // The documents root, without a query; the collection's path below it.
  std::string root;
  std::string collection;
  std::string idToken;
  Milliseconds timeout{30000};
  // What the pages are called in the sentences of a malformed one: "The <subject> page is not
  // UTF-8 text.", "The <subject> page's documents are not a list.", ...
  std::string subject;
  // The HttpError sentence of a reply other than 200, given its status.
  std::function<std::string(int status)> unavailable;
  // The FormatError sentence of a page token seen before (the listing would never end).
  std::string repeatedPage;
  // Whether "documents": null counts as a page without documents (else it is not a list).
  bool nullDocumentsAreNone = false;
};

// Hands every document to `take`, in order, each page's as it arrives; FormatError for a
// malformed page, HttpError for a refused one.
Task<void> readDocumentPages(DocumentPagesRequest request, std::function<void(Json document)> take);

}  // namespace diro::platform
