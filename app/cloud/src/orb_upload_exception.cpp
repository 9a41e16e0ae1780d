/*
 * Pairs an upload issue with the sentence shown to the user and a separate technical cause, which
 * stays out of that sentence. what() and the stored user message carry the same text, both taken
 * from userMessageOf.
 */
#include <diro/cloud/orb_upload_exception.h>

namespace diro::cloud {

std::string DiroOrbUploadException::userMessageOf(DiroOrbUploadIssue issue) {
  switch (issue) {
    case DiroOrbUploadIssue::signIn:
      return "Sign in again to use Cloud Dara. Your local file has not changed.";
    case DiroOrbUploadIssue::permission:
      return "Cloud Dara refused access for this account. Check the signed-in account and its "
             "storage access.";
    case DiroOrbUploadIssue::unavailable:
      return "The Cloud upload service is temporarily unavailable. Check your connection and try "
             "again.";
    case DiroOrbUploadIssue::finalizationPending:
      return "Your file was saved to Cloud Dara, but upload accounting could not be confirmed. "
             "Refresh Cloud Dara and check the file before adding it again.";
  }
  // Reached only for a value outside the listed cases. With no default label, compilers can warn
  // when a new issue has no message.
  return {};
}

DiroOrbUploadException::DiroOrbUploadException(DiroOrbUploadIssue issue, std::string cause)
    : std::runtime_error(userMessageOf(issue)),
      issue_(issue),
      userMessage_(userMessageOf(issue)),
      cause_(std::move(cause)) {}

}  // namespace diro::cloud
