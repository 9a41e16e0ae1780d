#pragma once

// DiroApplicationAssistSheet: the form assistant the remote browser opens over a job
// application. It has the browser service scan the form on the page, proposes answers from
// the account's application profile, lets the user review, edit and tick them, has the service
// fill the ticked answers, attaches the saved resume PDF to a resume field and saves a reviewed
// answer into the profile. It never submits a form and never answers a sensitive question.
// Once the account is no longer the signed-in one the sheet forgets what it held and shows only
// "Account changed. Open Jobs again.".

#include <diro/accounts/diro_auth_controller.h>
#include <diro/jobs/jobs_service.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>

namespace diro::jobs {

class DiroApplicationAssistSheet : public Gtk::Box {
 public:
  // Sends one request of "diro.application.v1" to the browser page and answers its reply.
  using ApplicationAction = std::function<platform::Task<platform::Json>(platform::OrderedJson request)>;

  // Starts the first scan at once.
  DiroApplicationAssistSheet(DiroJobsService applicationService, ApplicationAction applicationAction,
                             std::shared_ptr<accounts::DiroAuthController> authController);
  ~DiroApplicationAssistSheet() override;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace diro::jobs
