#pragma once

// DiroJobsPage: the Jobs screen. A search form (ZIP code, keywords, distance, job type, remote
// only) over one list of listings that grows page by page, the saved searches of the account,
// a company report per listing and the way into the application profile. Everything it loads
// belongs to the account of its service: when that account is no longer the signed-in one the
// page clears itself and stays disabled until Jobs is opened again.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/jobs/jobs_service.h>
#include <diro/jobs/pages/company_research_page.h>
#include <diro/jobs/saved_job_search.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>

namespace diro::jobs {

class DiroJobsPage : public Gtk::Box {
 public:
  // `historyStore` is where saved searches are kept: the application's preference store
  // unless another is given.
  DiroJobsPage(DiroJobsService service, DiroJobsOpenLink openLink, std::shared_ptr<accounts::DiroAuthController> auth,
               DiroJobsHistory::StoreSource historyStore = {});
  ~DiroJobsPage() override;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// "3/7/2026 09:05": the local date without leading zeros and the time on the 24-hour clock.
std::string diroJobsShortDate(platform::UtcTime time);

}  // namespace diro::jobs
