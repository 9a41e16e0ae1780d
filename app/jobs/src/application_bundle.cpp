/*
 * Converts a saved application, a profile plus an optional PDF resume, between its JSON map and
 * its object form, refusing a malformed map with a FormatError.
 */
#include <diro/jobs/application_bundle.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <string_view>

namespace diro::jobs {

// The lower size bound comes first because std::equal reads five bytes without checking that they
// exist.
bool diroAcceptableResumePdf(platform::ByteView bytes) {
  constexpr std::string_view kMagic = "%PDF-";
  return bytes.size() >= kMagic.size() && bytes.size() <= kDiroResumePdfLimit &&
         std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

DiroApplicationBundle DiroApplicationBundle::fromMap(const platform::Json& map) {
  // Size 2 plus both names means exactly these keys; "resumePdf" must be present even when it is
  // null for no resume.
  if (!map.is_object() || map.size() != 2 || !map.contains("resumePdf") || !map.contains("profile") ||
      !map["profile"].is_object()) {
    throw FormatError("Unreadable saved application.");
  }
  std::optional<platform::Bytes> resume;
  const platform::Json& encoded = map["resumePdf"];
  if (!encoded.is_null()) {
    // The encoded length is checked first, so an oversized text is refused before memory is spent
    // on decoding it.
    if (!encoded.is_string() || encoded.get_ref<const std::string&>().size() > kDiroResumeBase64Limit) {
      throw FormatError("Invalid resume.");
    }
    platform::Bytes bytes = platform::base64Decode(encoded.get_ref<const std::string&>());
    if (!diroAcceptableResumePdf(bytes)) throw FormatError("Invalid resume.");
    resume = std::move(bytes);
  }
  return DiroApplicationBundle(DiroApplicationProfile::fromMap(map["profile"]), std::move(resume));
}

platform::OrderedJson DiroApplicationBundle::toMap() const {
  return platform::OrderedJson{{"profile", profile_.toMap()},
                               {"resumePdf", resumePdf_ ? platform::OrderedJson(platform::base64Encode(*resumePdf_))
                                                        : platform::OrderedJson(nullptr)}};
}

}  // namespace diro::jobs
