#pragma once

// DiroFileViewerScreen: one local file shown without an outside program's window. Its kind
// (fileKind) is fixed when the page is made:
// - text: the file's text, selectable, in a scrolled reader (a finger's drag there hides the
//   keyboard); pdf: the same under a "PDF READER" header, with the text of the PDF loader;
// - image: the picture fitted into the page, zoomed 0.5 to 5 times by a pinch or the wheel
//   (key "file-image-viewer"), or "This image could not be read.";
// - media: a "Play" button that opens the native media player over the viewer;
// - unsupported: "No lightweight viewer is available for this file." (key
//   "files-unsupported-state"), in the refined presentation under the format ("DOCX file",
//   "File without an extension").
// The text is loaded once, when the page is made, and kept; a failed load (too large,
// unreadable, the PDF tool failed or timed out) shows "This file could not be read.". The page
// holds nothing else: leaving it does not stop a PDF tool that still runs (the loader's own
// limit does). The top bar shows the file's name (key "files-viewer-title").
//
// The plain file manager opens it for every file that is not playable media, and the
// protected-file viewer opens it, without a session, for a file it has unlocked:
//
//   auto viewer = std::make_unique<DiroFileViewerScreen>(path, loadDiroTextFile, pdfLoader, &auth);
//   navigator.push(std::make_shared<ui::PageRoute>(std::move(viewer), ui::RouteSettings{"file-viewer"}));

#include <diro/files/pages/file_kind.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::files {

// Loads a file's text (loadDiroTextFile, loadDiroPdfTextFile); fails for what cannot be shown.
using DiroTextFileLoader = std::function<platform::Task<std::string>(std::string path)>;

// loadDiroTextFile and loadDiroPdfTextFile with their own limits.
DiroTextFileLoader diroTextFileLoader();
DiroTextFileLoader diroPdfTextFileLoader();

class DiroFileViewerScreen : public Gtk::Box {
 public:
  DiroFileViewerScreen(std::string path, DiroTextFileLoader textLoader, DiroTextFileLoader pdfLoader,
                       accounts::DiroAuthController* session);
  ~DiroFileViewerScreen() override;

  const std::string& path() const { return path_; }
  DiroFileKind kind() const { return kind_; }
  // The file's name as the top bar shows it.
  const std::string& displayName() const { return displayName_; }

  enum class TextState { none, pending, loaded, failed };
  TextState textState() const { return textState_; }

 private:
  platform::Task<void> loadText(DiroTextFileLoader loader);
  platform::Task<void> loadPicture();
  void build();
  void showBody();
  Gtk::Widget& buildReader();
  Gtk::Widget& buildPicture();
  Gtk::Widget& buildPlay();
  Gtk::Widget& buildUnsupported();

  std::string path_;
  DiroFileKind kind_;
  std::string displayName_;
  accounts::DiroAuthController* session_;
  TextState textState_ = TextState::none;
  std::string text_;
  bool pictureDone_ = false;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  bool refined_ = false;
  bool awake_ = false;
  Gtk::Box* barSlot_ = nullptr;
  Gtk::Box* body_ = nullptr;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files
