/*
 * Drives a zoomable image with synthetic wheel and touch input, then checks its scale, offsets and
 * drawn pixels. The fixture gives each test a new window with one image already laid out. After a
 * zoom the scale is read at once, but pixels are read after another frame.
 */
#include <diro/ui/zoom_pan_image.h>

#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

namespace diro::ui {
namespace {

// A red picture twice as wide as high, in a 300 x 300 box: fitted, it is 300 x 150.
Glib::RefPtr<Gdk::Pixbuf> redPicture() {
  auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 40, 20);
  // The fill colour is RGBA; pixels read back have alpha in the top byte, hence 0xFFFF0000.
  picture->fill(0xFF0000FF);
  return picture;
}

class ZoomPanImageTest : public ::testing::Test {
 protected:
  ZoomPanImageTest() {
    image_.set_size_request(300, 300);
    // Keeps the image from stretching to the window's 360 pixels, which would shift the
    // coordinates tested.
    image_.set_halign(Gtk::ALIGN_START);
    box_.pack_start(image_, Gtk::PACK_SHRINK);
    window_.show(box_);
    testing::pumpFrame(image_);
  }
  testing::TestWindow window_{360, 720};
  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL};
  ZoomPanImage image_{redPicture()};
};

TEST_F(ZoomPanImageTest, FitsThePictureWithoutCroppingAndZoomsByTheWheelWithinItsLimits) {
  // Fitted: red across the middle, nothing above or below the 150-pixel band.
  EXPECT_EQ(testing::drawnPixel(image_, 150, 150) & 0xFFFFFFFF, 0xFFFF0000u);
  EXPECT_EQ(testing::drawnPixel(image_, 150, 60) >> 24, 0u);
  EXPECT_EQ(testing::drawnPixel(image_, 20, 150) & 0xFFFFFFFF, 0xFFFF0000u);

  testing::scroll(image_, -3);
  // Three steps of 1.1 give 1.331, so the band spans about y 50 to 250.
  EXPECT_NEAR(image_.scale(), 1.331, 0.01);
  testing::pumpFrame(image_);
  EXPECT_EQ(testing::drawnPixel(image_, 150, 60) & 0xFFFFFFFF, 0xFFFF0000u) << "zoomed in, the band is taller";

  testing::scroll(image_, -40);
  EXPECT_DOUBLE_EQ(image_.scale(), ZoomPanImage::kMaxScale);
  testing::scroll(image_, 60);
  EXPECT_DOUBLE_EQ(image_.scale(), ZoomPanImage::kMinScale);
  testing::pumpFrame(image_);
  EXPECT_EQ(testing::drawnPixel(image_, 20, 150) >> 24, 0u) << "zoomed out, the picture is narrower than the box";
}

TEST_F(ZoomPanImageTest, AFingerMovesThePictureButNeverOutOfTheBox) {
  const testing::WindowPoint middle = testing::pointOnScreen(image_);
  testing::swipe(image_, 1, middle, {middle.x + 60, middle.y}, 1000, 200, 12);
  testing::pump();
  EXPECT_NEAR(image_.offsetX(), 60, 6);
  EXPECT_EQ(image_.offsetY(), 0);
  // From about (60, 0) this drag of (-270, 220) would reach (-210, 220); both offsets stop at 150,
  // half the box.
  testing::swipe(image_, 2, {middle.x + 130, middle.y - 100}, {middle.x - 140, middle.y + 120}, 3000, 200, 12);
  testing::pump();
  EXPECT_DOUBLE_EQ(image_.offsetX(), -150);
  EXPECT_DOUBLE_EQ(image_.offsetY(), 150);
}

}  // namespace
}  // namespace diro::ui
