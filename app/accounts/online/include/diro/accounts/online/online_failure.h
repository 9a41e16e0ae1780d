#pragma once

// What the community document-database client fails with: one user-facing sentence that the
// screens show unchanged. An access failure is the database refusing this account (401/403).

#include <stdexcept>
#include <string>

namespace diro::accounts {

class OnlineFailure : public std::runtime_error {
 public:
  explicit OnlineFailure(const std::string& message) : std::runtime_error(message) {}
};

class OnlineAccessFailure : public OnlineFailure {
 public:
  OnlineAccessFailure() : OnlineFailure(kText) {}
  static constexpr const char* kText = "This account cannot access this Online request.";
};

// The sentences of the transport and those its operations share.
struct OnlineSentences {
  static constexpr const char* kClosed = "Online service is closed.";
  static constexpr const char* kSignIn = "Sign in to use Kaelo Online.";
  static constexpr const char* kSignInAgain = "Sign in again to use Kaelo Online.";
  static constexpr const char* kAccountChanged = "Account changed. Open Kaelo Online again.";
  static constexpr const char* kCouldNotComplete = "Kaelo Online could not complete this request.";
  static constexpr const char* kCouldNotConfirm = "Kaelo Online could not confirm this request.";
  static constexpr const char* kInvalidIdentifier = "Invalid Online identifier.";
  static constexpr const char* kRecordUnavailable = "Online record is unavailable.";
  static constexpr const char* kValueUnavailable = "Online value is unavailable.";
  static constexpr const char* kUnsupportedValue = "Unsupported Online value.";
  static constexpr const char* kWriteNotConfirmed = "Write not confirmed. Refresh before trying again.";
  static constexpr const char* kRecordsUnavailable = "Online records are unavailable.";
  static constexpr const char* kRecordsRefused = "This account cannot access these Online records.";
  static constexpr const char* kRecordsUnverified = "Online records could not be verified.";
  // Of the community documents and the bubble groups alike.
  static constexpr const char* kNotParticipant = "This account is not a conversation participant.";
};

}  // namespace diro::accounts
