/*
 * Checks the plain functions behind arranging shares: size text, the choice of where a copy's
 * bytes come from, regrouping, and the folder tree made when one orb is dropped on another. The
 * tests build their input by hand and compare return values, so no backend or disk is involved;
 * even the question whether a file exists is answered by a lambda. Tables of cases carry most of
 * the rules, and orbOf supplies shares whose file names follow from their ids.
 */
#include <diro/cloud/vesh_arranging.h>

#include "vesh_orb_of.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::cloud {
namespace {

using platform::OrderedJson;
using ::testing::ElementsAre;

TEST(VeshSizeText, CardsShowBinaryUnitsWithOneDecimal) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0 B"},          {1023, "1023 B"},         {1024, "1.0 KB"},         {1536, "1.5 KB"},
      {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {5ll * 1024 * 1024 * 1024, "5120.0 MB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(diroVeshSizeText(bytes), text) << bytes;
}

TEST(VeshCopySource, TheFirstSourceThatHoldsTheBytesWins) {
  const OrderedJson cloud = {{"id", "f1"}, {"uid", "me"}, {"sphereId", "s1"}, {"name", "a.pdf"},
                             {"storagePath", "orb/me/s1/up0/f1-a.pdf"}, {"sizeBytes", 3}, {"dirav", false}};
  const OrderedJson local = {{"share", OrderedJson::object()}, {"path", "/kept/a.pdf"}};
  const OrderedJson gone = {{"share", OrderedJson::object()}, {"path", "/gone/a.pdf"}};
  const OrderedJson inCloud = {{"share", OrderedJson::object()}, {"cloud", cloud}};
  OrderedJson othersCloud = inCloud;
  othersCloud["cloud"]["uid"] = "someone";
  // Stands in for the disk: one path exists, so `local` can be read and `gone` is a remembered
  // copy whose file has vanished.
  const auto exists = [](const std::filesystem::path& path) { return path == "/kept/a.pdf"; };
  struct Case {
    bool senderDirav;
    bool receiverDirav;
    OrderedJson kept;  // null: nothing remembered
    DiroVeshCopySource source;
  };
  // The receiver's flag wins even over a kept local file, while the sender's flag blocks only a
  // share with nothing kept. A remembered copy that can't be used, because its file is gone or its
  // cloud record belongs to another uid, gives savedCopyUnavailable and does not fall back to the
  // sender.
  const std::vector<Case> cases = {
      {false, false, nullptr, DiroVeshCopySource::sender},
      {true, false, nullptr, DiroVeshCopySource::protectedShare},
      {false, true, local, DiroVeshCopySource::protectedShare},
      {true, true, local, DiroVeshCopySource::protectedShare},
      {true, false, local, DiroVeshCopySource::localCopy},
      {false, false, local, DiroVeshCopySource::localCopy},
      {false, false, inCloud, DiroVeshCopySource::cloudCopy},
      {false, false, gone, DiroVeshCopySource::savedCopyUnavailable},
      {false, false, othersCloud, DiroVeshCopySource::savedCopyUnavailable},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& item = cases[index];
    DiroVeshShare share = test::orbOf({"a"}).front();
    share.senderDirav = item.senderDirav;
    share.receiverDirav = item.receiverDirav;
    OrderedJson copies = OrderedJson::object();
    // With nothing remembered the share id is absent from the map, which is a different input from
    // an entry holding null.
    if (!item.kept.is_null()) copies["a"] = item.kept;
    EXPECT_EQ(diroVeshCopySource(share, copies, "me", exists), item.source) << "case " << index;
  }
}

TEST(VeshRegrouping, MovedSharesLeaveTheirOldGroupsAndFormTheNewOne) {
  DiroVeshLibrary library;
  // "a" sits in two groups and must leave both. Moving "c" empties group_2, so that group is
  // expected to disappear.
  library.groups = {{"group_1", {"a", "b"}}, {"group_2", {"c"}}, {"group_3", {"d", "a"}}};
  library.folderTrees = {{"group_1", OrderedJson::array({{{"name", "Old"}, {"ids", {"b"}}}})}};
  const OrderedJson node = {{"name", "Docs"}, {"ids", {"c"}}};
  const DiroVeshRegrouping result = diroVeshRegroup(library, {"c", "a"}, {node}, "group_9");
  // Surviving groups keep their order, and the new group comes last with its ids in the order they
  // were passed: c, then a.
  EXPECT_THAT(result.groups, ElementsAre(DiroVeshGroup{"group_1", {"b"}}, DiroVeshGroup{"group_3", {"d"}},
                                         DiroVeshGroup{"group_9", {"c", "a"}}));
  // The old tree names only "b", which stays in group_1, so it comes back unchanged.
  EXPECT_EQ(result.folderTrees["group_1"], library.folderTrees["group_1"]);
  EXPECT_EQ(result.folderTrees["group_9"], OrderedJson::array({node}));
  EXPECT_EQ(diroVeshGroupId(std::chrono::microseconds(1767225600000001)), "group_1767225600000001");
}

TEST(VeshRegrouping, IdsAndSendersKeepTheirFirstPlace) {
  DiroVeshOrb orb = test::orbOf({"a", "b", "a"});
  // The three shares now come from u1, u2 and u1, so both functions meet a repeat that they must
  // drop without changing the order of first appearance.
  orb[1].senderUid = "u2";
  EXPECT_THAT(diroVeshShareIds(orb), ElementsAre("a", "b"));
  EXPECT_THAT(diroVeshSenderUids(orb), ElementsAre("u1", "u2"));
}

TEST(VeshInitiating, TheDraggedOrbBecomesAFreelyNamedLastNode) {
  const DiroVeshOrb photo = test::orbOf({"photo"});  // "photo.pdf"
  const DiroVeshOrb pair = test::orbOf({"x", "y"});
  const std::vector<OrderedJson> inner = {{{"name", "Inner"}, {"ids", {"y"}}}};
  DiroVeshOrb namedLikeIt = test::orbOf({"t"});
  // A file in the target that already bears the default name. It shows that file names, and not
  // just folder names, count as taken.
  namedLikeIt[0].fileName = "Shared orb";
  struct Case {
    DiroVeshOrb dragged;
    DiroVeshOrb target;
    std::vector<OrderedJson> targetTree;
    std::string name;
  };
  // One share gives "Orb " plus its file name, several give "Shared orb". A taken name gets "
  // (2)", and the number rises until it is free: with the plain name and " (2)" both in use the
  // result is " (3)".
  const std::vector<Case> cases = {
      {photo, test::orbOf({"t"}), {}, "Orb photo.pdf"},
      {photo, test::orbOf({"t"}), {{{"name", "Orb photo.pdf"}, {"ids", OrderedJson::array()}}}, "Orb photo.pdf (2)"},
      {photo,
       test::orbOf({"t"}),
       {{{"name", "Orb photo.pdf"}, {"ids", OrderedJson::array()}},
        {{"name", "Orb photo.pdf (2)"}, {"ids", OrderedJson::array()}}},
       "Orb photo.pdf (3)"},
      {pair, namedLikeIt, {}, "Shared orb (2)"},
      {pair, test::orbOf({"t"}), {}, "Shared orb"},
  };
  for (const Case& item : cases) {
    const std::vector<OrderedJson> tree = diroVeshInitiatedTree(item.dragged, inner, item.target, item.targetTree);
    // The target's own nodes stay and one node is added at the end, so tree.back() is the dragged
    // orb; the tree it brought along becomes that node's "folders".
    ASSERT_EQ(tree.size(), item.targetTree.size() + 1);
    EXPECT_EQ(tree.back()["name"], item.name);
    EXPECT_EQ(tree.back()["folders"], OrderedJson::array({inner[0]}));
  }
  const auto tree = diroVeshInitiatedTree(pair, {}, photo, {});
  EXPECT_EQ(tree.back()["ids"], OrderedJson::array({"x", "y"}));
}

}  // namespace
}  // namespace diro::cloud
