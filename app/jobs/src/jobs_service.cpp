/*
 * Checks job search input, sends the request through a supplied function and turns the reply into
 * DiroJob values. search validates the ZIP code and the filters before anything is sent, and after
 * the wait it asks whether the account is still current before it looks at the reply. Each listing
 * then goes through DiroJob::fromMap, and one bad listing fails the whole page. Links are accepted
 * or refused by diroJobsApplicationUri, which also gives them their normalised form.
 */
#include <diro/jobs/jobs_service.h>

#include "jobs_text.h"

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <array>
#include <memory>

namespace diro::jobs {
namespace {

using platform::Json;
using platform::OrderedJson;

constexpr std::size_t kAddressLimit = 4096;
constexpr std::size_t kCursorLimit = 4096;
constexpr std::size_t kKeywordLimit = 100;
constexpr std::size_t kPageSize = 10;

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriFree>;

UriPtr parse(const std::string& text, GUriFlags flags) { return UriPtr(g_uri_parse(text.c_str(), flags, nullptr)); }

// Ties a JSON key to the DiroJob member it fills and to its length limit, so that one readField
// serves the text fields of both tables below.
struct ListingField {
  const char* key;
  std::string DiroJob::*member;
  std::size_t limit;
};

// Read in this order; the first three must be present before the rest are looked at.
constexpr std::array<ListingField, 3> kRequired = {{
    {"id", &DiroJob::id, 2048},
    {"title", &DiroJob::title, 400},
    {"employer", &DiroJob::employer, 400},
}};
constexpr std::array<ListingField, 6> kOptional = {{
    {"location", &DiroJob::location, 400},
    {"description", &DiroJob::description, 36000},
    {"publisher", &DiroJob::publisher, 400},
    {"salary", &DiroJob::salary, 400},
    {"posted", &DiroJob::posted, 160},
    {"employmentType", &DiroJob::employmentType, 100},
}};

void readField(const Json& map, const ListingField& field, DiroJob& job) {
  auto text = detail::limitedText(map, field.key, field.limit);
  if (!text) throw FormatError("Invalid job information.");
  // Member access binds tighter than .*, so this reads as job.*(field.member) and assigns to the
  // member that the table row names.
  job.*field.member = std::move(*text);
}

bool isFiveAsciiDigits(const std::string& text) {
  // Only the ASCII digits count, whatever the locale: 02139 passes, 2139 and 02139-1234 do not.
  if (text.size() != 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool validKeywords(const std::string& keywords) {
  auto count = detail::codePoints(keywords);
  if (!count || *count > kKeywordLimit) return false;
  // The type has to be unsigned: the bytes of a multi-byte character are 0x80 and above, and as
  // negative values they would fall under the first test. Tab and newline are refused.
  for (unsigned char c : keywords) {
    if (c <= 0x1F || c == 0x7F) return false;
  }
  return true;
}

bool validFilters(const std::string& keywords, int radiusMiles, const std::string& employmentType,
                  const std::string& cursor) {
  const bool radius = radiusMiles == 5 || radiusMiles == 10 || radiusMiles == 25 || radiusMiles == 50;
  const bool type = employmentType.empty() || employmentType == "FULLTIME" || employmentType == "PARTTIME" ||
                    employmentType == "CONTRACTOR" || employmentType == "INTERN";
  auto cursorLength = detail::utf16Length(cursor);
  // The keywords are judged as they came in, before search trims them, so outer spaces count
  // towards the 100 code points.
  return validKeywords(keywords) && radius && type && cursorLength && *cursorLength <= kCursorLimit;
}

}  // namespace

std::optional<std::string> diroJobsApplicationUri(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  auto length = detail::utf16Length(text);
  if (!length || *length > kAddressLimit) return std::nullopt;
  // Without normalising, the port reads as -1 when the address names none, so the test below can
  // accept just that or an explicit 443.
  UriPtr uri = parse(text, G_URI_FLAGS_NONE);
  if (!uri) return std::nullopt;
  const char* scheme = g_uri_get_scheme(uri.get());
  if (!scheme || g_ascii_strcasecmp(scheme, "https") != 0) return std::nullopt;
  const char* userInfo = g_uri_get_userinfo(uri.get());
  if (userInfo && *userInfo) return std::nullopt;
  const int port = g_uri_get_port(uri.get());
  if (port != -1 && port != 443) return std::nullopt;
  const char* host = g_uri_get_host(uri.get());
  // A host without a dot, such as localhost, is refused.
  if (!host || std::string_view(host).find('.') == std::string_view::npos) return std::nullopt;
  // The normalised form: the host in lower case, without the default port and without an
  // empty user information ("https://@host/" names the same place as "https://host/").
  UriPtr parsed = parse(text, G_URI_FLAGS_SCHEME_NORMALIZE);
  if (!parsed) return std::nullopt;
  gchar* lowerHost = g_ascii_strdown(g_uri_get_host(parsed.get()), -1);
  // The address is rebuilt from its parts to take in the lower-case host. The parsed flags are
  // carried over so that the default port is left out of the text: host Jobs.Example.com with port
  // 443 comes back as jobs.example.com with no port.
  UriPtr normalised(g_uri_build(g_uri_get_flags(parsed.get()), g_uri_get_scheme(parsed.get()), nullptr, lowerHost,
                                g_uri_get_port(parsed.get()), g_uri_get_path(parsed.get()),
                                g_uri_get_query(parsed.get()), g_uri_get_fragment(parsed.get())));
  g_free(lowerHost);
  gchar* form = g_uri_to_string(normalised.get());
  std::string result = form ? form : "";
  g_free(form);
  return result;
}

DiroJob DiroJob::fromMap(const Json& map) {
  // The address is worked out first but judged only after the required fields, so a title that
  // readField refuses is reported as invalid information even when the address is bad too.
  std::optional<std::string> applyUrl = map.contains("applyUrl") ? diroJobsApplicationUri(map["applyUrl"]) : std::nullopt;
  DiroJob job;
  for (const ListingField& field : kRequired) readField(map, field, job);
  if (!applyUrl || job.id.empty() || job.title.empty() || job.employer.empty()) {
    throw FormatError("Invalid job listing.");
  }
  job.applyUrl = std::move(*applyUrl);
  for (const ListingField& field : kOptional) readField(map, field, job);
  auto remote = map.find("remote");
  // Anything but a real true, such as a missing member or the text "true", counts as not remote.
  job.remote = remote != map.end() && remote->is_boolean() && remote->get<bool>();
  // Unlike applyUrl, a refused website only leaves the member empty and the listing still stands.
  if (map.contains("employerWebsite")) job.employerWebsite = diroJobsApplicationUri(map["employerWebsite"]).value_or("");
  return job;
}

// The names are those that fromMap reads. A member added to one has to be added to the other, or
// it is lost when a listing is read back.
OrderedJson DiroJob::toMap() const {
  return OrderedJson{{"id", id},
                     {"title", title},
                     {"employer", employer},
                     {"applyUrl", applyUrl},
                     {"location", location},
                     {"description", description},
                     {"publisher", publisher},
                     {"salary", salary},
                     {"posted", posted},
                     {"employmentType", employmentType},
                     {"remote", remote},
                     {"employerWebsite", employerWebsite}};
}

DiroJobsService::DiroJobsService(std::string uid, CallFunction callFunction, IsCurrent isCurrent)
    : uid_(std::move(uid)), callFunction_(std::move(callFunction)), isCurrent_(std::move(isCurrent)) {}

platform::Task<Json> DiroJobsService::callFunction(std::string name, Json data) const {
  if (!callFunction_) throw StateError("Sign in to search jobs.");
  return callFunction_(std::move(name), std::move(data));
}

platform::Task<DiroJobsResult> DiroJobsService::search(std::string zip, std::string keywords, bool remoteOnly,
                                                       int radiusMiles, std::string employmentType,
                                                       std::string cursor) const {
  if (!isCurrent()) throw StateError("Sign in to search jobs.");
  const std::string trimmedZip = platform::diroTrimmedText(zip);
  if (!isFiveAsciiDigits(trimmedZip)) throw FormatError("Enter a five-digit US ZIP code.");
  if (!validFilters(keywords, radiusMiles, employmentType, cursor)) throw FormatError("Choose valid search filters.");

  Json request = {{"zip", trimmedZip},
                  {"keywords", platform::diroTrimmedText(keywords)},
                  {"radiusMiles", radiusMiles},
                  {"employmentType", employmentType},
                  {"remoteOnly", remoteOnly},
                  {"cursor", cursor}};
  // The account is read again after the wait: a reply for another account is dropped unread.
  IsCurrent probe = isCurrent_;
  // The check after the wait uses the copied probe and not the member, so it does not depend on
  // the service still being there.
  Json reply = co_await callFunction("searchDiroJobs", std::move(request));
  if (!probe || !probe()) throw StateError("Account changed. Open Jobs again.");

  auto jobs = reply.is_object() ? reply.find("jobs") : reply.end();
  auto nextCursor = reply.is_object() ? reply.find("cursor") : reply.end();
  // Ten listings pass and eleven do not. A cursor whose length cannot be told is counted as 4,097
  // units, one over the limit, and so is refused as well.
  if (!reply.is_object() || jobs == reply.end() || !jobs->is_array() || jobs->size() > kPageSize ||
      nextCursor == reply.end() || !nextCursor->is_string() ||
      detail::utf16Length(nextCursor->get_ref<const std::string&>()).value_or(kCursorLimit + 1) > kCursorLimit) {
    throw FormatError("Job search returned an unreadable response.");
  }
  DiroJobsResult result;
  for (const Json& listing : *jobs) {
    if (!listing.is_object()) throw FormatError("Invalid job listing.");
    result.jobs.push_back(DiroJob::fromMap(listing));
  }
  result.cursor = nextCursor->get<std::string>();
  co_return result;
}

}  // namespace diro::jobs
