/*
 * Checks the state a VeshSession keeps in memory and the record types it holds. The session tests
 * start from nothing or from a DiroSocialInitialData, change the session the way pages would, then
 * call applyRemote and compare what the load replaced with what survived it. The record tests
 * cover copying a profile, the built-in world room and the text forms of the two navigation enums.
 * Checks compare whole records by value, and each test builds its own data, so local ids start
 * again from 1 in each session.
 */
#include <diro/messenger/social_navigation.h>
#include <diro/messenger/social_records.h>
#include <diro/messenger/vesh_session.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::messenger {
namespace {

using ::testing::ElementsAre;

// The id doubles as the text, so a message built again from the same id equals the first one and
// can serve as the expected value.
DiroSocialMessage message(const std::string& id) { return DiroSocialMessage{.id = id, .text = id}; }

TEST(VeshSession, StartsFromTheEmptyDataSet) {
  VeshSession session;
  EXPECT_EQ(session.profile.displayName, "Kaelo Online Member");
  EXPECT_EQ(session.profile, DiroSocialProfile::defaultProfile());
  EXPECT_TRUE(session.conversations.empty());
  EXPECT_TRUE(session.messages.empty());
  EXPECT_TRUE(session.rooms.empty());
  EXPECT_TRUE(session.contacts.empty());
  EXPECT_TRUE(session.joinedRoomIds.empty());
  EXPECT_EQ(session.prayerText, "");
  EXPECT_EQ(session.counter, 0);
  // Ties the two ways of making an empty data set together: a default field value that drifts away
  // from empty() fails here.
  EXPECT_EQ(DiroSocialInitialData::empty(), DiroSocialInitialData{});
}

TEST(VeshSession, OneCounterNumbersEveryKindOfLocalId) {
  VeshSession session;
  // The prefix takes no part in the numbering. The counter holds the last number handed out, so
  // the first id ends in 1 and the first contact gets 2, not a 1 of its own.
  EXPECT_EQ(session.nextId("private-room"), "private-room-local-1");
  EXPECT_EQ(session.nextId("contact"), "contact-local-2");
  EXPECT_EQ(session.nextId("mail"), "mail-local-3");
  EXPECT_EQ(session.counter, 3);
}

TEST(VeshSession, ApplyRemoteReplacesWhatALoadCarriesAndKeepsTheRest) {
  DiroSocialInitialData first;
  first.rooms = {DiroPublicRoom::world()};
  // Two threads, because messages are replaced per key: the later load names only "replaced", so
  // "kept" must come through untouched.
  first.messages["kept"] = {message("k1")};
  first.messages["replaced"] = {message("old1"), message("old2")};
  VeshSession session(first);

  // What the pages did during the session.
  session.rooms.push_back(DiroPublicRoom{.id = session.nextId("private-room"), .isPrivate = true,
                                         .localDraft = true});
  // The three nextId calls in this block take 1 for the room, 2 for the contact and 3 for the mail
  // draft; the counter checks at the end rest on that.
  session.contacts.push_back(DiroContact{.id = session.nextId("contact"), .local = true});
  session.joinedRoomIds.insert("old-room");
  session.mailItems.push_back(DiroMailItem{.id = "m1"});
  session.messageDrafts["chat"] = "half a sentence";
  session.roomDrafts["public_room"] = "hello";
  session.mailDrafts.push_back(DiroMailDraft{.id = session.nextId("mail")});
  session.prayerDrafts.push_back(DiroPrayerDraft{.text = "for rain"});
  session.prayerText = "Lord,";

  DiroSocialInitialData load;
  load.profile = DiroSocialProfile::defaultProfile().copyWith("about", "Ada", "ada", "Oslo");
  load.conversations = {DiroConversationSummary{.id = "c1", .title = "Bo", .peerUid = "bo"}};
  load.rooms = {DiroPublicRoom{.id = "r1", .name = "Community room"}};
  load.contacts = {DiroContact{.id = "bo", .name = "Bo"}};
  load.joinedRoomIds = {"r1"};
  // One new message stands against two old ones, so appending to the thread would leave three and
  // fail.
  load.messages["replaced"] = {message("new1")};
  session.applyRemote(load);

  EXPECT_EQ(session.profile.displayName, "Ada");
  EXPECT_EQ(session.conversations, load.conversations);
  // Rooms are replaced as a whole list: the world room from the first load and the local draft
  // room are both gone.
  EXPECT_EQ(session.rooms, load.rooms);
  EXPECT_EQ(session.contacts, load.contacts);
  EXPECT_THAT(session.joinedRoomIds, ElementsAre("r1"));
  EXPECT_THAT(session.messages["replaced"], ElementsAre(message("new1")));
  EXPECT_THAT(session.messages["kept"], ElementsAre(message("k1")));

  EXPECT_THAT(session.mailItems, ElementsAre(DiroMailItem{.id = "m1"}));
  EXPECT_EQ(session.messageDrafts["chat"], "half a sentence");
  EXPECT_EQ(session.roomDrafts["public_room"], "hello");
  EXPECT_EQ(session.mailDrafts.size(), 1u);
  EXPECT_EQ(session.prayerDrafts.size(), 1u);
  EXPECT_EQ(session.prayerText, "Lord,");
  // A load must not reset the counter. Starting again from 0 would hand out contact-local-2 a
  // second time after two more calls.
  EXPECT_EQ(session.counter, 3);
  EXPECT_EQ(session.nextId("contact"), "contact-local-4");
}

TEST(VeshSession, KeepsItsOwnCopiesOfTheData) {
  DiroSocialInitialData data;
  data.messages["chat"] = {message("a")};
  VeshSession session(data);
  // This push must reach only the session's list. If the session shared storage with data,
  // applyRemote would bring "b" back and both checks below would see two messages.
  session.messages["chat"].push_back(message("b"));
  session.applyRemote(data);
  EXPECT_THAT(session.messages["chat"], ElementsAre(message("a")));
  EXPECT_THAT(data.messages["chat"], ElementsAre(message("a")));
}

TEST(SocialRecords, ProfileCopyKeepsTheNumbers) {
  // Covers a whole number, a fraction and an absent value, so a copy that converts or drops one of
  // them shows up.
  DiroSocialProfile profile{.displayName = "Ada", .handle = "ada", .aboutMe = "hi",
                            .location = "Oslo", .ringCount = DiroSocialNumber{std::int64_t{3}},
                            .altarLevel = DiroSocialNumber{2.5}, .points = std::nullopt,
                            .rewardLevel = DiroSocialNumber{std::int64_t{7}}};
  // The arguments are about, display name, handle and location, in that order. They are all text,
  // so a swapped pair still compiles; four different values make it fail here.
  DiroSocialProfile copy = profile.copyWith("new about", "Ada L.", "adal", "Bergen");
  EXPECT_EQ(copy.aboutMe, "new about");
  EXPECT_EQ(copy.displayName, "Ada L.");
  EXPECT_EQ(copy.handle, "adal");
  EXPECT_EQ(copy.location, "Bergen");
  EXPECT_EQ(copy.ringCount, profile.ringCount);
  EXPECT_EQ(copy.altarLevel, profile.altarLevel);
  EXPECT_EQ(copy.points, std::nullopt);
  EXPECT_EQ(copy.rewardLevel, profile.rewardLevel);
}

TEST(SocialRecords, TheWorldRoomAndTheEnumsTextForms) {
  DiroPublicRoom world = DiroPublicRoom::world();
  EXPECT_EQ(world.id, "public_room");
  EXPECT_EQ(world.name, "Kaelo World");
  EXPECT_EQ(world.description, "Community chat with Prayer Mode.");
  EXPECT_EQ(world.icon, DiroPublicRoomIcon::forumRounded);
  EXPECT_EQ(world.participantCount, 0);
  EXPECT_FALSE(world.autoThread || world.isPrivate || world.localDraft);

  std::vector<std::string> sections;
  for (DiroSocialSection section : kDiroSocialSections) sections.push_back(toString(section));
  // ElementsAre fixes length and order too, so adding or moving an entry in the section list
  // breaks this check.
  EXPECT_THAT(sections, ElementsAre("DiroSocialSection.home", "DiroSocialSection.conversations",
                                    "DiroSocialSection.rooms", "DiroSocialSection.mail",
                                    "DiroSocialSection.more"));
  std::vector<std::string> destinations;
  for (DiroSocialDestination destination : kDiroSocialDestinations) {
    destinations.push_back(toString(destination));
  }
  EXPECT_THAT(destinations,
              ElementsAre("DiroSocialDestination.world", "DiroSocialDestination.trending",
                          "DiroSocialDestination.recent", "DiroSocialDestination.vadov",
                          "DiroSocialDestination.profile"));
  // name() gives the bare enumerator, while toString() puts the type name and a dot in front.
  EXPECT_EQ(name(DiroSocialSection::more), "more");
  EXPECT_EQ(name(DiroSocialDestination::vadov), "vadov");
}

}  // namespace
}  // namespace diro::messenger
