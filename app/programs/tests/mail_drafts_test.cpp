// The mail centre's drafts and filters: a draft needs all three texts, the filter chips' keys
// and the outbox section's title.

#include <diro/programs/mail_drafts.h>

#include <gtest/gtest.h>

namespace diro::programs {
namespace {

TEST(MailDraftsTest, ADraftKeepsItsTextsTrimmedAndNeedsAllThree) {
  EXPECT_EQ(DiroMailDraft::kept(" ada@example.org ", "\tHello ", " Line one\nline two\n"),
            (DiroMailDraft{"ada@example.org", "Hello", "Line one\nline two"}));
  EXPECT_FALSE(DiroMailDraft::kept("ada", "   ", "Letter"));
  EXPECT_FALSE(DiroMailDraft::kept("", "Hello", "Letter"));
  EXPECT_FALSE(DiroMailDraft::kept("ada", "Hello", "\n\n"));
}

TEST(MailDraftsTest, FiltersHaveKeysFromTheirLabels) {
  struct Case {
    const char* label;
    const char* key;
    const char* title;
  };
  const Case cases[] = {
      {"All", "mail-filter-all", "Session outbox"},
      {"OS", "mail-filter-os", "OS mail"},
      {"Vesh", "mail-filter-vesh", "Vesh mail"},
      {"Zozada Vivo", "mail-filter-zozada-vivo", "Zozada Vivo mail"},
      {"Phone", "mail-filter-phone", "Phone mail"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diroMailFilterKey(c.label), c.key);
    EXPECT_EQ(diroMailOutboxTitle(c.label), c.title);
  }
}

}  // namespace
}  // namespace diro::programs
