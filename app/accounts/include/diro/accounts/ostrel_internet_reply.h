#pragma once

// The assistant backend's answer to a website question ("ostrel.internet.v2") and its parts,
// each checked member by member: exact member sets, lengths and counts. ostrelWebsiteUrl is
// also the one check for a website link that the application opens or accepts.
//
//   OstrelInternetReply reply = OstrelInternetReply::fromJson(decoded);
//   OstrelWebsiteUri link = ostrelWebsiteUrl(value);   // FormatError "Invalid website link."

#include <diro/platform/json.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::accounts {

inline constexpr const char* kOstrelInternetProtocol = "ostrel.internet.v2";

// A website link that passed the check.
struct OstrelWebsiteUri {
  std::string url;   // as given
  std::string host;  // lower-case
};

// A text of at most 4,096 characters without white space or backslash that is an https URI
// with a host that contains a dot, does not end in ".local", is not a loopback, private,
// link-local or unspecified IP address, has no user information and port 443; anything else
// (also a value that is not a text) fails with FormatError "Invalid website link.".
OstrelWebsiteUri ostrelWebsiteUrl(const platform::OrderedJson& value);
OstrelWebsiteUri ostrelWebsiteUrl(const std::string& value);

// A text of 22 to 64 letters, digits, "_" and "-". FormatError "Invalid image identifier." for
// a text of at most 64 characters that does not match; "Invalid website response." for any
// other value.
std::string ostrelImageId(const platform::OrderedJson& value);

struct OstrelWebsiteCard {
  std::string title;
  OstrelWebsiteUri url;
  std::string domain;
  std::string summary;
  std::string why;
  std::optional<std::string> thumbnailId;

  // Exactly "title", "url", "domain", "summary", "why" and "thumbnailId", checked in that
  // order; a domain other than the link's host is "Website domain mismatch.".
  static OstrelWebsiteCard fromJson(const platform::OrderedJson& value);
};

struct OstrelCitation {
  std::string title;
  OstrelWebsiteUri url;

  static OstrelCitation fromJson(const platform::OrderedJson& value);
};

struct OstrelThumbnail {
  std::string id;
  std::string alt;

  static OstrelThumbnail fromJson(const platform::OrderedJson& value);
};

struct OstrelSiteContext {
  std::string id;
  OstrelWebsiteUri url;

  static OstrelSiteContext fromJson(const platform::OrderedJson& value);
};

struct OstrelInternetReply {
  std::string requestId;
  std::string answer;
  std::vector<OstrelWebsiteCard> results;
  std::vector<OstrelCitation> citations;
  std::vector<std::string> suggestions;
  std::vector<OstrelThumbnail> images;
  std::optional<OstrelSiteContext> siteSession;

  // Exactly the eleven reply members; the first broken rule ends the check: a structural
  // failure is FormatError "Invalid website response.", a blank answer "Empty website
  // answer.", and the parts' own texts ("Invalid website link.", "Invalid image
  // identifier.", "Website domain mismatch.").
  static OstrelInternetReply fromJson(const platform::OrderedJson& value);
};

// A website question the backend refused: one sentence for the user, with the HTTP status and
// the error code the backend gave (if any).
class OstrelInternetFailure : public std::runtime_error {
 public:
  OstrelInternetFailure(int status, std::optional<std::string> code);
  int status() const { return status_; }
  const std::optional<std::string>& code() const { return code_; }

  // The sentence for a refusal with `status` and `code`.
  static std::string messageFor(int status, const std::optional<std::string>& code);

 private:
  int status_;
  std::optional<std::string> code_;
};

}  // namespace diro::accounts
