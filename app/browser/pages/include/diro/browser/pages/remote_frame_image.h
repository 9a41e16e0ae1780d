#pragma once

// DiroRemoteFrameImage: the remote page's current picture, fitted into its area and centred.
// Frames may come faster than the device decodes them, and input may only be aimed at a
// picture that is really on screen, so the element decodes one picture at a time (gdk-pixbuf
// on a worker thread), keeps only the newest frame that arrives meanwhile, keeps the previous
// picture on screen until the next one is decoded, and reports each picture once it has been
// drawn, with the frame identity it was given for it. A picture that cannot be decoded shows
// "Could not display this page. Reload to try again." and reports nothing; the next frame is
// tried afresh.
//
//   image.setFrame({*controller.frame(), controller.shownIdentity(),
//                   [this](const OstrelBrowserFrameIdentityRef& shown) { framePresented(shown); }});

#include <diro/browser/browser_frame_identity.h>
#include <diro/browser/browser_frame_payload.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/ui/scheduling.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>

namespace diro::browser {

class DiroRemoteFrameImage : public Gtk::Overlay {
 public:
  using Picture = std::shared_ptr<GdkPixbuf>;
  // Turns encoded bytes into a picture, or fails.
  using Decoder = std::function<platform::Task<Picture>(DiroBrowserFramePayload bytes)>;
  using Presented = std::function<void(const OstrelBrowserFrameIdentityRef& identity)>;

  struct Frame {
    DiroBrowserFramePayload bytes;
    // The controller's shown identity for these bytes (none allowed).
    OstrelBrowserFrameIdentityRef identity;
    // Called once this frame's picture has been drawn.
    Presented onPresented;
  };

  static constexpr const char* kFailureSentence = "Could not display this page. Reload to try again.";

  // gdk-pixbuf's loader on a worker thread: the bytes as they are, in any format it reads.
  static Decoder pixbufDecoder();

  explicit DiroRemoteFrameImage(Frame first, Decoder decoder = pixbufDecoder());
  ~DiroRemoteFrameImage() override;

  // The screen drew the element again with these inputs: nothing when the bytes and the
  // identity are the very objects given before.
  void setFrame(Frame frame);

  // The picture on screen (none before the first decode and after a failure).
  const Picture& shownPicture() const { return shown_; }
  bool showsFailure() const { return failed_; }

 protected:
  bool drawPicture(const Cairo::RefPtr<Cairo::Context>& cr);

 private:
  struct Job;
  using JobRef = std::shared_ptr<const Job>;
  // The in-memory source of one bytes object and, once decoded, its picture.
  struct Source {
    DiroBrowserFramePayload bytes;
    Picture decoded;
    bool decoding = false;
  };

  void replace(JobRef job);
  // Shows the active job's picture: from the source when it is decoded, else by decoding it.
  void resolve();
  platform::Task<void> decode(std::shared_ptr<Source> source, Decoder decoder);
  void decoded(const JobRef& job, bool success);
  void applyDecoded(const JobRef& job, bool success);

  Decoder decoder_;
  // The inputs of the last setFrame (the first frame's before it).
  std::optional<DiroBrowserFramePayload> activeInputsBytes_;
  OstrelBrowserFrameIdentityRef lastIdentity_;
  std::shared_ptr<Source> source_;
  JobRef activeJob_;
  JobRef queuedJob_;
  bool awaitingDecode_ = true;
  bool decodeReported_ = false;
  bool lastDecodeFailed_ = false;
  Picture shown_;
  bool failed_ = false;

  Gtk::DrawingArea area_;
  Gtk::Label failure_;
  ui::ScheduledStep afterFrame_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::browser
