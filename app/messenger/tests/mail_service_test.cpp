/*
 * Runs the mail service for a signed-in account against an in-memory mailbox and checks both
 * directions: what typed input becomes in the request, and which replies are accepted as records.
 * Bad input has to fail before a call goes out, and one bad part makes a whole reply fail. A test
 * either lets the fake mailbox answer from its own state or scripts the next reply of one
 * function. Most outcomes are compared as a text, the failure's message or "" for success.
 */
#include <diro/messenger/mail_service.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_mailbox.h>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {
namespace {

using accounts::testing::SignedInTestAccount;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::FakeMailbox;
using diro::testing::ScriptedResponse;
using platform::Json;
using platform::runUntilComplete;
using platform::Task;

// These sentences are compared in full, so a change of wording in the service has to be made here
// as well.
constexpr const char* kBadName = "Use 3–32 letters, numbers, dots, dashes, or underscores.";
constexpr const char* kBadSubject = "The subject must be 160 characters or fewer.";
constexpr const char* kBadBody = "The message must be 50,000 characters or fewer.";
constexpr const char* kInvalidReply = "DIRO Mail returned an invalid reply.";
constexpr const char* kInvalidMailbox = "DIRO Mail returned an invalid mailbox.";
constexpr const char* kInvalidItem = "DIRO Mail returned an invalid item.";
constexpr const char* kInvalidShares = "DIRO Mail returned invalid share links.";
constexpr const char* kInvalidAddress = "DIRO Mail returned an invalid address.";

template <class T>
std::string failureOf(Task<T> task) {
  // Runs the task to its end and drops the result, so one helper serves calls that return an id, a
  // mailbox or an identity.
  try {
    runUntilComplete(std::move(task));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

std::vector<std::string> refs(int count) {
  std::vector<std::string> made;
  // Numbering makes the references distinct: refs(10) gives share-0 to share-9, and refs(0) an
  // empty list.
  for (int i = 0; i < count; ++i) made.push_back("share-" + std::to_string(i));
  return made;
}

std::string upper(std::string text) {
  // std::toupper is undefined for negative values other than EOF, and a char may be negative,
  // hence the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// 😀 is two UTF-16 units.
std::string emoji(int count) {
  std::string text;
  // Each round adds four UTF-8 bytes, so emoji(80) is 320 bytes long but counts as 160 units
  // against the subject limit.
  for (int i = 0; i < count; ++i) text += "\xF0\x9F\x98\x80";
  return text;
}

// The blanks around the sender and the subject and the line break after the body are there on
// purpose: they show which fields the service trims when it reads a reply.
Json item(const std::string& id, Json shareRefs = Json::array()) {
  return {{"messageId", id}, {"from", " bo@mail.example "}, {"to", "ada@mail.example"},
          {"subject", " Hello "}, {"body", "Body\n"}, {"veshShareRefs", std::move(shareRefs)}};
}

// A signed-in "ada" who holds the mail name "ada", and "bob" who holds "bob", on the in-memory
// DIRO Mail of the loopback fake backend.
class MailServiceTest : public ::testing::Test {
 protected:
  // Both names must exist in the fake before a test sends, as it refuses a recipient it does not
  // know.
  MailServiceTest() {
    mail.claim(account.uid, "ada");
    mail.claim("bob-uid", "bob");
  }

  // The order of these members matters, since they are initialised from top to bottom: mail needs
  // both suffix and account, and service needs the controller of account. The fake takes the
  // domain without the first character of the suffix.
  const std::string suffix = DiroMailService::buildMailDomainSuffix();
  SignedInTestAccount account{"ada"};
  FakeMailbox mail{account.backend, suffix.substr(1)};
  DiroMailService service = DiroMailService::forSession(account.controller);

  // Needs at least one recorded call of that function, because back() on an empty list is
  // undefined.
  Json lastCall(const char* function) const { return account.backend.calls(function).back().data; }
  std::string sendTo(const std::string& to) {
    // Everything except the recipient is valid, so a failure points to the name.
    return failureOf(service.send(to, "Hello", "Peace", {}, std::nullopt));
  }
  // The mailbox reply `reply` as the service reads it, or its failure.
  std::string loadFailure(const Json& reply, DiroMailFolder folder = DiroMailFolder::inbox) {
    // The reply is scripted before the call that is to receive it, and it stands in for what the
    // fake mailbox would have answered.
    account.backend.scriptNext(FakeMailbox::kGetMailbox, FakeFirebaseBackend::result(reply));
    return failureOf(service.getMailbox(folder));
  }
  DiroMailbox load(const Json& reply, DiroMailFolder folder = DiroMailFolder::inbox) {
    account.backend.scriptNext(FakeMailbox::kGetMailbox, FakeFirebaseBackend::result(reply));
    // A refused reply throws here and so fails the test; loadFailure() is the one to use when a
    // refusal is expected.
    return runUntilComplete(service.getMailbox(folder));
  }
};

TEST_F(MailServiceTest, ARecipientGoesOutAsTheBareLowerCaseName) {
  // The typed text has blanks around it, a capital letter and the suffix in capitals. All of that
  // is removed or lowered, which leaves "bob".
  std::string id = runUntilComplete(service.send("  Bob" + upper(suffix) + " \t", "Hello", "Peace", {}, std::nullopt));
  EXPECT_EQ(lastCall(FakeMailbox::kSendMail)["to"], "bob");
  runUntilComplete(service.send("BOB", "Hello", "Peace", {}, std::nullopt));
  EXPECT_EQ(lastCall(FakeMailbox::kSendMail)["to"], "bob");
  ASSERT_EQ(mail.box("bob-uid").inbox.size(), 2u);
  // The id is that of the first of the two messages and it stands at the back, as the fake puts
  // the newest message in front.
  EXPECT_EQ(mail.box("bob-uid").inbox.back()["messageId"], id);
  EXPECT_EQ(mail.box(account.uid).sent.size(), 2u);
}

TEST_F(MailServiceTest, MailNamesFollowTheRule) {
  struct Case {
    std::string typed;
    std::optional<std::string> sentAs;  // none: refused
  };
  // Two characters are too few and 33 too many, while 3 and 32 pass. Dots, dashes and underscores
  // are allowed inside a name but not at either end, and a letter outside ASCII is refused.
  const std::vector<Case> cases = {
      {"ab", std::nullopt},
      {"abc", "abc"},
      {std::string(32, 'a'), std::string(32, 'a')},
      {std::string(33, 'a'), std::nullopt},
      {"a" + std::string(30, '.') + "z", "a" + std::string(30, '.') + "z"},
      {"ABC.d_e-F", "abc.d_e-f"},
      {".abc", std::nullopt}, {"abc.", std::nullopt}, {"_abc", std::nullopt},
      {"abc_", std::nullopt}, {"-abc", std::nullopt}, {"abc-", std::nullopt},
      {"ab c", std::nullopt}, {"abç", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
      // The suffix alone is no name; an address with a blank before the suffix is none either.
      {suffix, std::nullopt}, {"abc " + suffix, std::nullopt},
      {"abc" + suffix + suffix, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.typed + "\"");
    // An accepted name also needs a holder, or the fake would refuse the message and the case
    // would fail for the wrong reason.
    if (c.sentAs) mail.claim("uid-" + *c.sentAs, *c.sentAs);
    const std::size_t before = account.backend.calls(FakeMailbox::kSendMail).size();
    EXPECT_EQ(sendTo(c.typed), c.sentAs ? "" : kBadName);
    if (c.sentAs) {
      EXPECT_EQ(lastCall(FakeMailbox::kSendMail)["to"], *c.sentAs);
    } else {
      // An unchanged count shows that the name was refused before any request was made.
      EXPECT_EQ(account.backend.calls(FakeMailbox::kSendMail).size(), before);
    }
  }
}

TEST_F(MailServiceTest, SubjectsAndBodiesAreHeldToTheirLimits) {
  struct Case {
    const char* name;
    std::string subject;
    std::string body;
    const char* failure;  // "" when sent
  };
  // Blanks around a subject are removed before it is measured, so 164 typed characters with 160
  // between the blanks pass. Control characters are judged by field: a subject may hold neither a
  // tab nor a delete character, while a body may hold tabs, line breaks, bell and backspace but no
  // form feed, vertical tab or escape.
  const std::vector<Case> cases = {
      {"a subject of 160", std::string(160, 's'), "b", ""},
      {"a subject of 161", std::string(161, 's'), "b", kBadSubject},
      {"160 UTF-16 units", emoji(80), "b", ""},
      {"162 UTF-16 units", emoji(81), "b", kBadSubject},
      {"160 and blanks around", "  " + std::string(160, 's') + "\t ", "b", ""},
      {"a tab inside the subject", "Hello\tthere", "b", kBadSubject},
      {"a delete character", "Hello\x7f", "b", kBadSubject},
      {"a body of 50,000", "s", std::string(50000, 'b'), ""},
      {"a body of 50,001", "s", std::string(50001, 'b'), kBadBody},
      {"tabs and line breaks", "s", "One\ttwo\r\nthree\nfour", ""},
      {"low control characters", "s", "bell \x07 back \x08", ""},
      {"a form feed", "s", "page\fbreak", kBadBody},
      {"a vertical tab", "s", "line\vbreak", kBadBody},
      {"an escape", "s", "esc \x1b", kBadBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(service.send("bob", c.subject, c.body, {}, std::nullopt)), c.failure);
    // A draft is held to the same limits as a message that is sent, with the same sentences.
    EXPECT_EQ(failureOf(service.saveDraft(std::nullopt, "bob", c.subject, c.body, {})), c.failure);
  }
  // What goes out is trimmed.
  runUntilComplete(service.send("bob", "  Hi  ", "\n Peace \n", {}, std::nullopt));
  EXPECT_EQ(lastCall(FakeMailbox::kSendMail)["subject"], "Hi");
  EXPECT_EQ(lastCall(FakeMailbox::kSendMail)["body"], "Peace");
}

TEST_F(MailServiceTest, ShareReferencesAndDraftIds) {
  struct Case {
    const char* name;
    std::vector<std::string> shares;
    std::optional<std::string> draftId;
    const char* failure;
  };
  // Blanks around a reference or a draft id are removed before the check, but one inside is an
  // error. The two differ when nothing is left: a blank reference is refused, a blank draft id
  // means that there is none.
  const std::vector<Case> cases = {
      {"ten references", refs(10), std::nullopt, ""},
      {"eleven references", refs(11), std::nullopt, "A message can contain up to 10 VESH Share links."},
      {"a reference with blanks around", {"  share-1 "}, std::nullopt, ""},
      {"a reference with a blank inside", {"share 1"}, std::nullopt, "Choose valid VESH Share links."},
      {"a reference starting with a dot", {".share"}, std::nullopt, "Choose valid VESH Share links."},
      {"a blank reference", {"  "}, std::nullopt, "Choose valid VESH Share links."},
      {"a reference of 129", {std::string(129, 'r')}, std::nullopt, "Choose valid VESH Share links."},
      {"a draft id with blanks around", {}, " draft:1 ", ""},
      {"a blank draft id", {}, "   ", ""},
      {"a draft id with a slash", {}, "drafts/1", "Choose a valid draft id."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(service.send("bob", "Hello", "", c.shares, c.draftId)), c.failure);
  }
  // Subject and body are both empty here, and the share link alone is enough for the message to
  // count as not empty.
  runUntilComplete(service.send("bob", "", "", {" share-1 "}, std::string(" draft:1 ")));
  EXPECT_EQ(lastCall(FakeMailbox::kSendMail),
            Json({{"to", "bob"}, {"subject", ""}, {"body", ""}, {"veshShareRefs", {"share-1"}}, {"draftId", "draft:1"}}));
  runUntilComplete(service.send("bob", "Hello", "", {}, std::string("  ")));
  // The key is still sent, with null as its value, when there is no draft id.
  EXPECT_TRUE(lastCall(FakeMailbox::kSendMail)["draftId"].is_null());
}

TEST_F(MailServiceTest, AnEmptyMessageIsNotSentButAnEmptyDraftIsSaved) {
  // Blanks and line breaks are trimmed first, so this message has nothing left to send.
  EXPECT_EQ(failureOf(service.send("bob", "  ", "\n", {}, std::nullopt)), "A DIRO Mail message cannot be empty.");
  EXPECT_TRUE(account.backend.calls(FakeMailbox::kSendMail).empty());
  // The first fault found is the one reported: the recipient before the rest.
  EXPECT_EQ(failureOf(service.send("b", std::string(161, 's'), "", {}, std::nullopt)), kBadName);
  // Subject, body and number of links are all wrong here, and the subject is the one reported. For
  // a draft, as the next check shows, the id is looked at before the recipient.
  EXPECT_EQ(failureOf(service.send("bob", std::string(161, 's'), "page\f", refs(11), std::nullopt)), kBadSubject);
  EXPECT_EQ(failureOf(service.saveDraft(std::string("bad id"), "b", "", "", {})), "Choose a valid draft id.");

  // A draft may lack a recipient. Both the blank id and the blank name go out as null, and the
  // fake then gives the draft an id of its own.
  std::string id = runUntilComplete(service.saveDraft(std::string(" "), "   ", " ", "", {}));
  EXPECT_EQ(lastCall(FakeMailbox::kSaveDraft),
            Json({{"draftId", nullptr}, {"to", nullptr}, {"subject", ""}, {"body", ""}, {"veshShareRefs", Json::array()}}));
  ASSERT_EQ(mail.box(account.uid).drafts.size(), 1u);
  EXPECT_EQ(mail.box(account.uid).drafts[0]["draftId"], id);
  // Saving it again with a recipient keeps its id.
  EXPECT_EQ(runUntilComplete(service.saveDraft(id, "BOB", "Later", "", {})), id);
  EXPECT_EQ(lastCall(FakeMailbox::kSaveDraft)["to"], "bob");
  // Sending the draft takes it out of Drafts.
  runUntilComplete(service.send("bob", "Later", "", {}, id));
  EXPECT_TRUE(mail.box(account.uid).drafts.empty());
}

TEST_F(MailServiceTest, MailboxRepliesAreCheckedWhole) {
  const std::string address = "ada" + suffix;
  struct Case {
    const char* name;
    Json reply;
    const char* failure;
  };
  // The cases about items say claimed is false because a claimed mailbox without an address fails
  // earlier, with the mailbox sentence, and the items would not be reached. The suffix is compared
  // as it stands: capitals that are accepted in a typed name are refused in a reply.
  const std::vector<Case> cases = {
      {"not a map", Json::array({1}), kInvalidReply},
      {"claimed without an address", {{"claimed", true}}, kInvalidMailbox},
      {"claimed with a blank address", {{"claimed", true}, {"address", "  "}}, kInvalidMailbox},
      {"an address of another domain", {{"claimed", false}, {"address", "ada@elsewhere.example"}}, kInvalidMailbox},
      {"the suffix in capitals", {{"claimed", true}, {"address", "ada" + upper(suffix)}}, kInvalidMailbox},
      {"items that are not a list", {{"claimed", false}, {"items", {{"a", 1}}}}, kInvalidMailbox},
      {"messages that are not a list", {{"claimed", false}, {"messages", "m1"}}, kInvalidMailbox},
      {"an item that is not a map", {{"claimed", false}, {"items", {item("m1"), "m2"}}}, kInvalidItem},
      {"an item without an id", {{"claimed", false}, {"items", {{{"subject", ""}, {"body", ""}, {"veshShareRefs", Json::array()}}}}}, kInvalidItem},
      {"an item id with a slash", {{"claimed", false}, {"items", {item("m/1")}}}, kInvalidItem},
      {"an item without share references", {{"claimed", false}, {"items", {item("m1", nullptr)}}}, kInvalidShares},
      {"eleven share references", {{"claimed", false}, {"items", {item("m1", refs(11))}}}, kInvalidShares},
      {"a share reference with a blank", {{"claimed", false}, {"items", {item("m1", {" share-1"})}}}, kInvalidShares},
      {"a share reference that is a number", {{"claimed", false}, {"items", {item("m1", {7})}}}, kInvalidShares},
  };
  for (const Case& c : cases) {
    // One faulty part is enough to refuse the reply, even when a good item stands beside it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadFailure(c.reply), c.failure);
  }
  // Subject and body must be texts; null and a number are both refused. A sender or recipient may
  // be missing, as the test of drafts further down shows.
  Json noSubject = item("m1");
  noSubject["subject"] = nullptr;
  EXPECT_EQ(loadFailure({{"items", {noSubject}}}), kInvalidItem);
  Json numberBody = item("m1");
  numberBody["body"] = 5;
  EXPECT_EQ(loadFailure({{"items", {numberBody}}}), kInvalidItem);
}

TEST_F(MailServiceTest, MailboxRepliesBecomeRecords) {
  const std::string address = "ada" + suffix;
  // An address makes the mailbox claimed even when "claimed" says false.
  DiroMailbox addressed = load({{"claimed", false}, {"address", "  " + address + " "}, {"mailName", "zed"}});
  EXPECT_TRUE(addressed.claimed);
  // The address is trimmed. The mail name in the reply does not match it, and the mailbox is
  // accepted all the same.
  EXPECT_EQ(addressed.address, address);
  EXPECT_TRUE(addressed.items.empty());

  // The text "yes" is no boolean and does not count as claimed, and a null address is the same as
  // none.
  DiroMailbox unclaimed = load({{"claimed", "yes"}, {"address", nullptr}});
  EXPECT_FALSE(unclaimed.claimed);
  EXPECT_EQ(unclaimed.address, std::nullopt);

  // "items" wins over "messages"; "messages" stands in when "items" is null.
  DiroMailbox both = load({{"claimed", true}, {"address", address}, {"items", {item("m1")}}, {"messages", {item("m2")}}});
  ASSERT_EQ(both.items.size(), 1u);
  EXPECT_EQ(both.items[0].id, "m1");
  DiroMailbox messages = load({{"address", address}, {"items", nullptr}, {"messages", {item("m2"), item("m3", {"s-1"})}}},
                              DiroMailFolder::sent);
  ASSERT_EQ(messages.items.size(), 2u);
  // The reply names no folder, so the record takes the one that was asked for.
  EXPECT_EQ(messages.folder, DiroMailFolder::sent);
  const DiroMailboxItem& read = messages.items[1];
  EXPECT_EQ(read.id, "m3");
  // The sender is trimmed, whereas subject and body keep their blanks and line breaks as received.
  EXPECT_EQ(read.from, "bo@mail.example");
  EXPECT_EQ(read.subject, " Hello ");
  EXPECT_EQ(read.body, "Body\n");
  EXPECT_EQ(read.shareRefs, std::vector<std::string>{"s-1"});
  EXPECT_FALSE(read.isDraft);

  // Drafts are known by their draft id; a missing sender or recipient is empty.
  Json draft = {{"draftId", " d1 "}, {"messageId", "m9"}, {"subject", ""}, {"body", ""}, {"veshShareRefs", Json::array()}};
  DiroMailbox drafts = load({{"claimed", true}, {"address", address}, {"items", {draft}}}, DiroMailFolder::drafts);
  ASSERT_EQ(drafts.items.size(), 1u);
  // The draft id is trimmed to "d1", and the message id "m9" beside it is ignored.
  EXPECT_EQ(drafts.items[0], (DiroMailboxItem{"d1", "", "", "", "", {}, true}));
  // In the drafts folder a message id does not stand in for a missing draft id, so the item is
  // refused.
  EXPECT_EQ(loadFailure({{"items", {item("m1")}}}, DiroMailFolder::drafts), kInvalidItem);

  // Neither list: an empty folder; the request names the folder and the limit.
  EXPECT_TRUE(load({{"claimed", true}, {"address", address}}).items.empty());
  EXPECT_EQ(lastCall(FakeMailbox::kGetMailbox), Json({{"folder", "inbox"}, {"limit", 50}}));
}

TEST_F(MailServiceTest, AClaimMustEchoTheName) {
  struct Case {
    const char* name;
    ScriptedResponse reply;
    const char* failure;
  };
  const std::string address = "zed" + suffix;
  // The typed name " Zed " becomes "zed", and the reply has to repeat exactly that name and its
  // address. In the first case name and address agree with each other but belong to "zee", which
  // is still refused.
  const std::vector<Case> cases = {
      {"another name", FakeFirebaseBackend::result({{"mailName", "zee"}, {"address", "zee" + suffix}}), kInvalidAddress},
      {"another address", FakeFirebaseBackend::result({{"mailName", "zed"}, {"address", "zed@elsewhere.example"}}), kInvalidAddress},
      {"no name", FakeFirebaseBackend::result({{"address", address}}), kInvalidReply},
      {"a blank address", FakeFirebaseBackend::result({{"mailName", "zed"}, {"address", " "}}), kInvalidReply},
      {"a name that is no text", FakeFirebaseBackend::result({{"mailName", 7}, {"address", address}}), kInvalidReply},
      {"no map", FakeFirebaseBackend::result("zed"), kInvalidReply},
      {"a refusal", FakeFirebaseBackend::callableError("ALREADY_EXISTS", "That DIRO Mail name is taken."),
       "That DIRO Mail name is taken."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    account.backend.scriptNext(FakeMailbox::kClaimName, c.reply);
    EXPECT_EQ(failureOf(service.claimName(" Zed ")), c.failure);
  }
  EXPECT_EQ(failureOf(service.claimName("z")), kBadName);

  // A fresh account claims through the fake; the echo is trimmed.
  mail.box(account.uid).mailName.reset();
  account.backend.scriptNext(FakeMailbox::kClaimName,
                             FakeFirebaseBackend::result({{"mailName", " zed "}, {"address", address + " "}}));
  EXPECT_EQ(runUntilComplete(service.claimName("ZED" + suffix)), (DiroMailIdentity{"zed", address}));
  EXPECT_EQ(lastCall(FakeMailbox::kClaimName), Json({{"mailName", "zed"}}));
  // This claim is not scripted. The fake answers it and afterwards holds the name in lower case.
  EXPECT_EQ(runUntilComplete(service.claimName("Ada2")), (DiroMailIdentity{"ada2", "ada2" + suffix}));
  EXPECT_EQ(mail.box(account.uid).mailName, "ada2");
}

TEST_F(MailServiceTest, SendAndSaveRepliesMustNameAnId) {
  struct Case {
    const char* name;
    Json reply;
    const char* failure;
  };
  // Each reply fills both ids, so one table serves sending, which reads messageId, and saving,
  // which reads draftId.
  const std::vector<Case> cases = {
      {"no id", Json::object(), kInvalidReply},
      {"a blank id", {{"messageId", " "}, {"draftId", " "}}, kInvalidReply},
      {"an id with a slash", {{"messageId", "m/1"}, {"draftId", "d/1"}}, kInvalidReply},
      {"an id that is a number", {{"messageId", 5}, {"draftId", 5}}, kInvalidReply},
      {"no map", Json::array(), kInvalidReply},
      {"ids with blanks around", {{"messageId", " m1 "}, {"draftId", " d1 "}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replies are scripted per function, so both can be set up before either call is made.
    account.backend.scriptNext(FakeMailbox::kSendMail, FakeFirebaseBackend::result(c.reply));
    account.backend.scriptNext(FakeMailbox::kSaveDraft, FakeFirebaseBackend::result(c.reply));
    EXPECT_EQ(failureOf(service.send("bob", "Hi", "", {}, std::nullopt)), c.failure);
    EXPECT_EQ(failureOf(service.saveDraft(std::nullopt, "bob", "Hi", "", {})), c.failure);
  }
  account.backend.scriptNext(FakeMailbox::kSendMail, FakeFirebaseBackend::result({{"messageId", " m1 "}}));
  // The id handed back to the caller is trimmed too.
  EXPECT_EQ(runUntilComplete(service.send("bob", "Hi", "", {}, std::nullopt)), "m1");
}

TEST_F(MailServiceTest, FailuresOfTheCallPassThroughUnchanged) {
  account.backend.scriptNext(FakeMailbox::kGetMailbox,
                             FakeFirebaseBackend::callableError("UNAVAILABLE", "Mail is resting.", 503));
  EXPECT_EQ(failureOf(service.getMailbox(DiroMailFolder::inbox)), "Mail is resting.");
  // The name is well formed and passes the service's own check; the refusal comes from the fake,
  // which knows nobody called that.
  EXPECT_EQ(failureOf(service.send("nobody", "Hi", "", {}, std::nullopt)), "No DIRO Mail user has that name.");

  // Without a session the authenticated call's own sentence comes back.
  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account.backend, account.config));
  DiroMailService without = DiroMailService::forSession(signedOut);
  EXPECT_EQ(failureOf(without.getMailbox(DiroMailFolder::inbox)), "Firebase connection is not available yet.");
  // Disposed while the backend and the configuration it was built on still exist.
  signedOut->dispose();
}

TEST_F(MailServiceTest, EachCallActsForWhoeverIsSignedInThen) {
  DiroMailbox before = runUntilComplete(service.getMailbox(DiroMailFolder::inbox));
  EXPECT_EQ(before.address, "ada" + suffix);
  // The new account can sign in but holds no mail name, which is why its mailbox comes back
  // unclaimed below.
  const std::string other = account.backend.addAccount(accounts::DiroUsername::firebaseEmail("cyd"),
                                                        SignedInTestAccount::kPassword);
  ASSERT_TRUE(runUntilComplete(account.controller->signIn("cyd", SignedInTestAccount::kPassword)));
  DiroMailbox after = runUntilComplete(service.getMailbox(DiroMailFolder::inbox));
  EXPECT_FALSE(after.claimed);
  // The service was made while "ada" was signed in and is not made anew. The uid of the last call
  // shows that it asks the controller for the session on each call instead of keeping the first
  // one.
  EXPECT_EQ(account.backend.calls(FakeMailbox::kGetMailbox).back().uid, other);
}

}  // namespace
}  // namespace diro::messenger
