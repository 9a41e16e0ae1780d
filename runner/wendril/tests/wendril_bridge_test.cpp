#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "channel_call.h"
#include "diro_engine/engine_view.h"
#include "wendril_bridge.h"
#include "wendril_channel.h"

namespace diro::runner::wendril {
namespace {

using engine::EncodableMap;
using engine::EngineProject;
using engine::EngineView;
using engine::MessengerEndpoint;
using engine::MessengerSide;
using engine::MethodChannel;
using engine::MethodResponse;
using testing::CallAndWait;

// A window with an engine view that has no application to start: enough for the channel.
class WendrilBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    view_ = EngineView::create(EngineProject::besideDirectory("/nonexistent-wendril-test"));
    gtk_container_add(GTK_CONTAINER(window_), view_->widget());
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
  }

  std::optional<MethodResponse> Correct(const std::string& text) {
    const MethodChannel channel(MessengerEndpoint(view_->messenger(), MessengerSide::application), kChannelName);
    return CallAndWait(channel, "correct", EncodableMap{{"text", text}, {"contextFlags", 0}});
  }

  GtkWindow* window_ = nullptr;
  EngineView* view_ = nullptr;
};

TEST_F(WendrilBridgeTest, AnswersOnTheViewsMessenger) {
  diro_wendril_register(window_, view_);
  EXPECT_NE(g_object_get_data(G_OBJECT(window_), "diro-wendril"), nullptr);
  const auto response = Correct("i think so");
  ASSERT_TRUE(response.has_value());
  ASSERT_TRUE(response->ok());
}

TEST_F(WendrilBridgeTest, ReleasingTheStateClosesTheChannel) {
  diro_wendril_register(window_, view_);
  g_object_set_data(G_OBJECT(window_), "diro-wendril", nullptr);
  const auto response = Correct("i think so");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->kind, MethodResponse::Kind::notImplemented);
}

TEST_F(WendrilBridgeTest, RegisteringAgainKeepsOneWorkingChannel) {
  diro_wendril_register(window_, view_);
  diro_wendril_register(window_, view_);
  const auto response = Correct("i think so");
  ASSERT_TRUE(response.has_value());
  EXPECT_TRUE(response->ok());
}

TEST_F(WendrilBridgeTest, TheWindowGoesAfterItsView) {
  // Destroying the window frees the view (and its messenger) before the window's own data;
  // releasing the bridge then must not reach into the freed messenger (AddressSanitizer).
  diro_wendril_register(window_, view_);
  // Let the view's start-up run, so that nothing but the window holds the view's widget.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  gtk_widget_destroy(GTK_WIDGET(window_));
  window_ = nullptr;
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(WendrilBridge, MissingWindowOrViewIsRefused) {
  diro_wendril_register(nullptr, nullptr);  // a warning, no crash
}

}  // namespace
}  // namespace diro::runner::wendril
