#pragma once

// DiroNativeAccentPage: Accénts, a workspace for a letter, report or proposal. A creation mode
// and two calibrations (document type and writing accent) describe the document; the one working
// operation is the local cleanup of its spacing and paragraphs, each result kept as a numbered
// revision with undo, redo and a history to jump back to. Generation, import, export and storage
// are not connected: the page says so and writes nothing. The revisions end with the page.

#include <diro/platform/text_editing.h>
#include <diro/programs/accent_revisions.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

class DiroNativeAccentPage : public Gtk::Box {
 public:
  static constexpr const char* kEmptyDocument = "Add document text before revising it.";
  static constexpr const char* kCleaned =
      "Local spacing and paragraph cleanup applied. No AI service, upload, or file write was used.";
  static constexpr const char* kUndone = "Moved to the previous local revision.";
  static constexpr const char* kNoEarlier = "No earlier local revision is available.";
  static constexpr const char* kRedone = "Moved to the next local revision.";
  static constexpr const char* kNoLater = "No later local revision is available.";
  static constexpr const char* kNoExport =
      "No file was written. Export waits for a verified Linux file chooser and document encoder.";

  DiroNativeAccentPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeAccentPage() override;

 private:
  enum class Mode { create, improve };

  void describe();
  std::unique_ptr<Gtk::Widget> modeSection();
  std::unique_ptr<Gtk::Widget> calibrationSection();
  std::unique_ptr<Gtk::Widget> editorSection();
  std::unique_ptr<Gtk::Widget> historySection();
  void applyLocalRevision();
  void undo();
  void redo();
  void choose(int revision);
  void setStatus(std::string status);

  Mode mode_ = Mode::create;
  int documentType_ = 0;
  int accent_ = 0;
  platform::TextEditingController title_;
  platform::TextEditingController document_;
  DiroAccentRevisions revisions_;
  bool historyShown_ = false;
  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  // Declared after the fields it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
