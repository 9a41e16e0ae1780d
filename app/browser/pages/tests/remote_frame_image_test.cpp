// The frame image against gdk-pixbuf's decoder, with a gate in front of it where a test holds a
// decode: one decode at a time, only the newest waiting frame decoded next, a picture that is
// unchanged but newly identified presented from what was decoded, and a bad picture that
// shows the failure sentence until the next frame recovers.

#include <diro/browser/pages/remote_frame_image.h>

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/screen.h>
#include <diro/testing/test_png.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <vector>

namespace diro::browser {
namespace {

using platform::Task;
using Picture = DiroRemoteFrameImage::Picture;
namespace screen = diro::testing;

// The decoder the element gets: records what it is asked and holds it while the gate is shut.
class GatedDecoder {
 public:
  DiroRemoteFrameImage::Decoder decoder() {
    // The returned function keeps a pointer to this object, so the gate must outlive the image
    // that decodes through it. The fixture holds it as a member, while each image is local to a
    // test body and goes first.
    return [this](DiroBrowserFramePayload bytes) { return run(std::move(bytes)); };
  }
  void shut() { gate_ = platform::Completer<void>(); }
  void open() {
    // Completing comes before the reset: a held run wakes through its own copy of the completer,
    // and with the optional empty again later decodes pass without waiting.
    if (gate_) gate_->tryComplete();
    gate_.reset();
  }
  // Whether the decodes asked so far are, in order, of exactly these frames.
  bool asked(const std::vector<const DiroBrowserFramePayload*>& frames) const {
    // The length test makes a surplus or missing decode count as a mismatch, and keeps the index
    // below within both lists.
    if (asked_.size() != frames.size()) return false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // Compares payload objects, not their bytes, so an equal picture in another payload does not
      // match.
      if (!asked_[i].isSameObject(*frames[i])) return false;
    }
    return true;
  }
  std::size_t count() const { return asked_.size(); }

 private:
  Task<Picture> run(DiroBrowserFramePayload bytes) {
    // Recorded before the gate is looked at, so a decode that is still held already counts in
    // asked() and count().
    asked_.push_back(bytes);
    if (gate_) {
      // The copy lives in the coroutine's frame. open() empties gate_ while this run is suspended,
      // so waiting on the member itself would leave a reference to a destroyed completer.
      platform::Completer<void> waiting = *gate_;
      co_await waiting;
    }
    DiroRemoteFrameImage::Decoder real = DiroRemoteFrameImage::pixbufDecoder();
    Task<Picture> decoding = real(bytes);
    Picture picture = co_await std::move(decoding);
    co_return picture;
  }

  std::vector<DiroBrowserFramePayload> asked_;
  std::optional<platform::Completer<void>> gate_;
};

class FrameImageTest : public ::testing::Test {
 protected:
  DiroRemoteFrameImage::Frame frame(const DiroBrowserFramePayload& bytes, const OstrelBrowserFrameIdentityRef& identity) {
    // The callback appends the shown identity, so `presented` lists presentations in the order
    // they happened.
    return {bytes, identity, [this](const OstrelBrowserFrameIdentityRef& shown) { presented.push_back(shown); }};
  }
  // Each call makes a new object. The tests compare the shared pointers, so two identities are
  // equal only when they are the same object.
  static OstrelBrowserFrameIdentityRef identity() { return std::make_shared<const OstrelBrowserFrameIdentity>(); }
  // Shows `image` in the window once it is made.
  void show(DiroRemoteFrameImage& image) {
    root_.pack_start(image, Gtk::PACK_EXPAND_WIDGET);
    window.show(root_);
  }
  // Waits for at least `count` entries; a test that must rule out an extra presentation also
  // checks the size or the whole list.
  bool presentedIn(std::size_t count) {
    return screen::pumpUntil([&] { return presented.size() >= count; }, "the presented frames");
  }

  screen::TestWindow window{360, 720};
  GatedDecoder decoder;
  std::vector<OstrelBrowserFrameIdentityRef> presented;
  const DiroBrowserFramePayload first{screen::testPng(40, 70, 0x336699ff)};
  const DiroBrowserFramePayload second{screen::testPng(40, 70, 0x993366ff)};
  const DiroBrowserFramePayload third{screen::testPng(40, 70, 0x669933ff)};
  // Twice the size of the other three, so a width of 80 tells that this frame is the one on show.
  const DiroBrowserFramePayload fourth{screen::testPng(80, 140, 0x112233ff)};

 private:
  Gtk::Box root_;
};

TEST_F(FrameImageTest, FramesDuringADecodeLeaveOnlyTheNewestToDecodeNext) {
  // The gate is shut before the image exists, so its first decode cannot end before the later
  // frames are set.
  decoder.shut();
  const auto one = identity();
  DiroRemoteFrameImage image(frame(first, one), decoder.decoder());
  show(image);
  const auto four = identity();
  image.setFrame(frame(second, identity()));
  image.setFrame(frame(third, identity()));
  image.setFrame(frame(fourth, four));
  // Gives the main loop a chance to start a second decode, which the next check would then find.
  screen::pump();
  EXPECT_TRUE(decoder.asked({&first})) << "one decode at a time";
  EXPECT_TRUE(presented.empty());

  decoder.open();
  ASSERT_TRUE(presentedIn(2));
  EXPECT_TRUE(decoder.asked({&first, &fourth})) << "the second and third are skipped";
  // The first frame is still presented although newer ones were waiting when its decode ended;
  // then the fourth follows directly.
  EXPECT_EQ(presented, (std::vector<OstrelBrowserFrameIdentityRef>{one, four}));
  ASSERT_TRUE(image.shownPicture());
  EXPECT_EQ(gdk_pixbuf_get_width(image.shownPicture().get()), 80);
}

TEST_F(FrameImageTest, TheSamePictureWithANewIdentityIsPresentedAgainFromWhatWasDecoded) {
  const auto one = identity();
  DiroRemoteFrameImage image(frame(first, one), decoder.decoder());
  show(image);
  ASSERT_TRUE(presentedIn(1));
  // Kept to compare with the picture shown after the identity changes.
  const Picture decoded = image.shownPicture();

  image.setFrame(frame(first, one));  // the very inputs again: nothing
  // Nothing is expected here, so there is no condition to wait for; drawing a frame and pumping
  // lets a wrong extra presentation arrive before the size is checked.
  screen::pumpFrame(window.window());
  screen::pump();
  EXPECT_EQ(presented.size(), 1u);

  const auto renewed = identity();
  image.setFrame(frame(first, renewed));
  ASSERT_TRUE(presentedIn(2));
  EXPECT_EQ(presented.back(), renewed);
  EXPECT_EQ(decoder.count(), 1u) << "no second decode of the same bytes";
  EXPECT_EQ(image.shownPicture(), decoded);

  // Equal bytes in another object are another picture.
  const DiroBrowserFramePayload copy{screen::testPng(40, 70, 0x336699ff)};
  // The identity stays the same and only the payload object changes, which is enough for another
  // decode and another presentation.
  image.setFrame(frame(copy, renewed));
  ASSERT_TRUE(presentedIn(3));
  EXPECT_EQ(decoder.count(), 2u);
}

TEST_F(FrameImageTest, ABadPictureShowsTheSentenceAndTheNextFrameRecovers) {
  // Starts with a PNG signature and continues with text, so the data looks like a picture only at
  // its beginning.
  const DiroBrowserFramePayload bad{screen::pngSignature() + " not a picture"};
  DiroRemoteFrameImage image(frame(first, identity()), decoder.decoder());
  show(image);
  ASSERT_TRUE(presentedIn(1));
  image.setFrame(frame(bad, identity()));
  ASSERT_TRUE(screen::pumpUntil([&] { return image.showsFailure(); }, "the failure"));
  EXPECT_TRUE(screen::showsText(window.window(), "Could not display this page. Reload to try again."));
  // The first picture was shown until now; a failure drops it instead of leaving it behind the
  // sentence.
  EXPECT_EQ(image.shownPicture(), nullptr);
  screen::pumpFrame(window.window());
  screen::pump();
  EXPECT_EQ(presented.size(), 1u) << "a failed picture allows no input";

  const auto recovered = identity();
  image.setFrame(frame(second, recovered));
  ASSERT_TRUE(presentedIn(2));
  EXPECT_EQ(presented.back(), recovered);
  EXPECT_FALSE(image.showsFailure());
  EXPECT_FALSE(screen::showsText(window.window(), "Could not display this page. Reload to try again."));
  EXPECT_NE(image.shownPicture(), nullptr);
}

TEST_F(FrameImageTest, TheSameBadBytesAreDecodedAgainUnderAFreshView) {
  const DiroBrowserFramePayload bad{std::string("not a picture")};
  DiroRemoteFrameImage image(frame(bad, identity()), decoder.decoder());
  show(image);
  ASSERT_TRUE(screen::pumpUntil([&] { return image.showsFailure(); }, "the failure"));
  screen::pumpFrame(window.window());
  screen::pump();
  image.setFrame(frame(bad, identity()));
  // The sentence already stands from the first decode, so the count is what shows that setting the
  // same payload under a new identity decoded it again.
  ASSERT_TRUE(screen::pumpUntil([&] { return decoder.count() == 2; }, "the second decode"));
  EXPECT_TRUE(screen::pumpUntil([&] { return image.showsFailure(); }, "the failure again"));
  EXPECT_TRUE(presented.empty());
}

TEST_F(FrameImageTest, ADecodeThatEndsAfterTheElementWentDoesNothing) {
  decoder.shut();
  auto image = std::make_unique<DiroRemoteFrameImage>(frame(first, identity()), decoder.decoder());
  show(*image);
  image->setFrame(frame(second, identity()));
  // The element goes while the gate is still shut, so no decode can have finished during its life.
  // The gate opens only afterwards, and the checks below cover what a late end does.
  image.reset();
  decoder.open();
  screen::pumpFrame(window.window());
  // The condition is never true, so the loop runs for the full 200 milliseconds and leaves a late
  // decode time to finish.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(presented.empty());
}

}  // namespace
}  // namespace diro::browser
