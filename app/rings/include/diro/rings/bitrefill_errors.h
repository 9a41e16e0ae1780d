#pragma once

// The failures of the gift-card provider client. Their texts never carry a token, a refresh
// token or a code verifier.

#include <optional>
#include <stdexcept>
#include <string>

namespace diro::rings {

// The account, the grant or the provider's authorisation is not (or no longer) what the
// operation needs.
class BitrefillAuthException : public std::runtime_error {
 public:
  explicit BitrefillAuthException(const std::string& message)
      : std::runtime_error("BitrefillAuthException: " + message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The provider or an address broke the protocol's rules.
class BitrefillProtocolException : public std::runtime_error {
 public:
  explicit BitrefillProtocolException(const std::string& message)
      : std::runtime_error("BitrefillProtocolException: " + message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The provider refused: "http_error" and "revocation_failed" carry the HTTP status,
// "rpc_error" and "tool_error" none.
class BitrefillProviderException : public std::runtime_error {
 public:
  explicit BitrefillProviderException(const std::string& code,
                                      std::optional<int> status = std::nullopt)
      : std::runtime_error("BitrefillProviderException: " + code), code_(code), status_(status) {}
  const std::string& code() const { return code_; }
  std::optional<int> status() const { return status_; }

 private:
  std::string code_;
  std::optional<int> status_;
};

// A purchase request whose outcome cannot be known: the provider may or may not have acted.
class BitrefillUnknownOutcomeException : public std::runtime_error {
 public:
  BitrefillUnknownOutcomeException()
      : std::runtime_error("Purchase outcome unknown. Reconcile before another purchase.") {}
};

}  // namespace diro::rings
