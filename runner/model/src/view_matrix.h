#pragma once

#include <array>

namespace diro::model {

struct ViewPose {
  double width = 1;   // logical pixels
  double height = 1;  // logical pixels
  double yaw = 0;
  double pitch = 0;
  double zoom = 1;
  float centre[3] = {0, 0, 0};
  float radius = 1;
};

// The column-major matrix that turns the model by yaw and pitch about its centre and fits it
// orthographically: at zoom 1 the bounding sphere spans 95% of the shorter side, undistorted.
// Depth keeps the whole sphere inside the clip volume at every zoom, nearer points smaller.
std::array<float, 16> view_matrix(const ViewPose& pose);

}  // namespace diro::model
