#include <diro/media/pages/native_media_player_screen.h>

#include <diro/dashboard/app_bar.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/files/file_system.h>
#include <diro/cloud/byte_stream.h>
#include <diro/platform/errors.h>
#include <diro/ui/keys.h>

namespace diro::media {

namespace {

Gtk::Label& titleLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class("diro-app-bar-title");
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return *label;
}

}  // namespace

DiroNativeMediaPlayerScreen::DiroNativeMediaPlayerScreen(devices::DiroMethodChannelNativeAppsBridge& bridge,
                                                         std::optional<std::string> path,
                                                         accounts::DiroAuthController* session,
                                                         DiroRadioStreamStarter startRadio, std::string title,
                                                         university::ZuvoAudioPlayerFactory audioPlayerFactory,
                                                         DiroMediaStreamOpener openStream)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      bridge_(bridge),
      path_(std::move(path)),
      session_(session),
      startRadio_(std::move(startRadio)),
      title_(std::move(title)),
      audioPlayerFactory_(std::move(audioPlayerFactory)),
      openStream_(std::move(openStream)) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "media-player");
  auto& heading = titleLabel(title_);
  ui::setKey(heading, "media-player-title");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = &heading}),
             Gtk::PACK_SHRINK);
  body_.set_border_width(24);
  name_.set_text(path_ ? files::diroFileName(*path_) : "");
  name_.get_style_context()->add_class("diro-title-large");
  name_.set_line_wrap(true);
  ui::setKey(name_, "media-player-file");
  status_.get_style_context()->add_class("diro-body-large");
  status_.set_line_wrap(true);
  ui::setKey(status_, "media-player-status");
  body_.pack_start(name_, Gtk::PACK_SHRINK);
  body_.pack_start(status_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The native surface goes over the body once it has a place on screen.
  if (openStream_) {
    firstFrame_ = ui::addPostFrameCallback(body_, [this] { lifetime_.spawn(this->openStream(), "Opening a media stream"); });
  } else if (path_) {
    firstFrame_ = ui::addPostFrameCallback(body_, [this] { lifetime_.spawn(open(), "Opening media"); });
  }
}

DiroNativeMediaPlayerScreen::~DiroNativeMediaPlayerScreen() {
  firstFrame_.cancel();
  lifetime_.end();
}

platform::Task<void> DiroNativeMediaPlayerScreen::open() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  int x = 0;
  int y = 0;
  if (Gtk::Widget* top = body_.get_toplevel()) body_.translate_coordinates(*top, 0, 0, x, y);
  engine::EncodableMap arguments{{"owner", kSurfaceOwner},
                                 {"path", *path_},
                                 {"x", static_cast<double>(x)},
                                 {"y", static_cast<double>(y)},
                                 {"width", static_cast<double>(body_.get_allocated_width())},
                                 {"height", static_cast<double>(body_.get_allocated_height())}};
  openRequested_ = true;
  try {
    platform::Task<void> opening = bridge_.invoke("mediaOpen", engine::EncodableValue(std::move(arguments)));
    co_await std::move(opening);
    ticket.check();
    status_.set_text("");
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    ticket.check();
    status_.set_text("The media player could not open this file.");
  }
}

platform::Task<void> DiroNativeMediaPlayerScreen::openStream() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    platform::Task<std::shared_ptr<cloud::DiroByteStream>> opening = openStream_();
    std::shared_ptr<cloud::DiroByteStream> stream = co_await std::move(opening);
    ticket.check();
    stream_ = std::move(stream);
    status_.set_text("");
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const StateError& error) {
    ticket.check();
    status_.set_text(error.what());
  } catch (const FormatError& error) {
    ticket.check();
    status_.set_text(error.what());
  } catch (const std::exception&) {
    ticket.check();
    status_.set_text("The media player could not open this recording.");
  }
}

}  // namespace diro::media
