#pragma once

// Pictures from the network for the rows of a list: NetworkPictureCache fetches each address
// once through an HttpClient and keeps the decoded picture (or the failure) for as long as the
// page that owns it, so a row that scrolls away and is built again shows its picture at once
// and asks nothing. NetworkPicture is one picture in a row: the picture cropped to fill its box,
// or an icon in its place while there is no address, while the picture loads, and when it could
// not be had (no https address, a refused or broken reply, something that is not a picture).
//
//   ui::NetworkPictureCache pictures_{http};                  // a member of the page
//   auto* thumb = Gtk::make_managed<ui::NetworkPicture>(pictures_, item.thumbnailUrl,
//       ui::NetworkPicture::Options{.width = 76, .height = 76, .emptyIcon = "package-x-generic-symbolic",
//                                   .failedIcon = "image-missing-symbolic"});

#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/image.h>

#include <map>
#include <string>

namespace diro::ui {

class NetworkPictureCache {
 public:
  static constexpr std::size_t kBodyLimit = 8u << 20;
  // Pictures are decoded to at most this many pixels on their longer side.
  static constexpr int kLargestSide = 512;

  enum class State { loading, loaded, failed };

  // `http` must outlive the cache.
  explicit NetworkPictureCache(platform::HttpClient& http);
  ~NetworkPictureCache();
  NetworkPictureCache(const NetworkPictureCache&) = delete;
  NetworkPictureCache& operator=(const NetworkPictureCache&) = delete;

  // Where `url` stands; the first call for an address starts its fetch. An empty address has
  // failed.
  State request(const std::string& url);
  // The picture of a loaded address, else null.
  Glib::RefPtr<Gdk::Pixbuf> picture(const std::string& url) const;
  // Heard with the address whose fetch ended.
  platform::Subscription listen(std::function<void(const std::string& url)> listener);

 private:
  struct Entry {
    State state = State::loading;
    Glib::RefPtr<Gdk::Pixbuf> picture;
  };
  platform::Task<void> fetch(std::string url);

  platform::HttpClient& http_;
  std::map<std::string, Entry> entries_;
  platform::Signal<std::string> finished_;
  platform::Lifetime lifetime_;
};

class NetworkPicture : public Gtk::Image {
 public:
  struct Options {
    int width = 48;
    int height = 48;
    // Theme icon names: without an address, and while loading or when the picture failed.
    std::string emptyIcon = "image-x-generic-symbolic";
    std::string failedIcon = "image-missing-symbolic";
    // The icon's size; 0 is half the box's shorter side.
    int iconSize = 0;
  };

  NetworkPicture(NetworkPictureCache& cache, std::string url, Options options);

  // Whether the picture (not an icon) is shown.
  bool showsPicture() const { return showsPicture_; }

 private:
  void showCurrent();

  NetworkPictureCache& cache_;
  std::string url_;
  Options options_;
  bool showsPicture_ = false;
  platform::Subscription finished_;
};

// `picture` scaled to cover `width` x `height` and cropped to it about its middle.
Glib::RefPtr<Gdk::Pixbuf> coverCrop(const Glib::RefPtr<Gdk::Pixbuf>& picture, int width, int height);

}  // namespace diro::ui
