// WebKit bound on first use: the program's own WebKit entry points reach the real ones once
// it is there.
#include <gtest/gtest.h>

#include <webkit2/webkit2.h>

#include "web_engine.h"

namespace diro::runner {
namespace {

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
