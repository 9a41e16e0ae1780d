#pragma once

// Why an upload into Cloud Dara failed, in the words the Cloud Orbit screen shows.

#include <stdexcept>
#include <string>

namespace diro::cloud {

enum class DiroOrbUploadIssue {
  // No identity token, or the service answered 401.
  signIn,
  // The service answered 403.
  permission,
  // No connection, a time-out, or a 5xx answer.
  unavailable,
  // The object was stored but neither recorded nor removed.
  finalizationPending,
};

// what() is the user message; cause() the failure underneath ("Upload failed" and the like).
class DiroOrbUploadException : public std::runtime_error {
 public:
  DiroOrbUploadException(DiroOrbUploadIssue issue, std::string cause);

  DiroOrbUploadIssue issue() const { return issue_; }
  const std::string& userMessage() const { return userMessage_; }
  const std::string& cause() const { return cause_; }

  static std::string userMessageOf(DiroOrbUploadIssue issue);

 private:
  DiroOrbUploadIssue issue_;
  std::string userMessage_;
  std::string cause_;
};

}  // namespace diro::cloud
