/*
 * Checks and normalizes mail input, sends it through one authenticated call and checks the reply
 * before handing back typed values. Each public coroutine follows the same path: build the
 * request, make the call, await it, read the reply. Building comes first, so refused input never
 * reaches the backend. Bad input and bad replies both raise FormatError, the first with a text
 * that says what to correct. The service keeps only the call and the domain suffix, and the
 * coroutines read these through this, so the service must outlive its tasks.
 */
#include <diro/messenger/mail_service.h>

#include "mail_text.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <utility>

#ifndef DIRO_MAIL_DOMAIN
#error "DIRO_MAIL_DOMAIN names the domain of DIRO Mail addresses (a build setting)."
#endif

namespace diro::messenger {
namespace {

constexpr const char* kGetMailbox = "getDiroMailbox";
constexpr const char* kClaimName = "claimDiroMailName";
constexpr const char* kSendMail = "sendDiroMail";
constexpr const char* kSaveDraft = "saveDiroMailDraft";

// The numbers in these texts are literals, so a change to isDiroMailName or to a limit of
// DiroMailService needs the matching text changed too.
constexpr const char* kBadName = "Use 3–32 letters, numbers, dots, dashes, or underscores.";
constexpr const char* kBadSubject = "The subject must be 160 characters or fewer.";
constexpr const char* kBadBody = "The message must be 50,000 characters or fewer.";
constexpr const char* kTooManyShares = "A message can contain up to 10 VESH Share links.";
constexpr const char* kBadShare = "Choose valid VESH Share links.";
constexpr const char* kBadDraftId = "Choose a valid draft id.";
constexpr const char* kEmptyMessage = "A DIRO Mail message cannot be empty.";
constexpr const char* kInvalidReply = "DIRO Mail returned an invalid reply.";
constexpr const char* kInvalidMailbox = "DIRO Mail returned an invalid mailbox.";
constexpr const char* kInvalidItem = "DIRO Mail returned an invalid item.";
constexpr const char* kInvalidAddress = "DIRO Mail returned an invalid address.";

std::string trimmed(std::string_view text) { return std::string(platform::diroTrimSpaceAndMark(text)); }

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Every character from U+0000 to U+001F and U+007F.
bool holdsSubjectControl(std::string_view text) {
  // Bytes are read as unsigned because those of a non-ASCII character, 0x80 and up, could be
  // negative as plain char and pass for controls.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// U+0000, U+000B, U+000C, U+000E to U+001F and U+007F; the rest of the C0 range (tab, line
// feed and carriage return among them) may stand in a body.
bool holdsBodyControl(std::string_view text) {
  for (unsigned char c : text) {
    if (c == 0x00 || c == 0x0b || c == 0x0c || (c >= 0x0e && c < 0x20) || c == 0x7f) return true;
  }
  return false;
}

// Accepts a bare name or a full address. The suffix is compared after lower-casing, so it must be
// lower case itself to match: "Bob", with or without the suffix, becomes "bob". An address on
// another domain keeps its @ and fails the name check.
std::string normalizedName(std::string_view text, const std::string& suffix) {
  std::string name = platform::diroLowerCased(trimmed(text));
  if (endsWith(name, suffix)) name.resize(name.size() - suffix.size());
  if (!isDiroMailName(name)) throw FormatError(kBadName);
  return name;
}

std::optional<std::string> normalizedOptionalRecipient(std::string_view text, const std::string& suffix) {
  if (platform::diroIsBlank(text)) return std::nullopt;
  return normalizedName(text, suffix);
}

// Trimming comes first, so outer white space does not count towards the limit. Length is in UTF-16
// units, where an emoji outside the basic plane counts as two: 81 of them make 162 and break a
// limit of 160.
std::string normalizedSubject(std::string_view text) {
  std::string subject = trimmed(text);
  if (platform::utf16Length(subject) > DiroMailService::kSubjectLimit || holdsSubjectControl(subject)) {
    throw FormatError(kBadSubject);
  }
  return subject;
}

std::string normalizedBody(std::string_view text) {
  std::string body = trimmed(text);
  if (platform::utf16Length(body) > DiroMailService::kBodyLimit || holdsBodyControl(body)) {
    throw FormatError(kBadBody);
  }
  return body;
}

// Order and duplicates are kept, and one bad reference refuses the whole list.
std::vector<std::string> normalizedShareRefs(const std::vector<std::string>& refs) {
  if (refs.size() > DiroMailService::kShareLimit) throw FormatError(kTooManyShares);
  std::vector<std::string> normalized;
  normalized.reserve(refs.size());
  for (const std::string& ref : refs) {
    std::string clean = trimmed(ref);
    if (!isDiroMailIdentifier(clean)) throw FormatError(kBadShare);
    normalized.push_back(std::move(clean));
  }
  return normalized;
}

// A blank id means no draft rather than a bad id.
std::optional<std::string> normalizedDraftId(const std::optional<std::string>& id) {
  if (!id || platform::diroIsBlank(*id)) return std::nullopt;
  std::string clean = trimmed(*id);
  if (!isDiroMailIdentifier(clean)) throw FormatError(kBadDraftId);
  return clean;
}

const platform::Json& requireReplyMap(const platform::Json& reply) {
  if (!reply.is_object()) throw FormatError(kInvalidReply);
  return reply;
}

// Blank text counts as missing, so callers get a non-empty trimmed value or an exception.
std::string requiredString(const platform::Json& reply, const char* key) {
  auto found = reply.find(key);
  if (found == reply.end() || !found->is_string()) throw FormatError(kInvalidReply);
  std::string value = trimmed(found->get_ref<const std::string&>());
  if (value.empty()) throw FormatError(kInvalidReply);
  return value;
}

std::string requiredIdentifier(const platform::Json& reply, const char* key) {
  std::string value = requiredString(reply, key);
  if (!isDiroMailIdentifier(value)) throw FormatError(kInvalidReply);
  return value;
}

// An absent text is sent as an explicit null, so the key stays in the request.
platform::Json optionalText(const std::optional<std::string>& text) {
  return text ? platform::Json(*text) : platform::Json(nullptr);
}

DiroMailbox readMailbox(const platform::Json& reply, DiroMailFolder folder, const std::string& suffix) {
  requireReplyMap(reply);
  DiroMailbox mailbox;
  mailbox.folder = folder;
  if (auto found = reply.find("address"); found != reply.end() && !found->is_null()) {
    mailbox.address = mailMemberText(reply, "address");
  }
  auto claimed = reply.find("claimed");
  // A non-empty address counts as claimed even when the flag is false or absent. The reverse is
  // refused: a true flag without an address, or an address that lacks the suffix, fails the
  // mailbox.
  mailbox.claimed = (claimed != reply.end() && claimed->is_boolean() && claimed->get<bool>()) ||
                    (mailbox.address && !mailbox.address->empty());
  if (mailbox.claimed && (!mailbox.address || mailbox.address->empty() || !endsWith(*mailbox.address, suffix))) {
    throw FormatError(kInvalidMailbox);
  }
  const platform::Json* list = nullptr;
  // "items" is preferred; a null or absent one falls through to "messages". A value of the wrong
  // type is not skipped but stops the search and fails below.
  for (const char* key : {"items", "messages"}) {
    if (auto found = reply.find(key); found != reply.end() && !found->is_null()) {
      list = &*found;
      break;
    }
  }
  // No list at all is an empty mailbox.
  if (!list) return mailbox;
  if (!list->is_array()) throw FormatError(kInvalidMailbox);
  mailbox.items.reserve(list->size());
  for (const platform::Json& element : *list) {
    if (!element.is_object()) throw FormatError(kInvalidItem);
    mailbox.items.push_back(DiroMailboxItem::fromMap(element, folder));
  }
  return mailbox;
}

DiroMailIdentity readIdentity(const platform::Json& reply, const std::string& name, const std::string& suffix) {
  requireReplyMap(reply);
  DiroMailIdentity identity{requiredString(reply, "mailName"), requiredString(reply, "address")};
  // The reply must echo exactly the name asked for, and that name with the suffix as its address;
  // otherwise the caller would be handed an identity it did not request.
  if (identity.mailName != name || identity.address != name + suffix) throw FormatError(kInvalidAddress);
  return identity;
}

platform::Json mailboxRequest(DiroMailFolder folder) {
  return platform::Json{{"folder", diroMailFolderWireName(folder)}, {"limit", DiroMailService::kMailboxLimit}};
}

// The inputs are checked in this order, and the first fault is the one reported.
platform::Json sendRequest(std::string_view to, std::string_view subject, std::string_view body,
                           const std::string& suffix, const std::vector<std::string>& shareRefs,
                           const std::optional<std::string>& draftId) {
  std::string recipient = normalizedName(to, suffix);
  std::string cleanSubject = normalizedSubject(subject);
  std::string cleanBody = normalizedBody(body);
  std::vector<std::string> refs = normalizedShareRefs(shareRefs);
  std::optional<std::string> draft = normalizedDraftId(draftId);
  // Tested on the cleaned values, so a message of spaces alone is empty, while a single share link
  // is enough.
  if (cleanSubject.empty() && cleanBody.empty() && refs.empty()) throw FormatError(kEmptyMessage);
  platform::Json request = platform::Json::object();
  request["to"] = std::move(recipient);
  request["subject"] = std::move(cleanSubject);
  request["body"] = std::move(cleanBody);
  request["veshShareRefs"] = std::move(refs);
  request["draftId"] = optionalText(draft);
  return request;
}

// A draft may be unfinished: the recipient may be blank and the message empty, but whatever is
// present meets the same rules as in sendRequest. The draft id is checked first here, so its fault
// is reported before the others.
platform::Json draftRequest(const std::optional<std::string>& draftId, std::string_view to, std::string_view subject,
                            std::string_view body, const std::string& suffix,
                            const std::vector<std::string>& shareRefs) {
  std::optional<std::string> draft = normalizedDraftId(draftId);
  std::optional<std::string> recipient = normalizedOptionalRecipient(to, suffix);
  std::string cleanSubject = normalizedSubject(subject);
  std::string cleanBody = normalizedBody(body);
  std::vector<std::string> refs = normalizedShareRefs(shareRefs);
  platform::Json request = platform::Json::object();
  request["draftId"] = optionalText(draft);
  request["to"] = optionalText(recipient);
  request["subject"] = std::move(cleanSubject);
  request["body"] = std::move(cleanBody);
  request["veshShareRefs"] = std::move(refs);
  return request;
}

}  // namespace

DiroMailService::DiroMailService(AuthenticatedCall call, std::string mailDomainSuffix)
    : call_(std::move(call)), suffix_(std::move(mailDomainSuffix)) {
  // An empty call is refused here instead of failing at the first request.
  if (!call_) throw ArgumentError("DiroMailService needs an authenticated call.");
}

DiroMailService DiroMailService::forSession(std::shared_ptr<accounts::DiroAuthController> auth) {
  // Held weakly so that the service does not keep the session alive; the local controller below
  // holds it until the reply arrives.
  std::weak_ptr<accounts::DiroAuthController> session = auth;
  return DiroMailService([session](std::string name, platform::Json data) -> platform::Task<platform::Json> {
    std::shared_ptr<accounts::DiroAuthController> controller = session.lock();
    // The session object lives as long as the application; without it there is no session.
    if (!controller) throw FormatError("Firebase connection is not available yet.");
    platform::Task<platform::Json> pending = controller->callAuthenticated(std::move(name), std::move(data));
    co_return co_await std::move(pending);
  });
}

// The @ is part of the suffix so that endsWith matches the whole domain: a longer domain that
// merely ends in the same letters fails.
std::string DiroMailService::buildMailDomainSuffix() { return std::string("@") + DIRO_MAIL_DOMAIN; }

platform::Task<DiroMailbox> DiroMailService::getMailbox(DiroMailFolder folder) const {
  platform::Task<platform::Json> pending = call_(kGetMailbox, mailboxRequest(folder));
  platform::Json reply = co_await std::move(pending);
  co_return readMailbox(reply, folder, suffix_);
}

platform::Task<DiroMailIdentity> DiroMailService::claimName(std::string mailName) const {
  // Kept across the await because the reply is compared with it.
  const std::string name = normalizedName(mailName, suffix_);
  platform::Json request = platform::Json::object();
  request["mailName"] = name;
  platform::Task<platform::Json> pending = call_(kClaimName, std::move(request));
  platform::Json reply = co_await std::move(pending);
  co_return readIdentity(reply, name, suffix_);
}

// The texts are taken by value, so they live in the coroutine frame whatever the caller does with
// its own.
platform::Task<std::string> DiroMailService::send(std::string to, std::string subject, std::string body,
                                                  std::vector<std::string> shareRefs,
                                                  std::optional<std::string> draftId) const {
  platform::Json request = sendRequest(to, subject, body, suffix_, shareRefs, draftId);
  platform::Task<platform::Json> pending = call_(kSendMail, std::move(request));
  platform::Json reply = co_await std::move(pending);
  co_return requiredIdentifier(requireReplyMap(reply), "messageId");
}

platform::Task<std::string> DiroMailService::saveDraft(std::optional<std::string> draftId, std::string to,
                                                       std::string subject, std::string body,
                                                       std::vector<std::string> shareRefs) const {
  platform::Json request = draftRequest(draftId, to, subject, body, suffix_, shareRefs);
  platform::Task<platform::Json> pending = call_(kSaveDraft, std::move(request));
  platform::Json reply = co_await std::move(pending);
  // A reply without a valid draftId fails even though the call itself went through.
  co_return requiredIdentifier(requireReplyMap(reply), "draftId");
}

}  // namespace diro::messenger
