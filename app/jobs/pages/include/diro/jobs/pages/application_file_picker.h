#pragma once

// DiroApplicationFilePicker: the page on which the user picks a resume file (a PDF or a text
// file) from the phone's folders, a hundred entries at a time. It starts in the home folder
// ("/" without HOME), never lists names starting with a dot, and closes with the chosen path
// (a std::filesystem::path result), or with nothing when the user goes back or the account
// is no longer the signed-in one.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/jobs/jobs_service.h>

#include <gtkmm/box.h>

#include <memory>

namespace diro::jobs {

class DiroApplicationFilePicker : public Gtk::Box {
 public:
  DiroApplicationFilePicker(DiroJobsService service, std::shared_ptr<accounts::DiroAuthController> auth);
  ~DiroApplicationFilePicker() override;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace diro::jobs
