// SVG icons drawn from the user's cache of renderings instead of the SVG renderer.

#include "../src/icon_raster_cache.h"

#include <diro/platform/private_files.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/tinted_icon.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/icontheme.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace diro::ui {
namespace {

namespace layout = IconEntryLayout;

// Icons of the test's own, beside the theme's: a symbolic disc crossed by a partly transparent
// bar, a full-colour badge with a half-transparent half, a symbolic icon with a part that
// keeps its own red (a stroke: the toolkit recolours fills only), and a symbolic icon 24 px wide
// by its view box alone, whose root names a stroke width but no width.
constexpr const char* kDisc =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<path d="M8 1a7 7 0 1 1 0 14A7 7 0 0 1 8 1z" fill="#2e3436"/>)"
    R"(<rect x="0" y="6" width="16" height="4" fill="#2e3436" opacity="0.4"/></svg>)";
constexpr const char* kBadge =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<rect width="16" height="8" fill="#d02020"/><rect y="8" width="16" height="8" fill="#2040d0" fill-opacity="0.5"/>)"
    R"(<path d="M3 3h10v10H3z" fill="#f0c020" opacity="0.7"/></svg>)";
constexpr const char* kViewBoxOnly =
    R"(<svg xmlns="http://www.w3.org/2000/svg" stroke-width="2" viewBox="0 0 24 12">)"
    R"(<path d="M2 1h20v4H2z" fill="#2e3436"/><circle cx="12" cy="9" r="3" fill="#2e3436"/></svg>)";
constexpr const char* kMixed =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<path d="M1 1h14v6H1z" fill="#2e3436"/><path d="M3 10h10v4H3z" fill="#2e3436" stroke="#e01b24" stroke-width="1.5"/></svg>)";

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void setField(std::string& entry, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) entry[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string iconFile(const std::string& name, int size) {
  Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon(name, size, Gtk::ICON_LOOKUP_FORCE_SIZE);
  return info ? std::string(info.get_filename()) : std::string();
}

// The icon as the toolkit renders it in that colour, which a cached icon must match.
Glib::RefPtr<Gdk::Pixbuf> toolkitRendering(const std::string& name, int size, Argb colour) {
  Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon(name, size, Gtk::ICON_LOOKUP_FORCE_SIZE);
  Gdk::RGBA ink;
  ink.set_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0, alphaOf(colour) / 255.0);
  bool symbolic = false;
  return info.load_symbolic(ink, ink, ink, ink, symbolic);
}

// The largest difference of two pictures' premultiplied channels (what is drawn), INT_MAX when
// their sizes differ or one is missing.
int largestDifference(const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b) {
  if (!a || !b || a->get_width() != b->get_width() || a->get_height() != b->get_height() ||
      a->get_n_channels() != 4 || b->get_n_channels() != 4) {
    return INT_MAX;
  }
  int largest = 0;
  for (int y = 0; y < a->get_height(); ++y) {
    for (int x = 0; x < a->get_width(); ++x) {
      const guint8* p = a->get_pixels() + y * a->get_rowstride() + x * 4;
      const guint8* q = b->get_pixels() + y * b->get_rowstride() + x * 4;
      for (int c = 0; c < 4; ++c) {
        const int pc = c == 3 ? p[3] : (p[c] * p[3] + 127) / 255;
        const int qc = c == 3 ? q[3] : (q[c] * q[3] + 127) / 255;
        largest = std::max(largest, std::abs(pc - qc));
      }
    }
  }
  return largest;
}

class IconRasterCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(icons);
    writeBytes(icons / "diro-test-disc-symbolic.svg", kDisc);
    writeBytes(icons / "diro-test-badge.svg", kBadge);
    writeBytes(icons / "diro-test-mixed-symbolic.svg", kMixed);
    writeBytes(icons / "diro-test-wide-symbolic.svg", kViewBoxOnly);
    Gtk::IconTheme::get_default()->prepend_search_path(icons.string());
  }

  IconSourceStamp stampOf(const std::string& file) {
    std::optional<IconSourceStamp> stamp = stampOfIconFile(file);
    EXPECT_TRUE(stamp) << file;
    return stamp.value_or(IconSourceStamp{});
  }

  testing::TemporaryDirectory home{"diro-icon-cache"};
  testing::ScopedEnvironment homeVariable{"HOME", home.path().c_str()};
  testing::ScopedEnvironment cacheVariable{"XDG_CACHE_HOME", nullptr};
  IconRasterCache cache{home / ".cache" / "diro" / "icons"};
  std::filesystem::path icons = home / "icons";
};

// A first icon renders and keeps its file's rendering; a second one and a new colour draw from
// it; both match the toolkit's own rendering in every colour, a colour with alpha included. A
// symbolic icon with a part of its own colour is drawn as the toolkit draws it and not kept.
TEST_F(IconRasterCacheTest, CachedIconsMatchTheToolkitsRenderingInEveryColour) {
  struct Case {
    const char* name;
    int size;
    bool kept;
  };
  const Case cases[] = {
      {"go-previous-symbolic", 27, true},
      {"sidebar-show-symbolic", 20, true},  // a partly transparent part
      {"semi-starred-symbolic", 36, true},
      {"diro-test-disc-symbolic", 27, true},
      {"diro-test-badge", 24, true},  // full colour
      {"diro-test-wide-symbolic", 30, true},  // its size from its view box
      {"diro-test-mixed-symbolic", 20, false},
  };
  const Argb colours[] = {0xFF3366CC, 0x80E8C58F, 0x33101010, 0xFFFFFFFF};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = iconFile(c.name, c.size);
    ASSERT_TRUE(file.ends_with(".svg")) << file;
    TintedIcon first(c.name, c.size, colours[0]);
    EXPECT_EQ(std::filesystem::exists(cache.entryPath(file, c.size)), c.kept);
    for (Argb colour : colours) {
      SCOPED_TRACE(colour);
      first.setColour(colour);
      const Glib::RefPtr<Gdk::Pixbuf> expected = toolkitRendering(c.name, c.size, colour);
      EXPECT_LE(largestDifference(first.get_pixbuf(), expected), 1) << "a new colour";
      TintedIcon second(c.name, c.size, colour);
      EXPECT_LE(largestDifference(second.get_pixbuf(), expected), 1) << "drawn from the entry";
    }
  }
}

// The entry's pixels are what a second icon shows (here altered on disk, in a valid entry), and a
// new colour tints what the icon holds without reading the file or the entry again.
TEST_F(IconRasterCacheTest, ASecondIconIsDrawnFromTheEntryAndANewColourReadsNothing) {
  // The entry's first row is made fully covered (symbolic) or opaque green (full colour); after
  // the new colour the row shows that colour, or the green still.
  const std::pair<const char*, std::array<guint8, 4>> cases[] = {
      {"diro-test-disc-symbolic", {0x20, 0x40, 0x80, 255}},
      {"diro-test-badge", {0, 255, 0, 255}},
  };
  for (const auto& [name, firstRow] : cases) {
    SCOPED_TRACE(name);
    const std::string file = iconFile(name, 27);
    TintedIcon first(name, 27, 0xFF3366CC);
    std::optional<IconRaster> altered = cache.find(file, 27, stampOf(file));
    ASSERT_TRUE(altered);
    for (int x = 0; x < altered->width; ++x) {
      if (altered->kind == IconRasterKind::coverage) {
        altered->pixels[x] = 255;
      } else {
        const guint8 green[] = {0, 255, 0, 255};
        std::copy(std::begin(green), std::end(green), altered->pixels.begin() + x * 4);
      }
    }
    ASSERT_TRUE(cache.store(file, 27, stampOf(file), *altered));

    TintedIcon second(name, 27, 0xFF3366CC);
    std::filesystem::remove(file);
    std::filesystem::remove(cache.entryPath(file, 27));
    second.setColour(0xFF204080);
    Glib::RefPtr<Gdk::Pixbuf> shown = second.get_pixbuf();
    ASSERT_TRUE(shown);
    for (int x = 0; x < shown->get_width(); ++x) {
      const guint8* p = shown->get_pixels() + x * 4;
      ASSERT_EQ((std::array<guint8, 4>{p[0], p[1], p[2], p[3]}), firstRow) << "pixel " << x;
    }
  }
}

// An entry of an earlier version of the file (a time later by a nanosecond; a byte more with the
// time kept) is not drawn: the icon renders again and its entry is replaced.
TEST_F(IconRasterCacheTest, AChangedIconFileIsRenderedAgain) {
  const std::pair<const char*, std::function<void(const std::filesystem::path&)>> changes[] = {
      {"modified a nanosecond later",
       [](const std::filesystem::path& file) {
         struct stat info {};
         ASSERT_EQ(::stat(file.c_str(), &info), 0);
         timespec times[2] = {info.st_atim, info.st_mtim};
         if (++times[1].tv_nsec == 1'000'000'000) {
           times[1].tv_nsec = 0;
           ++times[1].tv_sec;
         }
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       }},
      {"a byte longer, its time kept",
       [](const std::filesystem::path& file) {
         struct stat info {};
         ASSERT_EQ(::stat(file.c_str(), &info), 0);
         std::ofstream(file, std::ios::binary | std::ios::app) << "\n";
         timespec times[2] = {info.st_atim, info.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    writeBytes(icons / "diro-test-disc-symbolic.svg", kDisc);
    const std::string file = iconFile("diro-test-disc-symbolic", 27);
    TintedIcon first("diro-test-disc-symbolic", 27, 0xFF3366CC);
    const std::optional<IconRaster> rendered = cache.find(file, 27, stampOf(file));
    ASSERT_TRUE(rendered);
    IconRaster altered = *rendered;
    std::fill(altered.pixels.begin(), altered.pixels.end(), 255);
    ASSERT_TRUE(cache.store(file, 27, stampOf(file), altered));

    change(file);
    TintedIcon second("diro-test-disc-symbolic", 27, 0xFF3366CC);
    EXPECT_LE(largestDifference(second.get_pixbuf(), toolkitRendering("diro-test-disc-symbolic", 27, 0xFF3366CC)), 1);
    EXPECT_EQ(cache.find(file, 27, stampOf(file)), rendered) << "the entry is of the file as it is now";
  }
}

// An entry that is not whole, not of this file and size, or lies about its lengths is rendered
// again, drawn right and replaced by the rendering.
TEST_F(IconRasterCacheTest, ABrokenEntryIsRenderedAgainAndReplaced) {
  const std::string name = "diro-test-disc-symbolic";
  const std::string file = iconFile(name, 27);
  const std::filesystem::path entry = cache.entryPath(file, 27);
  { TintedIcon first(name, 27, 0xFF3366CC); }
  const std::string good = readBytes(entry);
  ASSERT_GT(good.size(), layout::kPathAt + file.size());
  const std::optional<IconRaster> rendered = cache.find(file, 27, stampOf(file));
  ASSERT_TRUE(rendered);

  auto withField = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    setField(bytes, at, value);
    return bytes;
  };
  std::string otherFile = file;
  otherFile.back() = 'x';  // as long as the file's own path
  IconRaster smaller{IconRasterKind::coverage, 26, 26, std::vector<std::uint8_t>(26 * 26, 255)};
  std::string badChecksum = good;
  badChecksum.back() ^= 0x01;

  const std::pair<const char*, std::string> entries[] = {
      {"empty", ""},
      {"half a header", good.substr(0, 30)},
      {"a byte short", good.substr(0, good.size() - 1)},
      {"a byte too many", good + "x"},
      {"another magic", "X" + good.substr(1)},
      {"another version", withField(layout::kVersionAt, layout::kVersion + 1)},
      {"another kind", withField(layout::kKindAt, 3)},
      {"another pixel size", withField(layout::kPixelSizeAt, 28)},
      {"a side beyond the pixel size", withField(layout::kWidthAt, 28)},
      {"a side of none", withField(layout::kHeightAt, 0)},
      {"smaller sides that add up", encodeIconEntry(file, 27, stampOf(file), smaller)},
      {"a path length beyond the file", withField(layout::kPathLengthAt, 0xFFFFFFFFu)},
      {"a path length a byte short", withField(layout::kPathLengthAt, std::uint32_t(file.size() - 1))},
      {"another file's path", encodeIconEntry(otherFile, 27, stampOf(file), *rendered)},
      {"pixels that fail their checksum", badChecksum},
  };
  for (const auto& [what, bytes] : entries) {
    SCOPED_TRACE(what);
    platform::writePrivateFile(entry, bytes);
    TintedIcon icon(name, 27, 0x80E8C58F);
    EXPECT_LE(largestDifference(icon.get_pixbuf(), toolkitRendering(name, 27, 0x80E8C58F)), 1);
    EXPECT_EQ(readBytes(entry), good) << "replaced";
  }

  // An entry others may read is not one this cache wrote.
  writeBytes(entry, good);
  ASSERT_EQ(::chmod(entry.c_str(), 0644), 0);
  TintedIcon icon(name, 27, 0xFF3366CC);
  EXPECT_LE(largestDifference(icon.get_pixbuf(), toolkitRendering(name, 27, 0xFF3366CC)), 1);
  struct stat info {};
  ASSERT_EQ(::stat(entry.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "replaced by a private entry";
}

// Where no entry can be written the icon is still drawn, and nothing half-written is left.
TEST_F(IconRasterCacheTest, AnIconIsDrawnWhenItsEntryCannotBeWritten) {
  const std::string name = "diro-test-disc-symbolic";
  const std::string file = iconFile(name, 27);
  {
    SCOPED_TRACE("the cache home is a file");
    writeBytes(home / "not-a-directory", "x");
    testing::ScopedEnvironment cacheHome("XDG_CACHE_HOME", (home / "not-a-directory").c_str());
    TintedIcon icon(name, 27, 0xFF3366CC);
    EXPECT_LE(largestDifference(icon.get_pixbuf(), toolkitRendering(name, 27, 0xFF3366CC)), 1);
    icon.setColour(0x80E8C58F);
    EXPECT_LE(largestDifference(icon.get_pixbuf(), toolkitRendering(name, 27, 0x80E8C58F)), 1);
  }
  {
    SCOPED_TRACE("the entry's place is a directory");
    std::filesystem::create_directories(cache.entryPath(file, 27));
    TintedIcon icon(name, 27, 0xFF3366CC);
    EXPECT_LE(largestDifference(icon.get_pixbuf(), toolkitRendering(name, 27, 0xFF3366CC)), 1);
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(cache.directory())) {
      left.push_back(item.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{cache.entryPath(file, 27).filename().string()});
  }
}

// Icons of their style's colour beside images of the same icon names, under a style that
// colours them by their class, their own state and their parent's, and dims them when
// insensitive.
class StyleColouredIconTest : public IconRasterCacheTest {
 protected:
  void SetUp() override {
    IconRasterCacheTest::SetUp();
    row.get_style_context()->add_class("diro-test-icons");
  }

  // Stands in for a theme: colours for the icon's own states and its parent's.
  testing::ScreenStyleSheet style{".diro-test-icons image { color: #3366cc; }"
                                  ".diro-test-icons.diro-test-other image { color: rgba(232, 197, 143, 0.5); }"
                                  ".diro-test-icons image:hover { color: #20a040; }"
                                  ".diro-test-icons:hover image { color: #a02040; }"
                                  ".diro-test-icons image:disabled { color: #808080; -gtk-icon-effect: dim; }",
                                  GTK_STYLE_PROVIDER_PRIORITY_USER};
  testing::TestWindow window{200, 100};
  Gtk::Box row{Gtk::ORIENTATION_HORIZONTAL, 8};
};

// What `widget` draws on its own on a transparent surface.
Cairo::RefPtr<Cairo::ImageSurface> drawnAlone(Gtk::Widget& widget) {
  testing::pumpFrame(widget);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, widget.get_allocated_width(),
                                             widget.get_allocated_height());
  gtk_widget_draw(widget.gobj(), Cairo::Context::create(surface)->cobj());
  surface->flush();
  return surface;
}

std::uint32_t premultipliedAt(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, surface->get_data() + y * surface->get_stride() + x * 4, sizeof pixel);
  return pixel;
}

// The largest difference of two drawings' premultiplied channels, INT_MAX when their sizes differ.
int largestDifference(const Cairo::RefPtr<Cairo::ImageSurface>& a, const Cairo::RefPtr<Cairo::ImageSurface>& b) {
  if (a->get_width() != b->get_width() || a->get_height() != b->get_height()) return INT_MAX;
  int largest = 0;
  for (int y = 0; y < a->get_height(); ++y) {
    for (int x = 0; x < a->get_width(); ++x) {
      const std::uint32_t p = premultipliedAt(a, x, y);
      const std::uint32_t q = premultipliedAt(b, x, y);
      for (int shift : {0, 8, 16, 24}) largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  }
  return largest;
}

Argb straightOf(std::uint32_t premultiplied) {
  const int alpha = alphaOf(premultiplied);
  if (alpha == 0) return 0;
  auto straight = [alpha](int channel) { return Argb(std::min(255, (channel * 255 + alpha / 2) / alpha)); };
  return Argb(alpha) << 24 | straight(redOf(premultiplied)) << 16 | straight(greenOf(premultiplied)) << 8 |
         straight(blueOf(premultiplied));
}

Argb straightAt(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  return straightOf(premultipliedAt(surface, x, y));
}

// The straight colour of the drawing's most covered pixel.
Argb mostCoveredColour(const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
  std::uint32_t most = 0;
  for (int y = 0; y < surface->get_height(); ++y) {
    for (int x = 0; x < surface->get_width(); ++x) {
      const std::uint32_t pixel = premultipliedAt(surface, x, y);
      if (alphaOf(pixel) > alphaOf(most)) most = pixel;
    }
  }
  return straightOf(most);
}

int largestChannelDifference(Argb a, Argb b) {
  return std::max({std::abs(alphaOf(a) - alphaOf(b)), std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)),
                   std::abs(blueOf(a) - blueOf(b))});
}

// Drawn as the image of its name is, in every state: a kept symbolic icon in the very colour its
// style gives, a full-colour one dimmed by the theme's icon effect when insensitive, an icon
// with a part of its own colour and a name the theme lacks as the image draws them.
TEST_F(StyleColouredIconTest, IsDrawnAsTheImageOfItsNameInEveryState) {
  struct Icon {
    const char* name;
    int size;
    bool kept;
    bool tinted;
  };
  const Icon icons[] = {
      {"go-previous-symbolic", 23, true, true},
      {"starred-symbolic", 26, true, true},
      {"diro-test-disc-symbolic", 27, true, true},
      {"diro-test-badge", 24, true, false},  // full colour: dimmed when insensitive
      {"diro-test-mixed-symbolic", 20, false, false},
      {"no-such-icon-anywhere", 22, false, false},
  };
  struct Step {
    const char* what;
    std::function<void(Gtk::Widget& image, Gtk::Widget& icon)> change;
    Argb ink;  // of a tinted icon's most covered pixel
  };
  const Step steps[] = {
      {"as made", [](Gtk::Widget&, Gtk::Widget&) {}, 0xFF3366CC},
      {"another class on the parent",
       [this](Gtk::Widget&, Gtk::Widget&) { row.get_style_context()->add_class("diro-test-other"); }, 0x80E8C58F},
      {"its own hover",
       [this](Gtk::Widget& image, Gtk::Widget& icon) {
         row.get_style_context()->remove_class("diro-test-other");
         for (Gtk::Widget* widget : {&image, &icon}) widget->set_state_flags(Gtk::STATE_FLAG_PRELIGHT, false);
       },
       0xFF20A040},
      {"its parent's hover",
       [this](Gtk::Widget& image, Gtk::Widget& icon) {
         for (Gtk::Widget* widget : {&image, &icon}) widget->unset_state_flags(Gtk::STATE_FLAG_PRELIGHT);
         row.set_state_flags(Gtk::STATE_FLAG_PRELIGHT, false);
       },
       0xFFA02040},
      {"insensitive",
       [this](Gtk::Widget&, Gtk::Widget&) {
         row.unset_state_flags(Gtk::STATE_FLAG_PRELIGHT);
         row.set_sensitive(false);
       },
       0xFF808080},  // a symbolic icon is not dimmed: its insensitive colour is its style's
      {"sensitive again", [this](Gtk::Widget&, Gtk::Widget&) { row.set_sensitive(true); }, 0xFF3366CC},
  };
  window.show(row);
  for (const Icon& c : icons) {
    SCOPED_TRACE(c.name);
    Gtk::Image image;
    image.set_from_icon_name(c.name, Gtk::ICON_SIZE_BUTTON);
    image.set_pixel_size(c.size);
    TintedIcon icon(c.name, c.size, styleColour);
    row.pack_start(image, Gtk::PACK_SHRINK);
    row.pack_start(icon, Gtk::PACK_SHRINK);
    row.show_all();
    const std::string file = iconFile(c.name, c.size);
    EXPECT_EQ(!file.empty() && std::filesystem::exists(cache.entryPath(file, c.size)), c.kept);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change(image, icon);
      testing::pumpFrame(window.window());
      const Cairo::RefPtr<Cairo::ImageSurface> expected = drawnAlone(image);
      const Cairo::RefPtr<Cairo::ImageSurface> drawn = drawnAlone(icon);
      EXPECT_LE(largestDifference(drawn, expected), 2);
      if (c.tinted) {
        EXPECT_LE(largestChannelDifference(mostCoveredColour(drawn), step.ink), 2) << std::hex << mostCoveredColour(drawn);
      }
    }
    row.remove(image);
    row.remove(icon);
  }
}

// A second icon of its style's colour is drawn from the entry (here altered on disk, its first
// row fully covered), and a new colour of its style tints what it holds, the file and the entry
// gone.
TEST_F(StyleColouredIconTest, IsDrawnFromTheEntryAndTakesANewColourWithoutReadingAnything) {
  const std::string name = "diro-test-disc-symbolic";
  const std::string file = iconFile(name, 27);
  { TintedIcon first(name, 27, styleColour); }
  std::optional<IconRaster> altered = cache.find(file, 27, stampOf(file));
  ASSERT_TRUE(altered);
  std::fill_n(altered->pixels.begin(), altered->width, 255);
  ASSERT_TRUE(cache.store(file, 27, stampOf(file), *altered));

  TintedIcon icon(name, 27, styleColour);
  row.pack_start(icon, Gtk::PACK_SHRINK);
  window.show(row);
  std::filesystem::remove(file);
  std::filesystem::remove(cache.entryPath(file, 27));
  for (const auto& [otherClass, ink] : {std::pair{false, 0xFF3366CCu}, std::pair{true, 0x80E8C58Fu}}) {
    SCOPED_TRACE(otherClass);
    if (otherClass) row.get_style_context()->add_class("diro-test-other");
    testing::pumpFrame(window.window());
    EXPECT_EQ(icon.colour(), ink);
    const Cairo::RefPtr<Cairo::ImageSurface> drawn = drawnAlone(icon);
    ASSERT_EQ(drawn->get_width(), 27);
    const int top = (drawn->get_height() - 27) / 2;  // centred in the row
    for (int x = 0; x < drawn->get_width(); ++x) {
      ASSERT_LE(largestChannelDifference(straightAt(drawn, x, top), ink), 1) << "pixel " << x;
    }
  }
}

}  // namespace
}  // namespace diro::ui
