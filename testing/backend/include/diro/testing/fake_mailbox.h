#pragma once

// DIRO Mail as the hosted functions keep it, in memory on the loopback fake backend: one
// mailbox per account behind "getDiroMailbox", "claimDiroMailName", "sendDiroMail" and
// "saveDiroMailDraft". A name is claimed once and by one account; a sent message lands in the
// sender's Sent (and leaves Drafts when it was a draft) and in the recipient's Inbox; folders
// list newest first. Replies a test wants broken are scripted on the backend as usual
// (backend.scriptNext("getDiroMailbox", ...)).
//
//   FakeMailbox mail(account.backend, "mail.example");
//   mail.claim(bobUid, "bo");
//   mail.deliver(uid, {{"from", "bo@mail.example"}, {"subject", "Hi"}, {"body", "..."}});

#include <diro/platform/json.h>
#include <diro/testing/fake_firebase_backend.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace diro::testing {

class FakeMailbox {
 public:
  static constexpr const char* kGetMailbox = "getDiroMailbox";
  static constexpr const char* kClaimName = "claimDiroMailName";
  static constexpr const char* kSendMail = "sendDiroMail";
  static constexpr const char* kSaveDraft = "saveDiroMailDraft";

  struct Box {
    std::optional<std::string> mailName;
    // Item maps as the functions answer them, newest first.
    std::vector<Json> inbox;
    std::vector<Json> sent;
    std::vector<Json> drafts;
  };

  // Installs the four functions on `backend`; `domain` is the mail domain (no "@").
  FakeMailbox(FakeFirebaseBackend& backend, std::string domain);

  // The account's mailbox (an empty one on first use).
  Box& box(const std::string& uid) { return boxes_[uid]; }
  // The account holds `name` from now on.
  void claim(const std::string& uid, const std::string& name);
  // Puts a message into the account's inbox, on top; a missing "messageId" gets a fresh one,
  // a missing "veshShareRefs" an empty list. Returns the message as stored.
  Json deliver(const std::string& uid, Json message);
  std::string addressOf(const std::string& name) const { return name + "@" + domain_; }

 private:
  ScriptedResponse mailbox(const FakeCallableRequest& call);
  ScriptedResponse claimName(const FakeCallableRequest& call);
  ScriptedResponse send(const FakeCallableRequest& call);
  ScriptedResponse saveDraft(const FakeCallableRequest& call);
  // The caller's box when it holds a name, else nothing.
  Box* claimedBox(const FakeCallableRequest& call);
  std::optional<std::string> ownerOf(const std::string& name) const;
  std::string nextId(const char* prefix);

  std::string domain_;
  std::map<std::string, Box> boxes_;
  int counter_ = 0;
};

}  // namespace diro::testing
