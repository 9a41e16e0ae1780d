#pragma once

// DiroJobApplicationPage: the "Application profile" screen of Jobs. The user enters the
// application profile once (26 fields and four record lists), saves it encrypted on the phone,
// creates the resume PDF, has the backend draft the profile (polish, or import a resume file)
// and deletes it. Everything belongs to the account the page was opened for: when that account
// is no longer the signed-in one the page closes its dialog, forgets every edit and shows only
// "Account changed. Open Jobs again.".

#include <diro/accounts/diro_auth_controller.h>
#include <diro/jobs/application_store.h>
#include <diro/jobs/jobs_service.h>

#include <gtkmm/box.h>

#include <memory>

namespace diro::jobs {

class DiroJobApplicationPage : public Gtk::Box {
 public:
  DiroJobApplicationPage(DiroJobsService service, std::shared_ptr<accounts::DiroAuthController> auth);
  ~DiroJobApplicationPage() override;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace diro::jobs
