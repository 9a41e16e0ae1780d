#pragma once

// DiroApplicationBundle: what one save of the application store keeps, the profile and the
// resume PDF attached to applications. Its map form is the plaintext of the encrypted data
// file: {"profile": the profile's map form, "resumePdf": standard base64 of the PDF, or null}.

#include <diro/jobs/application_profile.h>
#include <diro/platform/crypto.h>
#include <diro/platform/json.h>

#include <cstddef>
#include <optional>

namespace diro::jobs {

// The largest resume PDF, in bytes (4 MiB), and the longest base64 text that can hold it.
inline constexpr std::size_t kDiroResumePdfLimit = 4194304;
inline constexpr std::size_t kDiroResumeBase64Limit = 5592408;

class DiroApplicationBundle {
 public:
  explicit DiroApplicationBundle(DiroApplicationProfile profile, std::optional<platform::Bytes> resumePdf = std::nullopt)
      : profile_(std::move(profile)), resumePdf_(std::move(resumePdf)) {}

  // FormatError "Unreadable saved application." for another shape, "Invalid resume." for a
  // resume that is not a PDF within the limit, the base64 decoder's own error for text that is
  // not base64, and "Unreadable application profile." for a profile that breaks its rules.
  static DiroApplicationBundle fromMap(const platform::Json& map);
  platform::OrderedJson toMap() const;

  const DiroApplicationProfile& profile() const { return profile_; }
  const std::optional<platform::Bytes>& resumePdf() const { return resumePdf_; }

 private:
  DiroApplicationProfile profile_;
  std::optional<platform::Bytes> resumePdf_;
};

// Whether `bytes` can be attached as a resume: 5 to kDiroResumePdfLimit bytes beginning "%PDF-".
bool diroAcceptableResumePdf(platform::ByteView bytes);

}  // namespace diro::jobs
