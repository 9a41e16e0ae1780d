#pragma once

// DiroAccountPage: where the user signs in, creates an account (with two recovery questions)
// or resets a forgotten password, and where a signed-in user sees who they are. It follows the
// session controller: every notification rebuilds what depends on its status. A successful
// action closes the page with true.
//
// The form is a list (it drops the keyboard when dragged and leaves room for it below its last
// row); switching modes keeps what was typed.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::accounts {

enum class DiroAccountMode { signIn, create, recover };

class DiroAccountPage : public Gtk::Box {
 public:
  explicit DiroAccountPage(std::shared_ptr<DiroAuthController> controller);
  ~DiroAccountPage() override;

  DiroAccountMode mode() const { return mode_; }
  bool passwordHidden() const { return passwordHidden_; }

  // One row of the list: what it shows and the state it was built for.
  struct Row {
    std::string kind;
    int state = 0;
    bool operator==(const Row&) const = default;
  };

 private:
  void rebuild();
  std::vector<Row> formRows() const;
  std::vector<Row> signedInRows() const;
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> buildRowContent(const std::string& kind);
  std::unique_ptr<Gtk::Widget> buildField(const std::string& kind);
  std::unique_ptr<Gtk::Widget> buildRecoveryFields();
  std::unique_ptr<Gtk::Widget> buildSubmit();
  std::unique_ptr<Gtk::Widget> buildSwitch(const std::string& kind);
  std::unique_ptr<Gtk::Widget> buildSignedInRow(const std::string& kind);
  std::string title() const;
  void afterPress(std::function<void()> step);
  void setMode(DiroAccountMode mode);
  void toggleHidden();
  void submit();
  platform::Task<void> run(platform::LifetimeTicket ticket);
  void notice(const std::string& sentence);
  bool busy() const;
  bool signedIn() const;
  bool refined() const;
  int stateStamp() const;

  std::shared_ptr<DiroAuthController> controller_;
  DiroAccountMode mode_ = DiroAccountMode::signIn;
  bool passwordHidden_ = true;
  bool acting_ = false;

  platform::TextEditingController name_;
  platform::TextEditingController username_;
  platform::TextEditingController password_;
  platform::TextEditingController confirmation_;
  platform::TextEditingController firstPet_;
  platform::TextEditingController firstJob_;

  Gtk::Label title_;
  ui::VectorListModel<Row> rows_;
  platform::Subscription controllerSubscription_;
  sigc::connection hierarchyChanged_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::accounts
