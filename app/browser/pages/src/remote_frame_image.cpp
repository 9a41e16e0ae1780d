/*
 * Shows one remote page picture at a time, scaled into a drawing area, with a failure sentence
 * laid over it when the bytes cannot be decoded. A new frame becomes a job: resolve decodes its
 * source on a worker or reuses the picture it already has, decoded puts the result on screen, and
 * applyDecoded reports it after the frame and starts the waiting job, if there is one. activeJob_,
 * source_ and awaitingDecode_ tie these steps together, so a result for a job or source that is no
 * longer current is dropped.
 */
#include <diro/browser/pages/remote_frame_image.h>

#include <diro/platform/errors.h>
#include <diro/platform/worker.h>
#include <diro/ui/keys.h>

#include <gdk/gdk.h>

#include <algorithm>

namespace diro::browser {
namespace {

using Picture = DiroRemoteFrameImage::Picture;

// On a worker thread: the bytes as they came, without a copy.
Picture decodeNow(const DiroBrowserFramePayload& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const platform::ByteView view = bytes.bytes();
  GError* error = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader, view.data(), view.size(), &error);
  g_clear_error(&error);
  // A loader is always closed, also after a failed write.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  g_clear_error(&error);
  // Both steps must succeed: data cut off part-way may pass the write and fail at the close. The
  // loader owns the pixbuf it returns, hence the extra reference before the loader goes.
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  if (!pixbuf) throw FormatError("The page picture cannot be decoded.");
  return Picture(pixbuf, g_object_unref);
}

platform::Task<Picture> decodeOnWorker(DiroBrowserFramePayload bytes) {
  auto job = [bytes] { return decodeNow(bytes); };
  platform::Task<Picture> decoding = platform::runOnWorker(std::move(job));
  Picture picture = co_await std::move(decoding);
  co_return picture;
}

}  // namespace

struct DiroRemoteFrameImage::Job {
  DiroBrowserFramePayload bytes;
  OstrelBrowserFrameIdentityRef identity;
  Presented onPresented;

  bool sameInputs(const DiroBrowserFramePayload& otherBytes, const OstrelBrowserFrameIdentityRef& otherIdentity) const {
    // The payload is compared by object, not by content: equal bytes in another object count as
    // new inputs. onPresented plays no part in the comparison.
    return bytes.isSameObject(otherBytes) && identity == otherIdentity;
  }
};

DiroRemoteFrameImage::Decoder DiroRemoteFrameImage::pixbufDecoder() {
  return [](DiroBrowserFramePayload bytes) { return decodeOnWorker(std::move(bytes)); };
}

DiroRemoteFrameImage::DiroRemoteFrameImage(Frame first, Decoder decoder) : decoder_(std::move(decoder)) {
  ui::setKey(*this, "diro-remote-frame");
  area_.set_hexpand(true);
  area_.set_vexpand(true);
  area_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) { return drawPicture(cr); });
  add(area_);
  failure_.set_text(kFailureSentence);
  failure_.set_line_wrap(true);
  failure_.set_justify(Gtk::JUSTIFY_CENTER);
  failure_.set_halign(Gtk::ALIGN_CENTER);
  failure_.set_valign(Gtk::ALIGN_CENTER);
  failure_.set_margin_start(24);
  failure_.set_margin_end(24);
  failure_.get_style_context()->add_class("diro-body-medium");
  // A show_all on a parent must not reveal the sentence; decoded and replace switch it.
  failure_.set_no_show_all(true);
  ui::setKey(failure_, "diro-remote-frame-failure");
  add_overlay(failure_);
  area_.show();

  // These copies come first because the job below moves the members out of first.
  activeInputsBytes_ = first.bytes;
  lastIdentity_ = first.identity;
  source_ = std::make_shared<Source>(Source{first.bytes, nullptr, false});
  activeJob_ = std::make_shared<const Job>(Job{std::move(first.bytes), std::move(first.identity),
                                               std::move(first.onPresented)});
  resolve();
}

DiroRemoteFrameImage::~DiroRemoteFrameImage() {
  queuedJob_.reset();
  afterFrame_.cancel();
  lifetime_.end();
  source_.reset();
}

void DiroRemoteFrameImage::setFrame(Frame frame) {
  if (activeInputsBytes_->isSameObject(frame.bytes) && lastIdentity_ == frame.identity) return;
  activeInputsBytes_ = frame.bytes;
  lastIdentity_ = frame.identity;
  auto job = std::make_shared<const Job>(Job{std::move(frame.bytes), std::move(frame.identity),
                                             std::move(frame.onPresented)});
  // While A is being decoded, B and then C leave C waiting, and a return to A leaves nothing
  // waiting.
  if (awaitingDecode_) {
    // One frame waits at most: the newest, unless it is the one being decoded anyway.
    if (job->sameInputs(activeJob_->bytes, activeJob_->identity)) {
      queuedJob_.reset();
    } else {
      queuedJob_ = std::move(job);
    }
  } else if (!job->sameInputs(activeJob_->bytes, activeJob_->identity)) {
    replace(std::move(job));
  }
}

void DiroRemoteFrameImage::replace(JobRef job) {
  if (lastDecodeFailed_) {
    // The failed view starts again from nothing.
    source_->decoded.reset();
    shown_.reset();
    failed_ = false;
    failure_.hide();
    area_.queue_draw();
  }
  lastDecodeFailed_ = false;
  // A new identity over the same bytes keeps the source, so resolve can report its picture without
  // decoding it again.
  if (!job->bytes.isSameObject(source_->bytes)) {
    // The previous picture stays on screen (shown_) until this one is decoded; the source that
    // held it is dropped now.
    source_ = std::make_shared<Source>(Source{job->bytes, nullptr, false});
  }
  activeJob_ = std::move(job);
  // Set before resolve, which may call decoded at once; decoded ignores a job that is not both
  // active and awaited.
  awaitingDecode_ = true;
  decodeReported_ = false;
  resolve();
}

void DiroRemoteFrameImage::resolve() {
  if (source_->decoded) {
    decoded(activeJob_, true);
    return;
  }
  if (source_->decoding) return;
  source_->decoding = true;
  lifetime_.spawn(decode(source_, decoder_), "decoding a page picture");
}

platform::Task<void> DiroRemoteFrameImage::decode(std::shared_ptr<Source> source, Decoder decoder) {
  // Taken before the first suspension and checked after it, because the widget may be gone when
  // the worker ends. No member is touched between the await and the check.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  Picture picture;
  try {
    platform::Task<Picture> decoding = decoder(source->bytes);
    picture = co_await std::move(decoding);
  } catch (const platform::GuardLost&) {
    // A lost guard ends the coroutine; it must not be taken for a picture that failed to decode.
    throw;
  } catch (...) {
    picture.reset();
  }
  ticket.check();
  source->decoding = false;
  // A source dropped meanwhile shows nothing.
  if (source != source_) co_return;
  if (picture) source->decoded = picture;
  decoded(activeJob_, picture != nullptr);
}

void DiroRemoteFrameImage::decoded(const JobRef& job, bool success) {
  if (!awaitingDecode_ || decodeReported_ || job != activeJob_) return;
  if (success) {
    shown_ = source_->decoded;
    failed_ = false;
    failure_.hide();
  } else {
    shown_.reset();
    failed_ = true;
    failure_.show();
  }
  area_.queue_draw();
  decodeReported_ = true;
  afterFrame_ = ui::addPostFrameCallback(*this, [this, job, success] { applyDecoded(job, success); });
}

void DiroRemoteFrameImage::applyDecoded(const JobRef& job, bool success) {
  if (job != activeJob_) return;
  awaitingDecode_ = false;
  decodeReported_ = false;
  lastDecodeFailed_ = !success;
  // Emptied before the callback runs: presented may call setFrame, and with awaitingDecode_
  // already cleared that can start a new job at once. The job queued here is then the older one,
  // and the test at the end drops it.
  JobRef queued = std::move(queuedJob_);
  queuedJob_.reset();
  if (success && job->onPresented) {
    Presented presented = job->onPresented;
    presented(job->identity);
  }
  // What the report set off may have replaced the job already.
  if (queued && activeJob_ == job && !awaitingDecode_) replace(std::move(queued));
}

bool DiroRemoteFrameImage::drawPicture(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!shown_) return false;
  const double width = area_.get_allocated_width();
  const double height = area_.get_allocated_height();
  const double pictureWidth = gdk_pixbuf_get_width(shown_.get());
  const double pictureHeight = gdk_pixbuf_get_height(shown_.get());
  if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return false;
  // The smaller ratio fits the whole picture in. A 720 by 640 picture in a 360 by 640 area gets
  // min(0.5, 1) = 0.5, is drawn 360 by 320, and starts 160 down, so the bands above and below are
  // equal.
  const double scale = std::min(width / pictureWidth, height / pictureHeight);
  cr->save();
  cr->translate((width - pictureWidth * scale) / 2, (height - pictureHeight * scale) / 2);
  cr->scale(scale, scale);
  gdk_cairo_set_source_pixbuf(cr->cobj(), shown_.get(), 0, 0);
  // Page pixels stay sharp: no smoothing between them.
  cairo_pattern_set_filter(cairo_get_source(cr->cobj()), CAIRO_FILTER_NEAREST);
  cr->rectangle(0, 0, pictureWidth, pictureHeight);
  cr->fill();
  cr->restore();
  return true;
}

}  // namespace diro::browser
