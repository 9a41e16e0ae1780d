#pragma once

// What the three screens of DIRO Mail share inside the pages library: the frame and header
// they all wear, the sentence an error shows, and the two pushed screens (the message view
// and the full-screen composer).

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/messenger/mail_records.h>
#include <diro/messenger/mail_service.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_editing.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {

// A FormatError's own sentence (the mail service's and the authenticated call's); for every
// other failure "DIRO Mail is temporarily unavailable. Please try again.".
std::string mailErrorMessage(std::exception_ptr error);

// `body` in the dashboard module frame (at most 1120 wide, centred at the top), managed.
Gtk::Widget& mailFrame(std::unique_ptr<Gtk::Widget> body);

// The header of a mail screen titled `title`, with the actions given and the finish of its
// buttons on a phone and on a tablet (managed).
dashboard::DiroAppBar& mailAppBar(const Gtk::Widget& context, const std::string& title,
                                  std::vector<Gtk::Widget*> actions = {},
                                  std::optional<ui::ButtonFinish> phoneFinish = std::nullopt,
                                  std::optional<ui::ButtonFinish> tabletFinish = std::nullopt);

// An error line in the theme's error colour, hidden while `error` is none.
void showMailError(Gtk::Label& line, const std::optional<std::string>& error);

// The leading icon of an item of `folder`.
const char* mailFolderIcon(DiroMailFolder folder);

// The message view: From, To and Subject, the body, and the share references.
class DiroMailDetail : public Gtk::Box {
 public:
  explicit DiroMailDetail(DiroMailboxItem item);

 private:
  void build();
  DiroMailboxItem item_;
  platform::Subscription anchoring_;
};

// The composer, pushed as a full-screen dialog: closes with true once a send or a save went
// through; any other close gives no result.
class DiroMailComposer : public Gtk::Box {
 public:
  DiroMailComposer(DiroMailService service, std::optional<DiroMailboxItem> draft);

  // The pieces of the share field: split at "," and line feeds, trimmed, blanks dropped.
  static std::vector<std::string> shareReferences(const std::string& text);

 private:
  void build();
  void rebuild();
  platform::Task<void> submit(bool send);

  DiroMailService service_;
  std::optional<DiroMailboxItem> draft_;
  platform::TextEditingController to_;
  platform::TextEditingController subject_;
  platform::TextEditingController body_;
  platform::TextEditingController shares_;
  bool busy_ = false;
  std::optional<std::string> error_;
  std::vector<Gtk::Widget*> fields_;
  Gtk::Label errorLine_;
  Gtk::Button* saveButton_ = nullptr;
  Gtk::Button* sendButton_ = nullptr;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
