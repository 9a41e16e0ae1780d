#pragma once

// DiroNativeMailCenterPage: the mail centre ("Mail Center"), letters of several sources under one
// inbox with a source filter. None of the sources is connected: the inbox lists only the
// letters the user wrote here and kept in the session outbox, newest first. A letter is written
// in the compose view, opened in the detail view and removed from there. Nothing is delivered,
// uploaded or saved; the drafts are gone when the page closes.
//
// Back (the system gesture too) returns from the compose and detail views to the inbox, and
// leaves the program from the inbox.

#include <diro/platform/text_editing.h>
#include <diro/programs/mail_drafts.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
struct DescribedRow;
}

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

class DiroNativeMailCenterPage : public Gtk::Box {
 public:
  static constexpr const char* kKept = "Letter kept in the session outbox. It was not delivered or uploaded.";
  static constexpr const char* kIncomplete = "Recipient, subject, and letter are all required.";
  static constexpr const char* kRemoved = "Session draft removed.";

  DiroNativeMailCenterPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeMailCenterPage() override;

 private:
  enum class View { inbox, compose, detail };

  void show(View view);
  void describe();
  std::vector<ui::DescribedRow> inboxRows();
  std::vector<ui::DescribedRow> composeRows();
  std::vector<ui::DescribedRow> detailRows();
  std::unique_ptr<Gtk::Widget> sources();
  std::unique_ptr<Gtk::Widget> outbox();
  std::unique_ptr<Gtk::Widget> letter();
  void back();
  void openCompose();
  void keepDraft();
  void removeDraft();
  const DiroMailDraft* selected() const;

  std::function<void()> onBack_;
  View view_ = View::inbox;
  std::string filter_ = kDiroMailAllSources;
  platform::TextEditingController recipient_;
  platform::TextEditingController subject_;
  platform::TextEditingController body_;
  std::vector<DiroMailDraft> outbox_;
  std::optional<std::size_t> selected_;
  std::optional<std::string> status_;

  Gtk::Stack* views_ = nullptr;
  ProgramList* inbox_ = nullptr;
  ProgramList* compose_ = nullptr;
  ProgramList* detail_ = nullptr;
  Gtk::Label* unavailable_ = nullptr;
  // Declared after the fields it shows, so its widgets go first.
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
