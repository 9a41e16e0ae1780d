#pragma once

// DiroCompanyResearchPage: one company report of a job listing: its sections with their web
// sources, the published business contacts with the source of each, and the limits of the
// research. Every source opens through the Jobs page's link opener for the bound account;
// when the account keeps saved searches the report can be saved on the phone. The page keeps
// nothing of its own: once the account has changed it shows only "Account changed. Open Jobs
// again after signing in.".

#include <diro/accounts/diro_auth_controller.h>
#include <diro/jobs/saved_job_search.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::jobs {

// Opens a web address for the account the Jobs page belongs to; fails when it could not.
using DiroJobsOpenLink = std::function<platform::Task<void>(std::string address)>;

class DiroCompanyResearchPage : public Gtk::Box {
 public:
  // `onSave` is none when the account keeps no saved searches.
  DiroCompanyResearchPage(DiroCompanyResearch report, DiroJobsOpenLink openLink, std::function<bool()> isCurrent,
                          std::shared_ptr<accounts::DiroAuthController> auth,
                          std::function<platform::Task<void>()> onSave = {});
  ~DiroCompanyResearchPage() override;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// "2026-03-07 09:05:03": the local date and time to the second.
std::string diroJobsLocalSeconds(platform::UtcTime time);

}  // namespace diro::jobs
