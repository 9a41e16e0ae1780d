// The own chat header of the personas that are not the living three: which buttons each offers
// and what its information dialog says, pressed as a user would.

#include <diro/shell/chat_header.h>

#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::shell {
namespace {

using diro::testing::press;
using diro::testing::pumpUntil;

// The fixture shows one header at a time inside a real window and navigator, and the header's four
// callbacks write their names into calls_. The members are declared so that destruction runs from
// the navigator back to the window, so the navigator goes before the root box it is packed into.
class ChatHeaderTest : public ::testing::Test {
 protected:
  // Can be called repeatedly in one test. Each call replaces the window, the root box and the
  // navigator, so use the returned reference only until the next call. calls_ is not cleared here
  // and keeps growing across calls.
  DiroChatHeader& open(const std::string& id, const std::string& title) {
    window_.emplace();
    root_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    presented_.emplace(*root_, testing::allPresentations().front());
    navigator_ = std::make_unique<ui::Navigator>();
    root_->pack_start(*navigator_);
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // The header is managed, so the page it is packed into owns it, and the navigator receives
    // that page inside the route.
    auto* header = Gtk::make_managed<DiroChatHeader>(DiroChatHeader::Options{
        .personaId = id,
        .title = title,
        .onStart = [this] { calls_.push_back("start"); },
        .onSettings = [this] { calls_.push_back("settings"); },
        .onOpenCommunity = [this] { calls_.push_back("community"); },
        .onBack = [this] { calls_.push_back("back"); }});
    page->pack_start(*header, Gtk::PACK_SHRINK);
    window_->show(*root_);
    (void)navigator_->push(std::make_shared<ui::PageRoute>(std::move(page)));
    // GTK gives a widget its size during layout, so a frame has to pass before a test can read the
    // header's allocated height.
    testing::pumpFrame(*navigator_);
    return *header;
  }

  // Callback names in the order they fired. As the first member it is destroyed last, after the
  // widgets whose callbacks push into it.
  std::vector<std::string> calls_;
  std::optional<testing::TestWindow> window_;
  std::unique_ptr<Gtk::Box> root_;
  std::optional<testing::Presented> presented_;
  std::unique_ptr<ui::Navigator> navigator_;
};

TEST_F(ChatHeaderTest, EachPersonaOffersItsOwnButtons) {
  struct Case {
    std::string id;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<std::string> plain = {"open-kaelo-online-", "prepare-conversation-"};
  // The missionary and device headers both offer the community and conversation buttons, but only
  // device has settings. The other four offer an information button instead, and its key follows
  // no single pattern: "chef-information" but "team-information-guide".
  const Case cases[] = {
      {"missionary", {"open-kaelo-online-missionary", "prepare-conversation-missionary"},
       {"open-settings-missionary"}},
      {"device", {"open-kaelo-online-device", "prepare-conversation-device", "open-settings-device"}, {}},
      {"bible", {"bible-chat-information"}, {"open-kaelo-online-bible", "prepare-conversation-bible"}},
      {"chef", {"chef-information"}, {"open-kaelo-online-chef", "prepare-conversation-chef"}},
      {"zazev", {"zazev-information"}, {"open-kaelo-online-zazev", "prepare-conversation-zazev"}},
      {"guide", {"team-information-guide"}, {"open-kaelo-online-guide", "prepare-conversation-guide"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    DiroChatHeader& header = open(c.id, "Persona");
    for (const std::string& key : c.present) EXPECT_NE(ui::findByKey(header, key), nullptr) << key;
    for (const std::string& key : c.absent) EXPECT_EQ(ui::findByKey(header, key), nullptr) << key;
    EXPECT_NE(ui::findByKey(header, "back-from-" + c.id), nullptr);
    EXPECT_GE(header.get_allocated_height(), DiroChatHeader::kMinHeight);
  }
  // Device is the one persona in the table with a settings button, so a single header can reach
  // all four callbacks.
  DiroChatHeader& device = open("device", "Device");
  press(device, "back-from-device");
  press(device, "open-kaelo-online-device");
  press(device, "prepare-conversation-device");
  press(device, "open-settings-device");
  // Comparing the whole vector catches a swapped callback, a missing one and one that fires twice.
  // It also fixes the pairing of keys and callbacks: "open-kaelo-online-device" must reach
  // onOpenCommunity and "prepare-conversation-device" must reach onStart.
  EXPECT_EQ(calls_, (std::vector<std::string>{"back", "community", "start", "settings"}));
}

TEST_F(ChatHeaderTest, TheTeamDialogsCarryTheCareNoticeWhereItBelongs) {
  const std::pair<std::string, bool> cases[] = {{"counselor", true}, {"zovadozuz", true}, {"guide", false}};
  for (const auto& [id, care] : cases) {
    SCOPED_TRACE(id);
    // The lookup result is dereferenced unchecked, so each id in the table has to name a team
    // member.
    DiroChatHeader& header = open(id, diroTeamMemberOf(id)->name);
    press(header, "team-information-" + id);
    // The search starts at the window, not at the header, because the dialog is not looked for
    // among the header's own children. Without the dialog the later checks mean nothing, hence the
    // ASSERT.
    ASSERT_TRUE(pumpUntil([&] { return ui::findByKey(window_->window(), "chat-information-close") != nullptr; }, "the dialog opened"));
    const DiroTeamMember member = *diroTeamMemberOf(id);
    EXPECT_TRUE(testing::showsText(window_->window(), member.name + " \u2014 " + member.role));
    // Checked in both directions: the notice must appear for counselor and zovadozuz and must be
    // missing for guide.
    EXPECT_EQ(testing::textOf(window_->window()).find(DiroChatHeader::kCareNotice) != std::string::npos, care);
    if (id == "counselor") testing::saveScreenshot(window_->window(), "chat-team-information-360x720");
    press(window_->window(), "chat-information-close");
    // The dialog has to be gone before the next round, where open() replaces the window under it.
    ASSERT_TRUE(pumpUntil([&] { return ui::findByKey(window_->window(), "chat-information-close") == nullptr; }, "the dialog closed"));
  }
  // rfind with position 0 can match only at the very start, so a result of 0 means the biography
  // begins with this sentence.
  EXPECT_EQ(diroTeamMemberOf("guide")->biography.rfind("Deduz became known in the Temple Team as the Guide.", 0), 0u);
  EXPECT_FALSE(diroTeamMemberOf("kaelo"));
}

}  // namespace
}  // namespace diro::shell
