#pragma once

// What the screen tests of the plain file manager share: a window with a navigator in the
// Blue Linen theme (optionally in the refined presentation, dream or awake), fixture files
// made at test time (a real PDF through cairo's PDF surface, a PNG), and the user's ways back.

#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>

#include <filesystem>
#include <optional>
#include <string>

namespace diro::files::test {

// A one-page PDF with `line` on it.
inline void writePdf(const std::filesystem::path& file, const std::string& line) {
  auto surface = Cairo::PdfSurface::create(file.string(), 400, 300);
  auto context = Cairo::Context::create(surface);
  context->select_font_face("sans", Cairo::FONT_SLANT_NORMAL, Cairo::FONT_WEIGHT_NORMAL);
  context->set_font_size(20);
  context->move_to(40, 80);
  context->show_text(line);
  context->show_page();
  surface->finish();
}

inline void writePng(const std::filesystem::path& file, int width, int height) {
  auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, width, height);
  picture->fill(0x2E7D32FF);
  picture->save(file.string(), "png");
}

enum class Look { plain, refinedDream, refinedAwake };

class PageWindow {
 public:
  explicit PageWindow(Look look = Look::plain, int width = 360, int height = 720)
      : window_(width, height),
        appearance_(look == Look::refinedAwake ? page_services::DiroAppearance::awake
                                               : page_services::DiroAppearance::dream) {
    host_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    themeScope_ = host_.attachTo(root_);
    if (look != Look::plain) appearanceScope_ = page_services::DiroAppearanceScope::attach(root_, appearance_);
    root_.pack_start(navigator_);
    window_.show(root_);
  }

  template <class Page>
  Page& open(std::unique_ptr<Page> page, const char* name = "page") {
    Page& shown = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{name}));
    testing::pumpFrame(navigator_);
    return shown;
  }

  // The top bar's back button of the page on top.
  void back() {
    testing::press(window_, "diro-app-bar-back");
    testing::pumpFrame(navigator_);
  }

  std::string shownText(const std::string& key) {
    Gtk::Widget& widget = testing::find<Gtk::Widget>(window_, key);
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label->get_text();
    if (auto* view = dynamic_cast<Gtk::TextView*>(&widget)) return view->get_buffer()->get_text();
    return "";
  }

  bool shows(const std::string& key) { return testing::maybeFind(window_, key) != nullptr; }

  testing::TestWindow& window() { return window_; }
  ui::Navigator& navigator() { return navigator_; }

 private:
  testing::TestWindow window_;
  ui::ThemeHost host_;
  page_services::DiroAppearanceController appearance_;
  Gtk::Box root_;
  ui::ScopeAttachment themeScope_;
  ui::ScopeAttachment appearanceScope_;
  ui::Navigator navigator_;
};

}  // namespace diro::files::test
