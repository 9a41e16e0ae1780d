/*
 * Answers four mail functions of the fake backend from boxes held in memory, one box per uid. The
 * constructor registers the handlers, and what one call stores the next one reads. A name has to
 * be claimed before send or saveDraft will work, because both build the sender's address from it.
 * Names tie the boxes together: send looks up the recipient's uid by name, then files the same
 * message in the sender's sent list and the recipient's inbox. New entries go to the front of a
 * list, so folders read newest first.
 */
#include <diro/testing/fake_mailbox.h>

#include <algorithm>

namespace diro::testing {
namespace {

ScriptedResponse refusal(const char* status, const char* message) {
  return FakeFirebaseBackend::callableError(status, message);
}

// A missing key and a value that is not a string both read as empty text, so the handlers test for
// emptiness alone and a badly typed field cannot throw.
std::string textOf(const Json& data, const char* key) {
  auto found = data.find(key);
  return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Json shareRefsOf(const Json& data) {
  auto found = data.find("veshShareRefs");
  return found != data.end() && found->is_array() ? *found : Json::array();
}

}  // namespace

// The handlers capture this, so the mailbox must stay at its address and outlive any call the
// backend makes to them.
FakeMailbox::FakeMailbox(FakeFirebaseBackend& backend, std::string domain) : domain_(std::move(domain)) {
  backend.function(kGetMailbox, [this](const FakeCallableRequest& call) { return mailbox(call); });
  backend.function(kClaimName, [this](const FakeCallableRequest& call) { return claimName(call); });
  backend.function(kSendMail, [this](const FakeCallableRequest& call) { return send(call); });
  backend.function(kSaveDraft, [this](const FakeCallableRequest& call) { return saveDraft(call); });
}

// Sets the name directly, without claimName's checks for an earlier name, an empty one or one
// already taken.
void FakeMailbox::claim(const std::string& uid, const std::string& name) { boxes_[uid].mailName = name; }

// Puts a message into an inbox without a sender's box or a claimed name. A messageId the caller
// supplies is kept; otherwise one is made, and the returned copy tells the caller which.
Json FakeMailbox::deliver(const std::string& uid, Json message) {
  if (!message.contains("messageId")) message["messageId"] = nextId("m");
  if (!message.contains("veshShareRefs")) message["veshShareRefs"] = Json::array();
  std::vector<Json>& inbox = boxes_[uid].inbox;
  inbox.insert(inbox.begin(), message);
  return message;
}

// Messages and drafts draw on one counter, so numbers are not consecutive within a kind: a first
// message m1 followed by a draft gives d2.
std::string FakeMailbox::nextId(const char* prefix) { return prefix + std::to_string(++counter_); }

// A linear search over the boxes. A box without a name cannot match, even when the name asked for
// is empty.
std::optional<std::string> FakeMailbox::ownerOf(const std::string& name) const {
  for (const auto& [uid, box] : boxes_) {
    if (box.mailName == name) return uid;
  }
  return std::nullopt;
}

// Returns null until the account has a name. Looking up the box creates it if needed, so a refused
// call still leaves an empty box behind.
FakeMailbox::Box* FakeMailbox::claimedBox(const FakeCallableRequest& call) {
  Box& own = boxes_[call.uid.value_or("")];
  return own.mailName ? &own : nullptr;
}

ScriptedResponse FakeMailbox::mailbox(const FakeCallableRequest& call) {
  Box& own = boxes_[call.uid.value_or("")];
  const std::string folder = textOf(call.data, "folder");
  const std::vector<Json>* items = folder == "inbox"    ? &own.inbox
                                   : folder == "sent"   ? &own.sent
                                   : folder == "drafts" ? &own.drafts
                                                        : nullptr;
  if (!items) return refusal("INVALID_ARGUMENT", "Choose a mail folder.");
  std::size_t limit = items->size();
  // A limit that is missing, negative or not a whole number is ignored and the full folder is
  // returned. With five items, a limit of 2 gives the two newest, 9 gives five and 0 gives none.
  if (auto found = call.data.find("limit"); found != call.data.end() && found->is_number_unsigned()) {
    limit = std::min<std::size_t>(limit, found->get<std::size_t>());
  }
  Json reply{{"claimed", own.mailName.has_value()},
             {"address", own.mailName ? Json(addressOf(*own.mailName)) : Json(nullptr)},
             {"items", Json(std::vector<Json>(items->begin(), items->begin() + static_cast<std::ptrdiff_t>(limit)))}};
  return FakeFirebaseBackend::result(reply);
}

ScriptedResponse FakeMailbox::claimName(const FakeCallableRequest& call) {
  Box& own = boxes_[call.uid.value_or("")];
  const std::string name = textOf(call.data, "mailName");
  // This check comes first, so claiming one's own name a second time answers FAILED_PRECONDITION
  // and not ALREADY_EXISTS.
  if (own.mailName) return refusal("FAILED_PRECONDITION", "This account already has a DIRO Mail name.");
  if (name.empty()) return refusal("INVALID_ARGUMENT", "Choose a mail name.");
  if (ownerOf(name)) return refusal("ALREADY_EXISTS", "That DIRO Mail name is taken.");
  own.mailName = name;
  return FakeFirebaseBackend::result({{"mailName", name}, {"address", addressOf(name)}});
}

ScriptedResponse FakeMailbox::send(const FakeCallableRequest& call) {
  Box* own = claimedBox(call);
  if (!own) return refusal("FAILED_PRECONDITION", "Claim a DIRO Mail name first.");
  const std::string to = textOf(call.data, "to");
  std::optional<std::string> recipient = ownerOf(to);
  if (!recipient) return refusal("NOT_FOUND", "No DIRO Mail user has that name.");
  Json message{{"messageId", nextId("m")},
               {"from", addressOf(*own->mailName)},
               {"to", addressOf(to)},
               {"subject", textOf(call.data, "subject")},
               {"body", textOf(call.data, "body")},
               {"veshShareRefs", shareRefsOf(call.data)}};
  const std::string draftId = textOf(call.data, "draftId");
  // Sending a saved draft removes it from the drafts. The test for an empty id keeps a message
  // sent without a draftId from matching a draft that lacks one.
  std::erase_if(own->drafts, [&](const Json& draft) { return !draftId.empty() && draft.value("draftId", "") == draftId; });
  own->sent.insert(own->sent.begin(), message);
  std::vector<Json>& inbox = boxes_[*recipient].inbox;
  inbox.insert(inbox.begin(), message);
  return FakeFirebaseBackend::result({{"messageId", message["messageId"]}});
}

ScriptedResponse FakeMailbox::saveDraft(const FakeCallableRequest& call) {
  Box* own = claimedBox(call);
  if (!own) return refusal("FAILED_PRECONDITION", "Claim a DIRO Mail name first.");
  std::string id = textOf(call.data, "draftId");
  // An empty id matches nothing, so existing is the end iterator for a new draft. The search has
  // to run before a new id is assigned below.
  auto existing = std::find_if(own->drafts.begin(), own->drafts.end(),
                               [&](const Json& draft) { return !id.empty() && draft.value("draftId", "") == id; });
  if (!id.empty() && existing == own->drafts.end()) return refusal("NOT_FOUND", "That draft is gone.");
  if (id.empty()) id = nextId("d");
  const std::string to = textOf(call.data, "to");
  Json draft{{"draftId", id},
             {"from", addressOf(*own->mailName)},
             {"to", to.empty() ? std::string() : addressOf(to)},
             {"subject", textOf(call.data, "subject")},
             {"body", textOf(call.data, "body")},
             {"veshShareRefs", shareRefsOf(call.data)}};
  // An edited draft is erased and inserted again, which keeps its id but moves it to the front.
  // Erasing must come first, since the insertion would invalidate the iterator.
  if (existing != own->drafts.end()) own->drafts.erase(existing);
  own->drafts.insert(own->drafts.begin(), draft);
  return FakeFirebaseBackend::result({{"draftId", id}});
}

}  // namespace diro::testing
