/*
 * Checks how received and sent shares are grouped for display, and how the per-user records that
 * steer the grouping are read and written. Collection definitions claim senders, group records
 * join shares by id, folder trees hang on group ids, and remembered copies bring back shares that
 * are no longer listed. The later tests put these together in a DiroVeshLibrary and derive orbs
 * from it, then collections from the orbs. Stored text may be damaged, so the decoders drop or
 * refuse what does not read and do not fail. Encoded forms are compared as exact text, which fixes
 * member order as well as content.
 */
#include <diro/cloud/shared_file_collections.h>
#include <diro/cloud/vesh_library.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::cloud {
namespace {

using platform::OrderedJson;
using ::testing::ElementsAre;

// Builds a share received by "me" with fixed size and time, so that tests differ only in what they
// pass. An empty file name becomes the id plus ".txt", so the share "s4" carries "s4.txt".
DiroVeshShare share(const std::string& id, const std::string& sender, bool opened = false,
                    const std::string& senderName = "", const std::string& fileName = "") {
  DiroVeshShare made;
  made.shareId = id;
  made.senderUid = sender;
  made.receiverUid = "me";
  made.senderName = senderName;
  made.fileId = "1700000000000_" + id;
  made.fileName = fileName.empty() ? id + ".txt" : fileName;
  made.sizeBytes = 3;
  made.opened = opened;
  made.createdAt = "2026-01-01T00:00:00.000Z";
  return made;
}

std::vector<std::string> idsOf(const std::vector<DiroVeshShare>& shares) {
  std::vector<std::string> ids;
  for (const DiroVeshShare& s : shares) ids.push_back(s.shareId);
  return ids;
}

// An orb is itself a list of shares, so the overload above does the inner work. Comparing nested
// ids shows grouping and order at once.
std::vector<std::vector<std::string>> idsOf(const std::vector<DiroVeshOrb>& orbs) {
  std::vector<std::vector<std::string>> ids;
  for (const DiroVeshOrb& orb : orbs) ids.push_back(idsOf(orb));
  return ids;
}

// ---- Definitions -----------------------------------------------------------------------------

TEST(SharedCollectionDefinitionsTest, DecodingKeepsTheFirstClaimOfEverySenderAndDropsWhatDoesNotRead) {
  struct Case {
    const char* text;
    std::vector<DiroSharedCollectionDefinition> expected;
  };
  // In the first case "a" claims u2, which leaves "b" without senders, so it disappears. In the
  // second, entries with a blank id, a blank name, senders that are no list or a numeric id are
  // dropped and claim nothing, so "e" still gets u1. Its texts are trimmed, and the number, the
  // repeat and the empty sender are skipped.
  const std::vector<Case> cases = {
      {R"([{"id":"a","name":"A","senderUids":["u1","u2"]},{"id":"b","name":"B","senderUids":["u2"]}])",
       {{"a", "A", {"u1", "u2"}}}},
      {R"([{"id":"  ","name":"A","senderUids":["u1"]},{"id":"b","name":" ","senderUids":["u1"]},
          {"id":"c","name":"C","senderUids":"u1"},{"id":7,"name":"D","senderUids":["u1"]},
          {"id":" e ","name":" E ","senderUids":[" u1 ",3,"u1","","u3"]}])",
       {{"e", "E", {"u1", "u3"}}}},
      {"not json", {}},
      {R"({"id":"a","name":"A","senderUids":["u1"]})", {}},
      {"[1, null, \"x\"]", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decodeDiroSharedCollectionDefinitions(c.text), c.expected);
  }
}

TEST(SharedCollectionDefinitionsTest, EncodingReadsBackAsTheSameDefinitions) {
  const std::vector<DiroSharedCollectionDefinition> definitions = {{"group_1", "Acme \"Ltd\"", {"u2", "u1"}},
                                                                   {"sender_u3", "Carol", {"u3"}}};
  const std::string text = encodeDiroSharedCollectionDefinitions(definitions);
  // The senders stay in the order given, u2 before u1. Order matters, since a collection without a
  // name takes that of its first sender.
  EXPECT_EQ(text, R"([{"id":"group_1","name":"Acme \"Ltd\"","senderUids":["u2","u1"]},)"
                  R"({"id":"sender_u3","name":"Carol","senderUids":["u3"]}])");
  EXPECT_EQ(decodeDiroSharedCollectionDefinitions(text), definitions);
}

TEST(SharedCollectionDefinitionsTest, DerivingGivesTheDefinedCollectionsThenOnePerUnclaimedSender) {
  // Sender ids and names are trimmed before use: " u1" in s3 is the same sender as u1 in s1, and
  // would otherwise form a collection of its own.
  const std::vector<DiroVeshShare> shares = {share("s1", "u1", false, " Ann "), share("s2", "u3", false, "Cy"),
                                             share("s3", " u1", true, "Annie")};
  const std::vector<DiroSharedFileCollection> collections =
      deriveDiroSharedFileCollections({{"a", "Alpha", {"u1", "u2"}}}, shares);
  ASSERT_EQ(collections.size(), 2u);
  EXPECT_EQ(collections[0].id, "a");
  EXPECT_EQ(collections[0].name, "Alpha");
  // u2 is defined but has sent nothing, so the derived collection leaves it out. The definition
  // itself keeps it for later shares.
  EXPECT_THAT(collections[0].senderUids, ElementsAre("u1"));
  EXPECT_THAT(idsOf(collections[0].shares), ElementsAre("s1", "s3"));
  // s1 is unopened and s3 is opened, so one of the two counts.
  EXPECT_EQ(collections[0].unreadCount(), 1);
  EXPECT_EQ(collections[1].id, "sender_u3");
  EXPECT_EQ(collections[1].name, "Cy");
  EXPECT_EQ(collections[1].unreadCount(), 1);

  // A blank id and name take the derived forms; a definition without current shares yields
  // nothing but still claims its senders.
  const std::vector<DiroSharedFileCollection> derived = deriveDiroSharedFileCollections(
      {{"gone", "Gone", {"u9"}}, {" ", " ", {"u3", "u1"}}}, shares);
  ASSERT_EQ(derived.size(), 1u);
  EXPECT_EQ(derived[0].id, "collection_u3_u1");
  EXPECT_EQ(derived[0].name, "Cy");
  EXPECT_THAT(idsOf(derived[0].shares), ElementsAre("s1", "s2", "s3"));
  // A sender without a name is named by its uid; blank senders are left out.
  const auto plain = deriveDiroSharedFileCollections({}, {share("s4", "u4"), share("s5", "  ")});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].name, "u4");
}

TEST(SharedCollectionDefinitionsTest, MergingRenamingAndUnmergingChangeOnlyWhatTheyName) {
  const std::vector<DiroSharedCollectionDefinition> start = {
      {"a", "A", {"u1", "u2"}}, {"b", "B", {"u1"}}, {"c", "C", {"u3"}}};
  // Merging takes the named senders away from the definitions that held them. "a" keeps u2, "b"
  // held only u1 and vanishes, and the new definition goes to the end with its id and name
  // trimmed. Blank senders and the second u1 are skipped, while u4 needs no earlier definition.
  const auto merged = mergeDiroSharedCollectionDefinitions(" g ", start, "  Acme  ", {" u1 ", "", "u4", "u1"});
  EXPECT_EQ(merged, (std::vector<DiroSharedCollectionDefinition>{
                        {"a", "A", {"u2"}}, {"c", "C", {"u3"}}, {"g", "Acme", {"u1", "u4"}}}));
  // With no usable sender left there is nothing to merge, so no empty definition "g" appears.
  EXPECT_EQ(mergeDiroSharedCollectionDefinitions("g", start, "X", {" ", ""}), start);

  const auto renamed = renameDiroSharedCollectionDefinition(merged, "c", "  Carol & co ");
  EXPECT_EQ(renamed[1], (DiroSharedCollectionDefinition{"c", "Carol & co", {"u3"}}));
  EXPECT_EQ(renamed[0], merged[0]);
  EXPECT_EQ(renamed[2], merged[2]);

  // Unmerging only removes the definition. u1 does not go back to "a", where it was before the
  // merge, and so becomes an unclaimed sender.
  EXPECT_EQ(unmergeDiroSharedCollectionDefinition(renamed, "g"),
            (std::vector<DiroSharedCollectionDefinition>{renamed[0], renamed[1]}));
  EXPECT_EQ(unmergeDiroSharedCollectionDefinition(renamed, "none"), renamed);
}

// ---- The per-user records ---------------------------------------------------------------------

TEST(VeshLibraryRecordsTest, AGroupsRecordWithAValueThatIsNoListIsIgnoredWhole) {
  // Inside a list a value that is no text is skipped, and an empty list is kept as a group. A
  // group whose value is no list is graver: below, the 5 under g2 discards the valid g1 too.
  EXPECT_EQ(decodeDiroVeshGroups(R"({"g1":["s1",2,"s2"],"g2":[]})"),
            (DiroVeshGroups{{"g1", {"s1", "s2"}}, {"g2", {}}}));
  for (const char* text : {R"({"g1":["s1"],"g2":5})", "[]", "nonsense", ""}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(decodeDiroVeshGroups(text).empty());
  }
  // Groups are written in their given order, not sorted by id. The order carries meaning, because
  // the first group naming a share takes it.
  EXPECT_EQ(encodeDiroVeshGroups({{"g2", {"s2"}}, {"g1", {"s1", "s3"}}}), R"({"g2":["s2"],"g1":["s1","s3"]})");
}

TEST(VeshLibraryRecordsTest, FolderTreesAndRememberedCopiesFallBackToEmptyAsAWhole) {
  EXPECT_EQ(decodeDiroVeshFolderTrees(R"({"g":[{"name":"Docs","ids":["s1"]}]})").size(), 1u);
  // In the first text the tree under g is valid, but the 1 under h is no folder object, and that
  // empties the whole record.
  for (const char* text : {R"({"g":[{"name":"Docs"}],"h":[1]})", R"({"g":{"name":"Docs"}})", "[]", "{"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(decodeDiroVeshFolderTrees(text), OrderedJson::object());
  }
  // The same rule holds for copies: s2 is text, so the readable s1 is lost with it.
  EXPECT_EQ(decodeDiroVeshRememberedCopies(R"({"s1":{"share":{}},"s2":"x"})"), OrderedJson::object());
  EXPECT_EQ(decodeDiroVeshRememberedCopies(R"({"s1":{"share":{}}})").size(), 1u);
  // Only the trees of groups that exist are kept, in stored order.
  const OrderedJson trees = decodeDiroVeshFolderTrees(R"({"g2":[{"name":"B"}],"old":[],"g1":[{"name":"A"}]})");
  // "old" names no existing group and is dropped. g2 stays ahead of g1 although the groups are
  // passed the other way round.
  EXPECT_EQ(diroVeshFolderTreesOf(trees, {{"g1", {"s1"}}, {"g2", {"s2"}}}).dump(), R"({"g2":[{"name":"B"}],"g1":[{"name":"A"}]})");
}

TEST(VeshLibraryRecordsTest, ARememberedCopyReadsBackAsAnOpenedShareOfItsOwnReceiverOnly) {
  DiroVeshShare original = share("s1", "u1", false, "Ann", "notes.txt");
  original.message = "hello";
  // The next two members are set so that their absence from the record can be seen: neither the
  // download address nor the sender's flag is stored.
  original.downloadUrl = "https://example.invalid/x";
  original.senderDirav = true;
  DiroOrbFile cloud{.dirav = true, .id = "f1", .uid = "me", .sphereId = "loading_dock", .name = "notes.txt",
                    .sizeBytes = 3, .storagePath = "orb/me/loading_dock/up/f1-notes.txt", .contentType = "text/plain"};
  // The record leaves out the share id, which is its key in the library and is passed in again on
  // reading. The last argument becomes receiverDirav. With no local path given, there is no "path"
  // member at all.
  const OrderedJson record = diroVeshRememberedCopyRecord(original, "me", std::nullopt, cloud, false);
  EXPECT_EQ(record.dump(),
            R"({"share":{"senderUid":"u1","receiverUid":"me","senderName":"Ann","fileId":"1700000000000_s1",)"
            R"("fileName":"notes.txt","sizeBytes":3,"message":"hello","createdAt":"2026-01-01T00:00:00.000Z",)"
            R"("receiverDirav":false},"cloud":{"id":"f1","uid":"me","sphereId":"loading_dock","name":"notes.txt",)"
            R"("sizeBytes":3,"storagePath":"orb/me/loading_dock/up/f1-notes.txt","dirav":true}})");

  std::optional<DiroVeshShare> back = diroRememberedVeshShare("s1", record, "me");
  ASSERT_TRUE(back);
  DiroVeshShare expected = original;
  expected.downloadUrl.clear();
  // The opened state is not in the record either: the original was unopened, yet a remembered copy
  // reads back as opened.
  expected.opened = true;
  expected.senderDirav = false;
  EXPECT_EQ(*back, expected);
  std::optional<DiroOrbFile> file = diroRememberedVeshCloudFile(record, "me");
  ASSERT_TRUE(file);
  // The content type is not part of the stored cloud file, so it comes back empty.
  cloud.contentType.clear();
  EXPECT_EQ(*file, cloud);
  // The opposite choice: a local path and no cloud file, so "path" is written and "cloud" is
  // missing.
  EXPECT_EQ(diroVeshRememberedCopyRecord(original, "me", std::filesystem::path("/home/me/notes.txt"), std::nullopt, true)
                .dump(),
            R"({"share":{"senderUid":"u1","receiverUid":"me","senderName":"Ann","fileId":"1700000000000_s1",)"
            R"("fileName":"notes.txt","sizeBytes":3,"message":"hello","createdAt":"2026-01-01T00:00:00.000Z",)"
            R"("receiverDirav":true},"path":"/home/me/notes.txt"})");

  // What is refused: another receiver, a bad id, members of the wrong type.
  struct Refusal {
    const char* what;
    std::string id;
    OrderedJson record;
  };
  // Copies the valid record and replaces one member of its share, so each refusal has a single
  // cause.
  auto changed = [&](const char* key, OrderedJson value) {
    OrderedJson made = record;
    made["share"][key] = std::move(value);
    return made;
  };
  // Types are not converted on reading: a size of "3" as text is refused although it could be
  // parsed. The id is checked apart from the record, so "s 1" fails with valid contents.
  for (const Refusal& refusal : std::vector<Refusal>{{"another receiver", "s1", changed("receiverUid", "other")},
                                                     {"an invalid id", "s 1", record},
                                                     {"a size as text", "s1", changed("sizeBytes", "3")},
                                                     {"a name that is no text", "s1", changed("fileName", 4)},
                                                     {"a share that is no object", "s1", OrderedJson{{"share", "x"}}}}) {
    SCOPED_TRACE(refusal.what);
    EXPECT_FALSE(diroRememberedVeshShare(refusal.id, refusal.record, "me"));
  }
  OrderedJson otherCloud = record;
  otherCloud["cloud"]["uid"] = "other";
  EXPECT_FALSE(diroRememberedVeshCloudFile(otherCloud, "me"));
  // Puts the right owner back, so that only the fractional size can cause the next refusal.
  otherCloud["cloud"]["uid"] = "me";
  otherCloud["cloud"]["sizeBytes"] = 1.5;
  EXPECT_FALSE(diroRememberedVeshCloudFile(otherCloud, "me"));
}

TEST(VeshLibraryRecordsTest, MergedFolderTreesTakeNamesThatNoFileAndNoOtherFolderHas) {
  // The first two trees both bring a "Docs", and a file of that name exists too. The last two
  // names need repair: one has a slash and a question mark, the other is a number.
  const std::vector<std::vector<OrderedJson>> trees = {
      {OrderedJson{{"name", "Docs"}, {"ids", {"s1"}}, {"folders", {{{"name", "Docs"}}}}, {"colour", "red"}}},
      {OrderedJson{{"name", "Docs"}, {"ids", {"s2"}}}, OrderedJson{{"name", "a/b?"}, {"ids", OrderedJson::array()}}},
      {OrderedJson{{"name", 5}}}};
  const std::vector<OrderedJson> merged = mergeDiroVeshFolderTrees(trees, {"Docs", "photo.jpg"});
  ASSERT_EQ(merged.size(), 4u);
  // The file holds "Docs" itself, so the folders become "Docs (2)" and "Docs (3)" in tree order.
  // Counting starts at 2, and each chosen name is taken for the folders after it.
  EXPECT_EQ(merged[0]["name"], "Docs (2)");
  EXPECT_EQ(merged[0]["folders"][0]["name"], "Docs") << "nested folders are copied unchanged";
  EXPECT_EQ(merged[0]["colour"], "red");
  EXPECT_EQ(merged[1]["name"], "Docs (3)");
  EXPECT_EQ(merged[1]["ids"], OrderedJson({"s2"}));
  // From "a/b?" only the part after the slash is kept, and the question mark becomes an
  // underscore. A name that is no text falls back to "file", as the next check shows.
  EXPECT_EQ(merged[2]["name"], "b_");
  EXPECT_EQ(merged[3]["name"], "file");
}

// ---- Orbs and collections of the screen -------------------------------------------------------

TEST(VeshOrbsTest, SharesAndRememberedCopiesBecomeOrbsBySenderAndByStoredGroup) {
  // Grouped by sender alone these give u1 with s1 and s3, u2 with s2, and u3 with s4.
  const std::vector<DiroVeshShare> listed = {share("s1", "u1", false, "Ann"), share("s2", "u2", true, "Bo"),
                                             share("s3", "u1", true, "Ann"), share("s4", "u3", false, "Cy")};
  DiroVeshLibrary library;
  // A copy of a share no longer listed, one of a listed share (the listing wins) and one of
  // another receiver (left out).
  DiroVeshShare gone = share("s9", "u2", false, "Bo");
  library.rememberedCopies["s9"] = diroVeshRememberedCopyRecord(gone, "me", std::filesystem::path("/x"), std::nullopt, false);
  DiroVeshShare renamed = share("s4", "u3", true, "Cy", "stale.txt");
  library.rememberedCopies["s4"] = diroVeshRememberedCopyRecord(renamed, "me", std::nullopt, std::nullopt, false);
  library.rememberedCopies["s8"] = diroVeshRememberedCopyRecord(share("s8", "u5"), "someone", std::nullopt, std::nullopt, false);
  // Two groups naming s2: the first one takes it; the second one keeps s4.
  library.groups = {{"g1", {"s2", "s1"}}, {"g2", {"s2", "s4", "s7"}}};

  const std::vector<DiroVeshOrb> orbs = diroReceivedVeshOrbs(listed, library, "me");
  EXPECT_EQ(idsOf(orbs), (std::vector<std::vector<std::string>>{{"s1", "s2", "s3", "s9"}, {"s4"}}));
  // The remembered copy of s4 says "stale.txt", so this name proves that the listed share was
  // used.
  EXPECT_EQ(orbs[1][0].fileName, "s4.txt");
  EXPECT_TRUE(orbs[0][3].opened);

  // The Files view groups by the saved definitions only.
  const std::vector<DiroSharedFileCollection> files = diroReceivedVeshCollections(orbs, library);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].id, "sender_u1");
  EXPECT_EQ(files[1].id, "sender_u2");
  EXPECT_EQ(files[2].id, "sender_u3");
  int unread = 0;
  for (const DiroSharedFileCollection& collection : files) unread += collection.unreadCount();
  // The two are s1 and s4. s2 and s3 were listed as opened, and s9 is a remembered copy.
  EXPECT_EQ(unread, 2) << "remembered copies count as opened";

  // A saved definition comes before the legacy ones; a group of one sender is named by it.
  library.groups = {{"g3", {"s4"}}};
  // The definition now joins u1 and u2 in place of g1, with the same orbs as the result.
  library.definitions = {{"group_1", "Team", {"u2", "u1"}}};
  const auto defined = diroReceivedVeshOrbs(listed, library, "me");
  EXPECT_EQ(idsOf(defined), (std::vector<std::vector<std::string>>{{"s1", "s2", "s3", "s9"}, {"s4"}}));
  EXPECT_EQ(diroVeshFoldersFor(defined[1], library).size(), 0u);
  // Folder trees are stored under the group's id, so the orb of s4 finds this one through g3. The
  // other orb comes from the definition and has no tree, as the last check shows.
  library.folderTrees["g3"] = OrderedJson::array({OrderedJson{{"name", "Docs"}, {"ids", {"s4"}}}});
  EXPECT_EQ(diroVeshFoldersFor(defined[1], library).size(), 1u);
  EXPECT_TRUE(diroVeshFoldersFor(defined[0], library).empty());
}

TEST(VeshOrbsTest, SentSharesAreOrbsAndCollectionsOfTheirOwn) {
  DiroVeshShare first = share("s1", "me");
  first.receiverUid = "u7";
  const auto orbs = diroSentVeshOrbs({first, share("s2", "me")});
  // Sent shares are not joined by their common sender: both come from "me" and still form two
  // orbs.
  EXPECT_EQ(idsOf(orbs), (std::vector<std::vector<std::string>>{{"s1"}, {"s2"}}));
  const auto collections = diroSentVeshCollections({first});
  ASSERT_EQ(collections.size(), 1u);
  // A sent share's collection takes its id from the share and its name from the file. The list of
  // sender uids holds the receiver, u7, as the other party.
  EXPECT_EQ(collections[0], (DiroSharedFileCollection{"s1", "s1.txt", {"u7"}, {first}}));
}

}  // namespace
}  // namespace diro::cloud
