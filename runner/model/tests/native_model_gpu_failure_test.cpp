// Run in an environment whose GL cannot show the model (see CMakeLists.txt); EXPECTED_STATE
// is the word the application must receive.
#include <gtest/gtest.h>

#include <diro/testing/glb_builder.h>
#include "model_window.h"

namespace diro::model {
namespace {

TEST(NativeModelGpuFailure, IsReportedOnceAndNothingIsUploaded) {
  testing::TempDir dir;
  testing::write_file(dir / "cube.glb", testing::glb_file(testing::textured_cube()));
  testing::ModelWindow window;
  ASSERT_TRUE(window.open(4, dir / "cube.glb").ok()) << "the file itself is fine; drawing fails later";
  ASSERT_TRUE(window.waitForEvent(std::string("4:") + EXPECTED_STATE));
  ASSERT_TRUE(window.call("drag", engine::EncodableMap{{"owner", 4}, {"dx", 3}, {"dy", 3}}).ok());
  window.settle();
  EXPECT_EQ(window.events(), std::vector<std::string>{std::string("4:") + EXPECTED_STATE});
  EXPECT_EQ(window.state().program, 0u);
  EXPECT_TRUE(window.state().renderFailed);

  // Only a new open clears the failure.
  ASSERT_TRUE(window.call("close", engine::EncodableMap{{"owner", 4}}).ok());
  EXPECT_FALSE(window.state().renderFailed);
}

}  // namespace
}  // namespace diro::model
