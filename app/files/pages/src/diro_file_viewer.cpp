/*
 * Shows one file in a page whose body depends on the kind worked out from its path. The
 * constructor lays out an empty bar slot and body and starts loading text, a PDF's text or a
 * picture, while playable and unsupported files need no load. Anchoring in a window then reads the
 * presentation flags and builds the bar and body. A finished load stores its result in the page's
 * state and asks for the body again, so either event may come first. The body is redrawn from that
 * state, which also tells a load still running from one that failed.
 */
#include <diro/files/pages/file_viewer_screen.h>

#include <diro/files/pages/files_page_parts.h>

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/files/file_system.h>
#include <diro/files/pages/media_player_route.h>
#include <diro/files/pdf_text_file.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/worker.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/zoom_pan_image.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

namespace diro::files {

using pages::centredSentence;
using pages::makeLabel;

namespace {

constexpr const char* kReadFailure = "This file could not be read.";
// An opacity: the accent colour is laid on at 8 percent.
constexpr double kPictureTint = 0.08;

// Returns a managed image, so the container it is packed into owns it. The pixel size overrides
// the dialog icon size given with the name.
Gtk::Image& glyph(const char* icon, int size, const std::string& key) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_DIALOG);
  image->set_pixel_size(size);
  ui::setKey(*image, key);
  return *image;
}

// The format a refined notice names: "DOCX file", or "File without an extension".
std::string formatOf(const std::string& path, const std::string& displayName) {
  // The dot is looked for in the display name, not the path, so a dotted folder does not count:
  // "/a.b/README" gives "File without an extension", while "/docs/plan.docx" gives "DOCX file".
  if (displayName.find('.') == std::string::npos) return "File without an extension";
  std::string extension = platform::diroLastSegment(path, ".");
  // toupper is undefined for negative values, which a plain char can hold for bytes above 127,
  // hence the cast to unsigned char first.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension + " file";
}

// The reader: the whole text selectable, 18 pixels, medium weight, lines 1.5 high.
class TextReader : public Gtk::ScrolledWindow {
 public:
  explicit TextReader(const std::string& text) {
    ui::setKey(*this, "files-viewer-reader");
    ui::setKey(view_, "files-viewer-text");
    view_.set_editable(false);
    view_.set_cursor_visible(false);
    view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    view_.set_left_margin(20);
    view_.set_right_margin(20);
    view_.set_top_margin(16);
    view_.set_bottom_margin(24);
    // Half of the 18 pixel font size is 9, which brings a line to 18 + 9 = 27, or 1.5 times. The
    // gap is set both inside wrapped paragraphs and below them, so that the rows stay evenly
    // spaced.
    view_.set_pixels_inside_wrap(9);
    view_.set_pixels_below_lines(9);
    Pango::FontDescription font;
    // An absolute size is in device units, not points, so the screen's DPI does not scale it.
    // Pango counts in units of PANGO_SCALE, hence the product.
    font.set_absolute_size(18 * PANGO_SCALE);
    font.set_weight(Pango::WEIGHT_MEDIUM);
    view_.override_font(font);
    view_.get_buffer()->set_text(diroReaderText(text));
    // There is no sideways scrolling, so long lines depend on the wrap mode above, which breaks
    // inside a word when the word alone is too wide.
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    set_vexpand(true);
    add(view_);
    unfocusing_ = ui::unfocusOnDrag(*this);
  }

 private:
  // A plain member rather than a managed widget: the reader owns it, and add() only gives it a
  // parent.
  Gtk::TextView view_;
  platform::Subscription unfocusing_;
};

}  // namespace

DiroTextFileLoader diroTextFileLoader() {
  return [](std::string path) { return loadDiroTextFile(std::move(path)); };
}

DiroTextFileLoader diroPdfTextFileLoader() {
  return [](std::string path) { return loadDiroPdfTextFile(std::move(path)); };
}

// The kind and the name are worked out from path_, because the parameter has already been moved
// from. This relies on path_ being declared before them in the class.
DiroFileViewerScreen::DiroFileViewerScreen(std::string path, DiroTextFileLoader textLoader,
                                           DiroTextFileLoader pdfLoader, accounts::DiroAuthController* session)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      path_(std::move(path)),
      kind_(fileKind(path_)),
      displayName_(diroFileName(path_)),
      session_(session) {
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "files-viewer");
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Ownership of the body passes to the module frame below, so a bare pointer is kept for
  // refilling it later.
  body_ = body.get();
  body_->set_vexpand(true);
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  pack_start(*barSlot_, Gtk::PACK_SHRINK);
  pack_start(pages::moduleFrame(std::move(body)), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();

  // Just one of the two loaders is used, the one that fits the kind. The state is set to pending
  // before the load starts, so a body drawn in the meantime shows the waiting view.
  if (kind_ == DiroFileKind::text || kind_ == DiroFileKind::pdf) {
    textState_ = TextState::pending;
    lifetime_.spawn(loadText(kind_ == DiroFileKind::text ? std::move(textLoader) : std::move(pdfLoader)),
                    "Loading a file's text");
  } else if (kind_ == DiroFileKind::image) {
    lifetime_.spawn(loadPicture(), "Decoding a picture");
  }
  // The presentation is looked up from this widget, which has no parent yet during construction,
  // so the flags and the first build wait until it is anchored in a window.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    refined_ = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
    awake_ = page_services::DiroAppearanceScope::isAwake(*this);
    build();
  });
}

// The lifetime ends while the members still exist. Both loads check their ticket after waiting and
// before they write to the page.
DiroFileViewerScreen::~DiroFileViewerScreen() { lifetime_.end(); }

platform::Task<void> DiroFileViewerScreen::loadText(DiroTextFileLoader loader) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The lambda may hold the loader by reference because a coroutine's parameter lives in its frame
  // across the wait. A load that fails comes back as an empty optional.
  auto loading = pages::valueOrNothing<std::string>([this, &loader] { return loader(path_); });
  std::optional<std::string> text = co_await std::move(loading);
  ticket.check();
  if (text) text_ = std::move(*text);
  // Moving the string out leaves the optional engaged, so testing it here still tells success from
  // failure. An empty file therefore counts as loaded, with empty text.
  textState_ = text ? TextState::loaded : TextState::failed;
  showBody();
}

platform::Task<void> DiroFileViewerScreen::loadPicture() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The worker gets its own copy of the path and so does not touch the page, which belongs to the
  // main loop.
  const std::string path = path_;
  // Decoded on a worker as a plain GdkPixbuf; wrapped on the main loop.
  auto decoding = platform::runOnWorker([path]() -> std::uintptr_t {
    // The pointer travels between the threads as an integer. It is null when the file cannot be
    // decoded, and the error details are not asked for.
    return reinterpret_cast<std::uintptr_t>(gdk_pixbuf_new_from_file(path.c_str(), nullptr));
  });
  std::uintptr_t decoded = co_await std::move(decoding);
  // Wrapping takes over the reference made by the worker. It comes before the ticket check so that
  // the pixbuf already has an owner if the check ends the coroutine. A null pointer gives an empty
  // reference.
  Glib::RefPtr<Gdk::Pixbuf> picture = Glib::wrap(reinterpret_cast<GdkPixbuf*>(decoded));
  ticket.check();
  picture_ = std::move(picture);
  // Set even when decoding failed: done with no picture means unreadable, not done means still
  // loading.
  pictureDone_ = true;
  showBody();
}

void DiroFileViewerScreen::build() {
  // Building can happen again when the page is anchored anew, so the old bar is removed first and
  // does not end up stacked above the new one.
  pages::clearBox(*barSlot_);
  barSlot_->pack_start(pages::titledAppBar(displayName_, "files-viewer-title", refined_), Gtk::PACK_SHRINK);
  barSlot_->show_all();
  showBody();
}

void DiroFileViewerScreen::showBody() {
  // Outside a window, get_toplevel() returns the topmost widget, which is not a real toplevel. A
  // load that finishes that early only leaves its result in the state, and the build on anchoring
  // draws it.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  pages::clearBox(*body_);
  switch (kind_) {
    case DiroFileKind::pdf: {
      Gtk::Label& header = makeLabel("PDF READER", {.styleClass = "diro-title-medium", .centred = true});
      header.set_markup("<b>PDF READER</b>");
      header.set_margin_top(12);
      header.set_margin_bottom(8);
      ui::setKey(header, "files-viewer-header");
      body_->pack_start(header, Gtk::PACK_SHRINK);
      body_->pack_start(buildReader(), Gtk::PACK_EXPAND_WIDGET);
      break;
    }
    case DiroFileKind::text: body_->pack_start(buildReader(), Gtk::PACK_EXPAND_WIDGET); break;
    case DiroFileKind::image: body_->pack_start(buildPicture(), Gtk::PACK_EXPAND_WIDGET); break;
    case DiroFileKind::media: body_->pack_start(buildPlay(), Gtk::PACK_EXPAND_WIDGET); break;
    case DiroFileKind::unsupported: body_->pack_start(buildUnsupported(), Gtk::PACK_EXPAND_WIDGET); break;
  }
  body_->show_all();
}

// Returns a managed widget for the caller to pack. The order of the checks matters: the text is
// also empty while loading and after a failure, so only once both are ruled out does it mean a
// blank document.
Gtk::Widget& DiroFileViewerScreen::buildReader() {
  if (textState_ == TextState::pending) {
    if (!refined_) return pages::pageLoadingEmblem();
    auto* waiting = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    waiting->set_valign(Gtk::ALIGN_CENTER);
    waiting->pack_start(pages::pageLoadingEmblem(), Gtk::PACK_SHRINK);
    Gtk::Label& line = makeLabel("Reading " + displayName_ + "\u2026", {.centred = true});
    ui::setKey(line, "files-viewer-reading");
    waiting->pack_start(line, Gtk::PACK_SHRINK);
    return *waiting;
  }
  if (textState_ == TextState::failed) return centredSentence(kReadFailure, "files-viewer-failure");
  if (text_.empty()) {
    if (!refined_) {
      auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      ui::setKey(*page, "files-viewer-blank");
      return *page;
    }
    auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    empty->set_valign(Gtk::ALIGN_CENTER);
    if (awake_) empty->pack_start(glyph("x-office-document-symbolic", 48, "files-empty-glyph"), Gtk::PACK_SHRINK);
    Gtk::Label& line = makeLabel("This document is empty.", {.centred = true});
    ui::setKey(line, "files-viewer-empty");
    empty->pack_start(line, Gtk::PACK_SHRINK);
    return *empty;
  }
  return *Gtk::make_managed<TextReader>(text_);
}

Gtk::Widget& DiroFileViewerScreen::buildPicture() {
  // Checked before the picture itself, which is null both while decoding runs and after it has
  // failed.
  if (!pictureDone_) return pages::pageLoadingEmblem();
  if (!picture_) return centredSentence("This image could not be read.", "files-viewer-image-failure");
  auto* image = Gtk::make_managed<ui::ZoomPanImage>(picture_);
  image->set_hexpand(true);
  image->set_vexpand(true);
  ui::setKey(*image, "file-image-viewer");
  // The picture lies on a light tint of the theme's accent, which shows where it is not.
  auto* tint = Gtk::make_managed<ui::ColoredBox>(ui::withOpacity(ui::Theme::of(*this).colorScheme.primary, kPictureTint));
  ui::setKey(*tint, "file-image-backdrop");
  tint->add(*image);
  return *tint;
}

Gtk::Widget& DiroFileViewerScreen::buildPlay() {
  auto* play = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->pack_start(*Gtk::make_managed<Gtk::Image>("media-playback-start-symbolic", Gtk::ICON_SIZE_BUTTON),
                      Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>("Play"), Gtk::PACK_SHRINK);
  play->add(*content);
  play->get_style_context()->add_class("diro-filled");
  play->set_size_request(180, 64);
  play->set_halign(Gtk::ALIGN_CENTER);
  play->set_valign(Gtk::ALIGN_CENTER);
  play->set_vexpand(true);
  ui::setKey(*play, "files-viewer-play");
  // The player takes its path by value, so path_ is copied for each press and the button can be
  // used again after coming back.
  play->signal_clicked().connect(
      sound::DiroOsSoundControls::press(*play, [this] { openDiroMediaPlayer(*this, path_, session_); }));
  return *play;
}

// The sentence appears in both presentations. The refined one puts the format name above it, and a
// glyph on top of that when awake.
Gtk::Widget& DiroFileViewerScreen::buildUnsupported() {
  auto* notice = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  notice->set_valign(Gtk::ALIGN_CENTER);
  notice->set_margin_start(24);
  notice->set_margin_end(24);
  ui::setKey(*notice, "files-unsupported-state");
  if (refined_) {
    if (awake_) notice->pack_start(glyph("text-x-generic-symbolic", 48, "files-format-glyph"), Gtk::PACK_SHRINK);
    Gtk::Label& format = makeLabel(formatOf(path_, displayName_), {.styleClass = "diro-title-medium", .centred = true});
    ui::setKey(format, "files-unsupported-format");
    notice->pack_start(format, Gtk::PACK_SHRINK);
  }
  Gtk::Label& sentence =
      makeLabel("No lightweight viewer is available for this file.", {.styleClass = "diro-title-medium", .centred = true});
  ui::setKey(sentence, "files-unsupported-text");
  notice->pack_start(sentence, Gtk::PACK_SHRINK);
  return *notice;
}

}  // namespace diro::files
