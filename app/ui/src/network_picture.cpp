/*
 * Downloads pictures by URL, decodes them at a bounded size and shows them cropped to a widget's
 * area. The cache keeps one entry per URL: a first request starts a coroutine, which stores the
 * outcome and then announces the URL. A widget hears that, asks the cache again and swaps its icon
 * for the picture.
 */
#include <diro/ui/network_picture.h>

#include <gdkmm/pixbufloader.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {

NetworkPictureCache::NetworkPictureCache(platform::HttpClient& http) : http_(http) {}

// Fetches hold tickets on this lifetime, so one that resumes later stops at its check before
// reaching the destroyed map.
NetworkPictureCache::~NetworkPictureCache() { lifetime_.end(); }

NetworkPictureCache::State NetworkPictureCache::request(const std::string& url) {
  if (url.empty()) return State::failed;
  auto found = entries_.find(url);
  if (found != entries_.end()) return found->second.state;
  // Stored before the fetch starts, so a second request for the URL starts no second download. A
  // failed entry is answered from the map too, without another try.
  entries_[url] = Entry{};
  lifetime_.spawn(fetch(url), "Loading a picture");
  return State::loading;
}

Glib::RefPtr<Gdk::Pixbuf> NetworkPictureCache::picture(const std::string& url) const {
  auto found = entries_.find(url);
  return found == entries_.end() ? Glib::RefPtr<Gdk::Pixbuf>() : found->second.picture;
}

platform::Subscription NetworkPictureCache::listen(std::function<void(const std::string& url)> listener) {
  return finished_.subscribe(std::move(listener));
}

platform::Task<void> NetworkPictureCache::fetch(std::string url) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  Glib::RefPtr<Gdk::Pixbuf> decoded;
  try {
    platform::HttpRequest request = platform::HttpRequest::get(url);
    request.cancel = ticket.token();
    request.maxBodyBytes = kBodyLimit;
    platform::HttpResponse reply = co_await http_.send(std::move(request));
    ticket.check();
    if (reply.ok() && !reply.body.empty()) {
      // The size handler below captures the loader by reference: a counted copy inside the
      // loader's own signal would keep it alive for good.
      auto loader = Gdk::PixbufLoader::create();
      // A picture is decoded no larger than a row can use, whatever size it claims.
      loader->signal_size_prepared().connect([&loader](int width, int height) {
        const int longer = std::max(width, height);
        if (longer <= kLargestSide || longer <= 0) return;
        const double scale = static_cast<double>(kLargestSide) / longer;
        loader->set_size(std::max(1, static_cast<int>(std::lround(width * scale))),
                         std::max(1, static_cast<int>(std::lround(height * scale))));
      });
      loader->write(reinterpret_cast<const guint8*>(reply.body.data()), reply.body.size());
      loader->close();
      decoded = loader->get_pixbuf();
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    // Not a picture, or not to be had: the row shows its icon.
  } catch (const Glib::Error&) {
  }
  // Checked again because a send that fails with an ordinary error skips the check inside the try
  // block.
  ticket.check();
  Entry& entry = entries_[url];
  if (decoded && decoded->get_width() > 0 && decoded->get_height() > 0) {
    entry.state = State::loaded;
    entry.picture = decoded;
  } else {
    entry.state = State::failed;
  }
  // Comes after the entry is filled in, since listeners read it back through request() and
  // picture().
  finished_.emit(url);
}

// Scales by the larger ratio, so the area is filled and the excess is cut evenly. A 400x200
// picture for 100x100 has ratios 0.25 and 0.5, becomes 200x100 and loses 50 pixels on each side.
// Both picture sides must be above zero, which fetch() checks before storing one.
Glib::RefPtr<Gdk::Pixbuf> coverCrop(const Glib::RefPtr<Gdk::Pixbuf>& picture, int width, int height) {
  const int pictureWidth = picture->get_width();
  const int pictureHeight = picture->get_height();
  const double scale = std::max(static_cast<double>(width) / pictureWidth, static_cast<double>(height) / pictureHeight);
  const int scaledWidth = std::max(width, static_cast<int>(std::ceil(pictureWidth * scale)));
  const int scaledHeight = std::max(height, static_cast<int>(std::ceil(pictureHeight * scale)));
  Glib::RefPtr<Gdk::Pixbuf> scaled = picture->scale_simple(scaledWidth, scaledHeight, Gdk::INTERP_BILINEAR);
  return Gdk::Pixbuf::create_subpixbuf(scaled, (scaledWidth - width) / 2, (scaledHeight - height) / 2, width, height);
}

NetworkPicture::NetworkPicture(NetworkPictureCache& cache, std::string url, Options options)
    : cache_(cache), url_(std::move(url)), options_(std::move(options)) {
  set_size_request(options_.width, options_.height);
  if (!url_.empty()) {
    finished_ = cache_.listen([this](const std::string& finished) {
      if (finished == url_) showCurrent();
    });
  }
  showCurrent();
}

void NetworkPicture::showCurrent() {
  const NetworkPictureCache::State state = cache_.request(url_);
  showsPicture_ = state == NetworkPictureCache::State::loaded;
  if (showsPicture_) {
    set(coverCrop(cache_.picture(url_), options_.width, options_.height));
    return;
  }
  set_from_icon_name(url_.empty() ? options_.emptyIcon : options_.failedIcon, Gtk::ICON_SIZE_DIALOG);
  // Without a set icon size, an 80x60 area gets a 30 pixel icon.
  set_pixel_size(options_.iconSize > 0 ? options_.iconSize : std::min(options_.width, options_.height) / 2);
}

}  // namespace diro::ui
