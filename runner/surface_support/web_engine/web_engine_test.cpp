// WebKit bound on first use: a library that is missing stays missing with the loader's
// reason, and the program's own WebKit entry points reach the real ones once it is there.
#include <gtest/gtest.h>

#include <webkit2/webkit2.h>

#include "lazy_library.h"
#include "web_engine.h"

namespace diro::runner {
namespace {

TEST(LazyLibrary, AMissingLibraryIsReportedAndNeverBound) {
  LazyLibrary missing("libdiro-no-such-library.so.0");
  EXPECT_FALSE(missing.load());
  EXPECT_NE(missing.error().find("libdiro-no-such-library.so.0"), std::string::npos) << missing.error();
  EXPECT_EQ(missing.symbol("cos"), nullptr);
  EXPECT_FALSE(missing.load()) << "the answer stays the same";
}

TEST(LazyLibrary, APresentLibraryGivesItsSymbolsOnly) {
  LazyLibrary maths("libm.so.6");
  ASSERT_TRUE(maths.load()) << maths.error();
  EXPECT_TRUE(maths.error().empty());
  auto* cosine = reinterpret_cast<double (*)(double)>(maths.symbol("cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(maths.symbol("diro_no_such_symbol"), nullptr);
}

TEST(WebEngine, EntryPointsReachWebKitOnceItIsLoaded) {
  std::string why;
  ASSERT_TRUE(webEngineReady(&why)) << why;
  EXPECT_STREQ(g_type_name(webkit_web_view_get_type()), "WebKitWebView");
  WebKitSettings* settings = webkit_settings_new();
  ASSERT_NE(settings, nullptr);
  webkit_settings_set_enable_webgl(settings, TRUE);
  EXPECT_TRUE(webkit_settings_get_enable_webgl(settings)) << "the setting reached WebKit's own object";
  g_object_unref(settings);
}

}  // namespace
}  // namespace diro::runner
