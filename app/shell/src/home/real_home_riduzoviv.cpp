/*
 * Opens the report page for the signed-in user and keeps its job and store in the home, so that a
 * later opening can find a report still running. openRiduzoviv either shows the kept job again or
 * closes it, builds another and shows that. Building ties a store, a client and a job to one user
 * id, together with a lifetime that ends when the job closes. The page reaches the job through
 * callbacks that share its ownership, and the client learns of the installed apps through
 * deviceInventory.
 */
#include <diro/shell/real_home.h>

#include <diro/platform/lifetime.h>

#include <diro/coordinator/pages/riduzoviv_page.h>
#include <diro/coordinator/riduzoviv_client.h>
#include <diro/coordinator/riduzoviv_store.h>
#include <diro/devices/diro_app_store.h>
#include <diro/shell/home_riduzoviv_wiring.h>

namespace diro::shell {

namespace {

using platform::OrderedJson;
using platform::Task;

// What the coordinator is told of the installed apps: refreshed, in the controller's order.
Task<OrderedJson> deviceInventory(platform::LifetimeTicket ticket, devices::DiroAppsController* apps) {
  ticket.check();
  auto refreshing = apps->refresh();
  co_await std::move(refreshing);
  // The home owns the apps controller and may have gone during the refresh, so the ticket is
  // checked again before the raw pointer is used.
  ticket.check();
  OrderedJson nativeApps = OrderedJson::array();
  for (const devices::DiroLinuxApp& app : apps->nativeApps()) {
    nativeApps.push_back({{"id", app.id}, {"title", app.title}, {"description", app.description}});
  }
  // An inventory error does not stop the answer: it travels beside whatever apps are listed.
  // Without one the value is null, so both keys are present either way.
  OrderedJson error = apps->inventoryError() ? OrderedJson(*apps->inventoryError()) : OrderedJson();
  co_return OrderedJson{{"nativeApps", std::move(nativeApps)}, {"inventoryError", std::move(error)}};
}

}  // namespace

// One report job is kept across openings: a report still running for the same user is shown
// again; any other job is closed before a new one is built for the user signed in.
void RealDiroHome::openRiduzoviv() {
  const std::string uid = setup_.session->uid().value_or("");
  if (uid.empty()) {
    showToolNotice("Sign in to open Riduzoviv.");
    return;
  }
  // A report running for user A is shown to A again. If B has signed in since, or A's report has
  // finished, the job is replaced.
  if (reportJob_ && !reportJob_->job->closed() && reportJob_->job->isRunning() && reportJob_->store->owner() == uid) {
    showRiduzoviv(*reportJob_);
    return;
  }
  // Closed explicitly, because a page that is still open shares the job, and dropping the home's
  // copy alone would not end it.
  closeReportJob();
  reportJob_.reset();
  try {
    reportJob_ = buildRiduzovivJob(uid);
  } catch (const std::exception&) {
    // The previous job is already gone at this point, so a failed build leaves nothing kept and
    // the next opening tries again from the start.
    showToolNotice("Riduzoviv storage is unavailable on this device.");
    return;
  }
  showRiduzoviv(*reportJob_);
}

RealDiroHome::KeptReportJob RealDiroHome::buildRiduzovivJob(const std::string& uid) {
  const std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  const DiroHomeAssistantSet* set = assistants_.get();
  // Ends when the job closes (or goes): every capability, token and backend call of the job
  // fails from then on.
  auto activity = std::make_shared<platform::Lifetime>();
  // Asks the session at each call, whereas uid stays the user the job was built for; the job and
  // client are given the getter so they can see the current user.
  coordinator::RiduzovivUidGetter currentUser = [session] { return session->uid(); };
  std::shared_ptr<coordinator::RiduzovivStore> store = coordinator::RiduzovivStore::onDevice(uid);
  DiroHomeRiduzovivWiring wiring = diroHomeRiduzovivWiring({.session = session,
                                                            .uid = uid,
                                                            .active = [ticket = activity->ticket()] { return ticket.holds(); },
                                                            .store = store,
                                                            .conquerorContext = set ? set->conquerorContext : nullptr,
                                                            .localContext = set ? set->localContext : nullptr,
                                                            .vuruzaSession = set ? set->vuruzaSession : nullptr});
  // The inventory callback carries the home's ticket, not the job's, because the apps controller
  // it reads belongs to the home.
  std::shared_ptr<coordinator::RiduzovivClient> client = coordinator::RiduzovivClient::create(
      {.operations = store->operations(),
       .signedInUid = currentUser,
       .capabilities = std::move(wiring.capabilities),
       .osContext = [ticket = lifetime_.ticket(), apps = apps_.get()] { return deviceInventory(ticket, apps); },
       .uid = uid,
       .checkpoint = [store](std::string key, std::string value) { return store->checkpoint(std::move(key), std::move(value)); },
       .resourceContext = std::move(wiring.resources),
       .idToken = [session] { return session->requireIdToken(); }},
      {.clock = &clock_});
  std::shared_ptr<coordinator::RiduzovivJob> job = coordinator::RiduzovivJob::create({
      .session = session.get(),
      .client = client,
      .signedInUid = currentUser,
      .onClose = [activity] { activity->end(); },
      .store = store,
      .keepAlive = riduzovivKeepAlive_,
      .clock = &clock_,
  });
  return KeptReportJob{std::move(job), std::move(store)};
}

// The callbacks hold the job themselves, so a page left open still has a valid job after
// reportJob_ has been replaced.
void RealDiroHome::showRiduzoviv(const KeptReportJob& kept) {
  const std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  const std::shared_ptr<coordinator::RiduzovivJob> job = kept.job;
  open(std::make_unique<coordinator::RiduzovivPage>(coordinator::RiduzovivPageOptions{
      .store = kept.store,
      .currentUser = [session] { return session->uid(); },
      .run = [job](std::string reportId, std::string journal, coordinator::RiduzovivProgress onProgress) {
        return job->run(std::move(reportId), std::move(journal), std::move(onProgress));
      },
      .session = session,
      .closeJob = [job] { job->close(); },
      .disposed = [] {},
      .job = job,
      .isRunning = [job] { return job->isRunning(); },
      .progressText = [job] { return job->progress(); },
      .errorText = [job] { return job->failure(); },
      .openApp = [this, mounted = mountedProbe()](const std::string& appId) {
        if (mounted()) openRiduzovivApp(appId);
      },
      .openLessons = [this, mounted = mountedProbe()](const std::string& topic) {
        if (mounted()) openOstrelTube(topic);
      },
      .clock = &clock_}));
}

void RealDiroHome::closeReportJob() {
  if (reportJob_) reportJob_->job->close();
}

}  // namespace diro::shell
