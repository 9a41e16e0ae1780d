#pragma once

// DiroMailService: the client of the four hosted mail functions ("getDiroMailbox",
// "claimDiroMailName", "sendDiroMail", "saveDiroMailDraft"). It checks every input before a
// call and every reply after it, and keeps nothing: no cache, no account, no retry. Each call
// goes through the authenticated call it was given, so it acts for whoever is signed in at
// that moment.
//
//   DiroMailService mail = DiroMailService::forSession(auth);
//   DiroMailbox inbox = co_await mail.getMailbox(DiroMailFolder::inbox);
//   std::string id = co_await mail.send(" Ada@Mail.Example ", "Hello", "Body", {}, std::nullopt);
//
// Input and reply faults are FormatErrors whose message is the user's sentence; failures of
// the authenticated call pass through unchanged.

#include <diro/messenger/mail_records.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::messenger {

class DiroMailService {
 public:
  // (backend function name, data map) -> the decoded reply.
  using AuthenticatedCall = std::function<platform::Task<platform::Json>(std::string, platform::Json)>;

  static constexpr int kMailboxLimit = 50;
  static constexpr int kSubjectLimit = 160;
  static constexpr int kBodyLimit = 50000;
  static constexpr std::size_t kShareLimit = 10;

  // `mailDomainSuffix` is "@" and the mail domain; by default the build's.
  explicit DiroMailService(AuthenticatedCall call, std::string mailDomainSuffix = buildMailDomainSuffix());
  // Calls through the session object's callAuthenticated (the user signed in at each call).
  static DiroMailService forSession(std::shared_ptr<accounts::DiroAuthController> auth);

  // "@" and the build's mail domain (DIRO_MAIL_DOMAIN).
  static std::string buildMailDomainSuffix();
  const std::string& mailDomainSuffix() const { return suffix_; }

  platform::Task<DiroMailbox> getMailbox(DiroMailFolder folder) const;
  platform::Task<DiroMailIdentity> claimName(std::string mailName) const;
  // The new message's id.
  platform::Task<std::string> send(std::string to, std::string subject, std::string body,
                                   std::vector<std::string> shareRefs, std::optional<std::string> draftId) const;
  // The saved draft's id. An empty draft is saved too.
  platform::Task<std::string> saveDraft(std::optional<std::string> draftId, std::string to, std::string subject,
                                        std::string body, std::vector<std::string> shareRefs) const;

 private:
  AuthenticatedCall call_;
  std::string suffix_;
};

}  // namespace diro::messenger
