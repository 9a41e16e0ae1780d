#include <diro/ui/color.h>

#include <gtest/gtest.h>

namespace diro::ui {
namespace {

TEST(ReadableOnTest, KeepsAReadableColourAndDeepensOneThatIsNot) {
  // Gold on navy reads: it stays.
  EXPECT_EQ(readableOn(0xFFF4C95D, 0xFF10254B, 4.5, kWhite), 0xFFF4C95Du);
  // A mid blue on a near-white panel (4.42:1) is moved toward the ink just far enough.
  const Argb deepened = readableOn(0xFF3F78B1, 0xFFF6FAFF, 4.5, 0xFF10254B);
  EXPECT_NE(deepened, 0xFF3F78B1u);
  EXPECT_GE(contrastRatio(deepened, 0xFFF6FAFF), 4.5);
  EXPECT_LT(contrastRatio(mix(0xFF3F78B1, 0xFF10254B, 0.0), 0xFFF6FAFF), 4.5);
  EXPECT_EQ(deepened, mix(0xFF3F78B1, 0xFF10254B, 0.05)) << "the least step that reads";
  // When even the target does not read, the target is what there is.
  EXPECT_EQ(readableOn(0xFFEEEEEE, 0xFFFFFFFF, 4.5, 0xFFDDDDDD), 0xFFDDDDDDu);
}

}  // namespace
}  // namespace diro::ui
