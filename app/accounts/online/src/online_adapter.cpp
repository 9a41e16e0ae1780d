/*
 * Turns the JSON documents of the Online service into the messenger's typed records, on behalf of
 * one user bound at construction. adapter() hands out a record of closures that run through
 * scoped(), which checks the bound user before and after the work. Member profiles go through a
 * cache filled by member() and warm(); message() reads that cache without waiting, so convert()
 * warms it first. load() resets the caches, sets ownId_ and supplies the opening data. Once
 * holds() has seen another user or a closed adapter, changed_ stays set and later checks fail with
 * kAccountChanged.
 */
#include <diro/accounts/online/online_adapter.h>

#include "online_waits.h"
#include "text.h"

#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace diro::accounts {

using messenger::DiroContact;
using messenger::DiroConversationDraft;
using messenger::DiroConversationSummary;
using messenger::DiroPrayerDraft;
using messenger::DiroPublicRoom;
using messenger::DiroRoomDraft;
using messenger::DiroSocialActionResult;
using messenger::DiroSocialBubbleSnapshot;
using messenger::DiroSocialInitialData;
using messenger::DiroSocialMessage;
using messenger::DiroSocialProfile;
using platform::Json;
using platform::Task;

namespace {

// Missing keys, nulls and values of another type give the fallback. An empty text counts as
// present and is returned as it is, so the fallback does not replace it.
std::string textOr(const Json& document, const char* key, std::string fallback = {}) {
  const Json value = document.value(key, Json());
  return value.is_string() ? value.get<std::string>() : fallback;
}

// A required "_id" that is not a text fails the conversion.
std::string requiredId(const Json& document) {
  const Json value = document.value("_id", Json());
  if (!value.is_string()) throw FormatError("The Online record has no \"_id\" text.");
  return value.get<std::string>();
}

// Anything but a list gives an empty result, and members that are not texts are skipped. Order and
// duplicates are kept: ["a", 5, "a"] becomes "a", "a".
std::vector<std::string> texts(const Json& list) {
  std::vector<std::string> result;
  if (!list.is_array()) return result;
  for (const Json& member : list) {
    if (member.is_string()) result.push_back(member.get<std::string>());
  }
  return result;
}

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. An empty result stands for a
// missing key, a value that is not a number, a NaN or an infinity, which keeps "unknown" apart
// from a real 0.
std::optional<messenger::DiroSocialNumber> wholeNumber(const Json& document, const char* key) {
  const Json value = document.value(key, Json());
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float() && std::isfinite(value.get<double>())) {
    return static_cast<std::int64_t>(std::trunc(value.get<double>()));
  }
  return std::nullopt;
}

}  // namespace

// The adapter has to be owned by a shared_ptr, because its coroutines call shared_from_this() to
// stay alive across their waits.
std::shared_ptr<DiroOnlineAdapter> DiroOnlineAdapter::create(
    std::shared_ptr<DiroOnlineService> service, std::shared_ptr<messenger::DiroSocialCollaboration> collaboration,
    GiftOpener giftOpener, CurrentUser currentUser) {
  return std::make_shared<DiroOnlineAdapter>(Private(), std::move(service), std::move(collaboration),
                                             std::move(giftOpener), std::move(currentUser));
}

// The user is read once, here. With nobody signed in boundUid_ is empty, and holds() then refuses
// every operation. The initializer tests currentUser_ before calling it, so that a null source
// reaches the ArgumentError below instead of failing as a call to an empty function. It reads the
// member, which must therefore be declared before boundUid_.
DiroOnlineAdapter::DiroOnlineAdapter(Private, std::shared_ptr<DiroOnlineService> service,
                                     std::shared_ptr<messenger::DiroSocialCollaboration> collaboration,
                                     GiftOpener giftOpener, CurrentUser currentUser)
    : service_(std::move(service)),
      collaboration_(std::move(collaboration)),
      giftOpener_(std::move(giftOpener)),
      currentUser_(std::move(currentUser)),
      boundUid_(currentUser_ ? currentUser_().value_or("") : "") {
  // giftOpener_ is left out of this test because it is optional: openAirdrop answers with an empty
  // value when there is none.
  if (!service_ || !collaboration_ || !currentUser_) {
    throw ArgumentError("The online adapter needs a service, a collaboration and a user source.");
  }
}

// ---- Account scope ---------------------------------------------------------------------------

void DiroOnlineAdapter::resetCaches() {
  members_.clear();
  pendingMembers_.clear();
  // A profile fetch still under way compares this counter with the value it saw at its start, and
  // so knows not to put its result into the emptied cache.
  ++generation_;
}

bool DiroOnlineAdapter::holds() {
  // The empty-uid test is needed as well as the comparison: a source that reports an empty text
  // would otherwise equal an empty boundUid_.
  if (!closed_ && !changed_ && !boundUid_.empty() && currentUser_() == std::optional<std::string>(boundUid_)) {
    return true;
  }
  // The change is remembered for good. An adapter bound to "u1" that sees "u2" once stays refused
  // even after the source reports "u1" again. Caches and own id go at the same moment, so nothing
  // of the earlier user is left to read.
  changed_ = true;
  resetCaches();
  ownId_.reset();
  return false;
}

// Repeated after waits, since the user can change or the adapter can be closed while a coroutine
// is suspended.
void DiroOnlineAdapter::check() {
  if (!holds()) throw StateError(kAccountChanged);
}

// Runs the body between two checks, so that a result obtained for the bound user is not delivered
// after a switch. The body is taken by value on purpose: a lambda that is itself a coroutine reads
// its captures from the closure object, and that object must live in this frame until the body has
// finished.
template <class T>
Task<T> DiroOnlineAdapter::scoped(std::function<Task<T>()> body) {
  auto self = shared_from_this();
  check();
  std::exception_ptr failure;
  try {
    // A void result cannot be stored in a variable, hence the separate branch with the same two
    // steps.
    if constexpr (std::is_void_v<T>) {
      co_await body();
      check();
      co_return;
    } else {
      T result = co_await body();
      // When this check fails, its StateError is caught below like a failure of the body and
      // rethrown.
      check();
      co_return result;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // A failure caused by a change of user (the service's own sentence passes through) still
  // leaves the adapter changed for good.
  holds();
  // The caller gets the original exception, whatever holds() has just found.
  std::rethrow_exception(failure);
}

void DiroOnlineAdapter::close() {
  if (closed_) return;
  // Set before anything else is closed, so that code which runs during the two close calls below
  // already fails its check. It also makes a second close() return at once.
  closed_ = true;
  resetCaches();
  ownId_.reset();
  collaboration_->close();
  service_->close();
}

// ---- Member profiles -------------------------------------------------------------------------

Task<Json> DiroOnlineAdapter::member(std::string uid) {
  // Answers from the cache if it can, otherwise joins a fetch under way for the same uid,
  // otherwise starts one.
  auto self = shared_from_this();
  check();
  if (auto cached = members_.find(uid); cached != members_.end()) co_return cached->second;
  // The entry is created before the wait, so a second caller for the same uid finds it and gets
  // the same pending object.
  auto& slot = pendingMembers_[uid];
  if (!slot) slot = std::make_shared<platform::SharedPending<Json>>();
  // The slot is a reference into the map, and fetchMember() or resetCaches() can erase that entry
  // during the wait. The copied pointer keeps the pending object alive.
  auto pending = slot;
  // Made before the wait: a closure built inside a co_await expression is not copied safely by
  // every compiler.
  Task<Json> shared = pending->get([this, uid, pending] { return fetchMember(uid, pending); });
  Json profile = co_await std::move(shared);
  check();
  co_return profile;
}

Task<Json> DiroOnlineAdapter::fetchMember(std::string uid, std::shared_ptr<platform::SharedPending<Json>> pending) {
  auto self = shared_from_this();
  // Taken before the wait; a different value afterwards means the caches were reset in between.
  const std::uint64_t generation = generation_;
  std::exception_ptr failure;
  Json profile;
  try {
    profile = co_await service_->profile(uid);
  } catch (...) {
    failure = std::current_exception();
  }
  // The entry goes before a failure is rethrown, so a failed fetch does not stay registered and
  // the next member() call can try again. The pointer comparison protects a newer fetch: if the
  // caches were reset and the same uid was asked for again, the map now holds that newer entry,
  // which must stay.
  if (auto found = pendingMembers_.find(uid); found != pendingMembers_.end() && found->second == pending) {
    pendingMembers_.erase(found);
  }
  if (failure) std::rethrow_exception(failure);
  check();
  // A fetch that finishes after the caches were reset is returned but not kept.
  if (generation == generation_) members_[uid] = profile;
  co_return profile;
}

// Fills the cache for a list of uids in batches of at most kProfilesAtOnce, so that later member()
// and message() calls find the profiles there. Uids already cached and repeats within the list are
// dropped first: with "a" cached, "a", "b", "b", "c" leaves "b" and "c".
Task<void> DiroOnlineAdapter::warm(std::vector<std::string> uids) {
  check();
  std::vector<std::string> missing;
  for (const std::string& uid : uids) {
    if (!members_.contains(uid) && std::find(missing.begin(), missing.end(), uid) == missing.end()) {
      missing.push_back(uid);
    }
  }
  for (std::size_t start = 0; start < missing.size(); start += kProfilesAtOnce) {
    std::vector<Task<Json>> fetches;
    // The minimum ends the last batch at the end of the list when fewer uids than a full batch
    // remain.
    for (std::size_t i = start; i < std::min(missing.size(), start + kProfilesAtOnce); ++i) {
      fetches.push_back(member(missing[i]));
    }
    // The next batch is created after this one has ended, which keeps the number of simultaneous
    // requests bounded.
    co_await detail::awaitAll(std::move(fetches));
    check();
  }
}

Task<std::string> DiroOnlineAdapter::ownId() {
  // load() normally sets the id beforehand; the request below serves conversions that run without
  // it. holds() and close() clear the id again.
  if (!ownId_) {
    Json own = co_await service_->profile();
    check();
    // "_id" wins over "uid". If neither is a text, the empty text is stored and the profile is not
    // asked for again.
    ownId_ = textOr(own, "_id", textOr(own, "uid"));
  }
  co_return *ownId_;
}

// ---- Conversions -----------------------------------------------------------------------------

std::string DiroOnlineAdapter::displayName(const Json& profile) {
  // The first key with something left after trimming wins, and the trimmed form is returned. A
  // displayName of "  " with no name and the handle "ann" gives "ann".
  for (const char* key : {"displayName", "name", "handle"}) {
    const std::string name = detail::trimmed(textOr(profile, key));
    if (!name.empty()) return name;
  }
  return "Community member";
}

DiroSocialProfile DiroOnlineAdapter::profileRecord(const Json& profile) {
  DiroSocialProfile record;
  record.displayName = displayName(profile);
  record.handle = textOr(profile, "handle");
  record.aboutMe = textOr(profile, "aboutMe");
  for (const char* key : {"city", "state", "country"}) {
    const std::string part = textOr(profile, key);
    if (part.empty()) continue;
    // The separator is added when something already stands before it, so a missing part leaves no
    // stray comma: "Lyon", no state and "France" give "Lyon, France".
    record.location += (record.location.empty() ? "" : ", ") + part;
  }
  // These counts stay empty when the profile has no usable number, so the receiver can tell "not
  // known" from 0.
  record.ringCount = wholeNumber(profile, "ringCount");
  record.altarLevel = wholeNumber(profile, "altarLevel");
  record.points = wholeNumber(profile, "points");
  record.rewardLevel = wholeNumber(profile, "rewardLevel");
  return record;
}

DiroContact DiroOnlineAdapter::contactRecord(const Json& profile) {
  DiroContact contact;
  // Throws when the profile has no "_id" text, which fails the whole conversion and, during
  // load(), the whole load.
  contact.id = requiredId(profile);
  contact.name = displayName(profile);
  contact.handle = textOr(profile, "handle");
  // Compared with true as JSON, so a missing value, a null or the text "true" all count as
  // offline.
  contact.isOnline = profile.value("isOnline", Json()) == true;
  return contact;
}

DiroPublicRoom DiroOnlineAdapter::roomRecord(const Json& room) {
  DiroPublicRoom record;
  record.id = requiredId(room);
  record.name = textOr(room, "name", "Community room");
  record.description = "Shared Kaelo Online conversation";
  record.icon = messenger::DiroPublicRoomIcon::forum;
  record.topicName = textOr(room, "topic_name");
  const Json count = room.value("participantCount", Json());
  // A missing or non-numeric count becomes 0 here, unlike the optional counts of a profile.
  record.participantCount = count.is_number() ? static_cast<std::int64_t>(count.get<double>()) : 0;
  record.autoThread = room.value("type", Json()) == "public_auto_thread";
  return record;
}

Task<DiroConversationSummary> DiroOnlineAdapter::summary(Json chat) {
  const std::string own = co_await ownId();
  const Json participants = chat.value("participants", Json());
  std::vector<std::string> others;
  for (const std::string& participant : texts(participants)) {
    // The user's own entry is left out, so the title names the other participants.
    if (participant != own) others.push_back(participant);
  }
  DiroConversationSummary result;
  for (const std::string& other : others) {
    // One after another, which costs little when warm() has already put the profiles into the
    // cache, as it has in load().
    const Json profile = co_await member(other);
    result.title += (result.title.empty() ? "" : ", ") + displayName(profile);
  }
  result.id = requiredId(chat);
  result.lastMessage = textOr(chat, "lastMessage");
  // The size is that of the raw list, so an entry that is not a text still counts. ["me", "u2"]
  // gives the peer "u2"; ["me", "u2", "u3"] gives none, and neither does ["me", 5], where no other
  // participant is left. sharePrayer() relies on this to confirm its recipient.
  if (chat.value("type", Json()) == "private" && participants.is_array() && participants.size() == 2 &&
      others.size() == 1) {
    result.peerUid = others.front();
  }
  co_return result;
}

DiroSocialMessage DiroOnlineAdapter::message(const Json& document) const {
  DiroSocialMessage result;
  const Json sender = document.value("senderId", Json());
  if (sender.is_string()) result.senderId = sender.get<std::string>();
  // Needs a sender and a known own id. While ownId_ is empty, no message counts as the user's own.
  result.mine = result.senderId && ownId_ && *result.senderId == *ownId_;
  result.id = requiredId(document);
  result.text = textOr(document, "text");
  if (result.mine) {
    result.senderName = "You";
  } else if (!result.senderId) {
    result.senderName = "Community member";
  } else {
    auto profile = members_.find(*result.senderId);
    // Reads the cache without fetching. A sender who is not cached is converted from an empty
    // object and appears as "Community member".
    result.senderName = displayName(profile == members_.end() ? Json::object() : profile->second);
  }
  // An absent "bundleId" is accepted, but one that is present must be a text: a null fails as
  // well.
  if (document.contains("bundleId") && !document["bundleId"].is_string()) {
    throw FormatError("The Online message's \"bundleId\" is not a text.");
  }
  result.isPrayer = document.value("isPrayer", Json()) == true;
  // conversationBubbles() sets the flag on its messages. Where it is absent the value reads as
  // null, which differs from false, so isMergeable() alone decides; an explicit false rules
  // merging out.
  result.mergeable = document.value("_bubbleMergeable", Json()) != false && DiroOnlineService::isMergeable(document);
  return result;
}

Task<std::vector<DiroSocialMessage>> DiroOnlineAdapter::convert(std::vector<Json> documents) {
  check();
  std::vector<std::string> senders;
  for (const Json& document : documents) {
    const Json sender = document.value("senderId", Json());
    if (sender.is_string()) senders.push_back(sender.get<std::string>());
  }
  // Has to come before the loop below, because message() takes sender names from the cache and
  // does not wait. Repeated senders are sorted out by warm().
  co_await warm(senders);
  std::vector<DiroSocialMessage> result;
  for (const Json& document : documents) result.push_back(message(document));
  check();
  co_return result;
}

// ---- Operations ------------------------------------------------------------------------------

Task<DiroSocialInitialData> DiroOnlineAdapter::load() {
  check();
  Json own = co_await service_->profile();
  check();
  // The bound uid serves as own id from here on, so ownId() needs no request of its own.
  ownId_ = boundUid_;
  // Emptied before the own profile is stored on the next line; the other way round that entry
  // would be lost. It also makes a repeated load() fetch all other profiles anew.
  resetCaches();
  members_[*ownId_] = own;

  std::vector<Task<std::vector<Json>>> both;
  both.push_back(service_->activeRooms());
  both.push_back(service_->recentChats());
  std::vector<std::vector<Json>> fetched = co_await detail::awaitAll(std::move(both));
  check();
  // The results stand in the order in which the tasks were added: rooms first, chats second.
  const std::vector<Json>& rooms = fetched[0];
  const std::vector<Json>& chats = fetched[1];

  const std::vector<std::string> vadovIds = texts(own.value("vadovIds", Json()));
  // Contacts and participants go into one list, so one warm() call covers both loops below.
  // Someone who is a contact and also takes part in three chats is fetched once.
  std::vector<std::string> wanted = vadovIds;
  for (const Json& chat : chats) {
    for (const std::string& participant : texts(chat.value("participants", Json()))) wanted.push_back(participant);
  }
  co_await warm(wanted);

  DiroSocialInitialData data = DiroSocialInitialData::empty();
  // The order of "vadovIds" is kept for the contacts.
  for (const std::string& vadov : vadovIds) data.contacts.push_back(contactRecord(co_await member(vadov)));
  for (const Json& chat : chats) data.conversations.push_back(co_await summary(chat));
  check();
  data.profile = profileRecord(own);
  for (const Json& room : rooms) {
    data.rooms.push_back(roomRecord(room));
    const std::vector<std::string> participants = texts(room.value("participants", Json()));
    // Membership is derived from the room's own participant list, using the id set above.
    if (std::find(participants.begin(), participants.end(), *ownId_) != participants.end()) {
      data.joinedRoomIds.insert(data.rooms.back().id);
    }
  }
  co_return data;
}

Task<DiroSocialBubbleSnapshot> DiroOnlineAdapter::bubbles(std::string chatId) {
  DiroOnlineBubbleSnapshot snapshot = co_await service_->conversationBubbles(chatId);
  check();
  std::vector<Json> known;
  // messagesById also holds older group members that the message list may not show. They become
  // the parts, while snapshot.messages becomes the visible list.
  for (const auto& [id, message] : snapshot.messagesById) known.push_back(message);
  DiroSocialBubbleSnapshot result;
  const std::vector<DiroSocialMessage> parts = co_await convert(known);
  for (const DiroSocialMessage& message : parts) result.parts[message.id] = message;
  // The senders are mostly cached by the conversion above, so this one rarely needs requests.
  result.messages = co_await convert(snapshot.messages);
  result.layout = snapshot.bubbleGroups;
  co_return result;
}

Task<DiroSocialActionResult> DiroOnlineAdapter::sharePrayer(DiroPrayerDraft draft) {
  // Read from the service and not from the cache, so the contact list is current at the moment of
  // sending.
  Json own = co_await service_->profile();
  check();
  const Json vadovIds = own.value("vadovIds", Json());
  // The uid is dereferenced after the test that it is set; a draft without a recipient ends in the
  // same error as one addressed to a stranger.
  const bool known = draft.recipientUid && vadovIds.is_array() &&
                     std::find(vadovIds.begin(), vadovIds.end(), Json(*draft.recipientUid)) != vadovIds.end();
  if (!known) throw StateError(kChooseVadov);
  Json chat = co_await service_->beginConversationByUid(*draft.recipientUid);
  check();
  DiroConversationSummary conversation = co_await summary(chat);
  // peerUid is empty unless the chat is a private one between two people, so a group chat or a
  // different partner is refused here, before any text is sent.
  if (conversation.peerUid != draft.recipientUid) throw StateError(kRecipientChanged);
  co_await collaboration_->send(conversation.id, draft.text, /*isPrayer=*/true);
  co_return DiroSocialActionResult{true, "Prayer sent."};
}

Task<Json> DiroOnlineAdapter::loadPersonalStats() {
  return scoped<Json>([this] { return service_->profile(); });
}

Task<void> DiroOnlineAdapter::savePersonalProfile(std::string displayName, std::string templeName, std::string handle,
                                                  std::string aboutMe) {
  return scoped<void>([this, displayName, templeName, handle, aboutMe] {
    // The service takes these texts in another order than this method does. All four are texts, so
    // the compiler would not notice a swap.
    return service_->saveProfile(aboutMe, displayName, handle, templeName);
  });
}

messenger::DiroSocialAdapter DiroOnlineAdapter::adapter() {
  using messenger::DiroSocialAdapter;
  // The closures below hold this pointer, so the returned record keeps the adapter alive for as
  // long as it exists.
  auto self = shared_from_this();
  DiroSocialAdapter record;
  record.openAirdrop = [self](Gtk::Widget& context, DiroConversationSummary conversation) {
    // The widget is captured by reference, so it must outlive the task.
    return self->scoped<std::optional<bool>>([self, &context, conversation]() -> Task<std::optional<bool>> {
      if (!self->giftOpener_) co_return std::nullopt;
      co_return co_await self->giftOpener_(context, conversation);
    });
  };
  record.profile = [self](std::string uid) {
    return self->scoped<DiroSocialProfile>([self, uid]() -> Task<DiroSocialProfile> {
      // Asks the service directly, so an opened profile is current even when an older copy is
      // cached.
      co_return profileRecord(co_await self->service_->profile(uid));
    });
  };
  record.remote = true;
  // Handed over as it is: calls made on it directly do not pass through scoped().
  record.collaboration = collaboration_;
  record.load = [self] { return self->scoped<DiroSocialInitialData>([self] { return self->load(); }); };
  record.roomMessages = [self](std::string roomId) {
    return self->scoped<std::vector<DiroSocialMessage>>([self, roomId]() -> Task<std::vector<DiroSocialMessage>> {
      co_return co_await self->convert(co_await self->service_->messages("rooms/" + roomId));
    });
  };
  record.chatMessages = [self](std::string chatId) {
    return self->scoped<std::vector<DiroSocialMessage>>([self, chatId]() -> Task<std::vector<DiroSocialMessage>> {
      co_return co_await self->convert(co_await self->service_->messages("chats/" + chatId));
    });
  };
  record.conversation = [self](std::string chatId) {
    return self->scoped<DiroConversationSummary>([self, chatId]() -> Task<DiroConversationSummary> {
      Json chat = co_await self->service_->conversation(chatId);
      // The chat was fetched during a wait, so the user is checked again before more profiles are
      // requested for it.
      self->check();
      co_return co_await self->summary(std::move(chat));
    });
  };
  record.conversationBubbles = [self](std::string chatId) {
    return self->scoped<DiroSocialBubbleSnapshot>([self, chatId] { return self->bubbles(chatId); });
  };
  record.changeBubbles = [self](std::string chatId, std::string source, std::string destination) {
    return self->scoped<void>([self, chatId, source, destination] {
      return self->service_->changeBubbles(chatId, source, destination);
    });
  };
  // Takes a function and not a started task, so that the request is made inside scoped(), after
  // its first check.
  auto summarised = [self](std::function<Task<Json>()> begin) {
    return self->scoped<DiroConversationSummary>([self, begin]() -> Task<DiroConversationSummary> {
      Json chat = co_await begin();
      self->check();
      co_return co_await self->summary(std::move(chat));
    });
  };
  record.beginConversation = [self, summarised](std::string handle) {
    return summarised([self, handle] { return self->service_->beginConversation(handle); });
  };
  record.beginConversationByUid = [self, summarised](std::string uid) {
    return summarised([self, uid] { return self->service_->beginConversationByUid(uid); });
  };
  auto contact = [self](std::function<Task<Json>()> add) {
    // The same pattern for calls that answer with a profile, which is converted without any
    // further request.
    return self->scoped<DiroContact>([add]() -> Task<DiroContact> { co_return contactRecord(co_await add()); });
  };
  record.addVadov = [self, contact](std::string handle) {
    return contact([self, handle] { return self->service_->addVadov(handle); });
  };
  record.addVadovByUid = [self, contact](std::string uid) {
    return contact([self, uid] { return self->service_->addVadovByUid(uid); });
  };
  record.setMembership = [self](std::string roomId, bool join) {
    return self->scoped<DiroSocialActionResult>([self, roomId, join]() -> Task<DiroSocialActionResult> {
      co_await self->service_->setMembership(roomId, join);
      // Reached when the service call did not throw. Failures travel as exceptions, not as a
      // result with false.
      co_return DiroSocialActionResult{true, join ? "Joined room." : "Left room."};
    });
  };
  record.backendName = "Firebase";
  record.sendMessage = [self](DiroConversationDraft draft) {
    return self->scoped<DiroSocialActionResult>([self, draft]() -> Task<DiroSocialActionResult> {
      // Conversation messages go through the collaboration, while room posts below go to the
      // service.
      co_await self->collaboration_->send(draft.chatId, draft.text, draft.isPrayer);
      co_return DiroSocialActionResult{true, "Message sent."};
    });
  };
  record.postToRoom = [self](DiroRoomDraft draft) {
    return self->scoped<DiroSocialActionResult>([self, draft]() -> Task<DiroSocialActionResult> {
      co_await self->service_->postMessage("rooms/" + draft.roomId, draft.text);
      co_return DiroSocialActionResult{true, "Posted to Kaelo Online."};
    });
  };
  record.sharePrayer = [self](DiroPrayerDraft draft) {
    return self->scoped<DiroSocialActionResult>([self, draft] { return self->sharePrayer(draft); });
  };
  record.saveProfile = [self](messenger::DiroSocialProfile profile) {
    return self->scoped<DiroSocialActionResult>([self, profile]() -> Task<DiroSocialActionResult> {
      // Passes no temple name, unlike savePersonalProfile(); the service's default applies.
      co_await self->service_->saveProfile(profile.aboutMe, profile.displayName, profile.handle);
      co_return DiroSocialActionResult{true, "Shared profile saved."};
    });
  };
  return record;
}

}  // namespace diro::accounts
