// The adapter bundles the home hands the input programs and the profile programs: every slot
// reaches a service of the home or of the signed-in account, answers with a result and never
// throws to the page.

#include <diro/shell/real_home.h>

#include <diro/boost/native_adapter_slots.h>
#include <diro/boost/native_adapters.h>
#include <diro/boost/zarizud_material.h>
#include <diro/maps/mission_location.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/shell/home_system_sounds.h>
#include <diro/accounts/render_chat_client.h>

#include <utility>

namespace diro::shell {
namespace {

using accounts::DiroRenderChatClient;
using boost::DiroNativeAdapterResult;
using boost::DiroNativeReportOutput;
using boost::DiroNativeReportRequest;
using ChatClientMaker = std::function<std::shared_ptr<DiroRenderChatClient>()>;

// The report pipeline over one chat client made for this request, closed however it ends.
platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>> runReportPipeline(ChatClientMaker make,
                                                                                 DiroNativeReportRequest request) {
  std::shared_ptr<DiroRenderChatClient> client = make();
  boost::DiroBoostRunFunction send = [client](boost::DiroBoostEndpoint endpoint, std::string provider,
                                              std::string prompt) {
    return client->sendThreeD(endpoint, std::move(provider), std::move(prompt));
  };
  platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>> running =
      boost::diroRunReportPipelineSlot(std::move(send), std::move(request));
  DiroNativeAdapterResult<DiroNativeReportOutput> result = co_await std::move(running);
  client->close();
  co_return result;
}

// One Boost tool request: a route that is no chat tool answers at once, without a client;
// any other gets a chat client of its own, closed however the request ends.
platform::Task<DiroNativeAdapterResult<std::string>> callBoostTool(ChatClientMaker make, std::string toolId,
                                                                  std::string input) {
  std::shared_ptr<DiroRenderChatClient> client;
  if (boost::diroBoostToolEndpoint(toolId)) client = make();
  boost::DiroBoostSendFunction send = [client](boost::DiroBoostEndpoint endpoint, std::string text) {
    return client->sendBoost(endpoint, std::move(text));
  };
  boost::DiroBoostQuestionPayload payload = [](std::string question) {
    return boost::diroZarizudMaterialLoader().payload(std::move(question));
  };
  platform::Task<DiroNativeAdapterResult<std::string>> calling =
      boost::diroCallBoostToolSlot(std::move(send), std::move(payload), std::move(toolId), std::move(input));
  DiroNativeAdapterResult<std::string> result = co_await std::move(calling);
  if (client) client->close();
  co_return result;
}

}  // namespace

boost::DiroNativeBoostMissionInputAdapters RealDiroHome::connectedBoostAdapters() {
  std::shared_ptr<accounts::DiroAuthController> session = setup_.session;
  std::function<platform::Task<std::string>()> token = [session] { return session->requireIdToken(); };
  ChatClientMaker makeClient = [given = setup_.dependencies.boostChatClient, token] {
    return given ? given(token) : std::make_shared<DiroRenderChatClient>(token);
  };
  maps::DiroBackendInvoker invoke = [session](std::string function, platform::Json data) {
    return session->callAuthenticated(std::move(function), std::move(data));
  };

  boost::DiroNativeBoostMissionInputAdapters adapters;
  adapters.runReportPipeline = [makeClient](DiroNativeReportRequest request) {
    return runReportPipeline(makeClient, std::move(request));
  };
  adapters.callBoostTool = [makeClient](std::string toolId, std::string input) {
    return callBoostTool(makeClient, std::move(toolId), std::move(input));
  };
  adapters.readGpsFix = [location = locationService_.get()] { return maps::readMissionariesGpsFromService(*location); };
  // The area setup is named: a defaulted argument of a coroutine is not safe with this compiler.
  adapters.readSearchOrigin = [] {
    maps::DiroMissionAreaSetup area;
    return maps::readMissionariesSearchOrigin(std::move(area));
  };
  adapters.loadMissionZip = [] {
    maps::DiroMissionAreaSetup area;
    return maps::loadMissionariesZip(std::move(area));
  };
  adapters.saveMissionZip = [](std::string zip) {
    maps::DiroMissionAreaSetup area;
    return maps::saveMissionariesZip(std::move(zip), std::move(area));
  };
  adapters.findMissionPlaces = [invoke](maps::DiroNativeMissionPlacesRequest request) {
    return maps::findMissionariesPlacesFromCallable(std::move(request), invoke);
  };
  adapters.recordArrival = [invoke](maps::DiroNativeArrivalRequest request) {
    return maps::recordMissionariesArrival(std::move(request), invoke);
  };
  adapters.completeMission = [invoke](maps::DiroNativeRewardRequest request) {
    return maps::completeMissionariesMission(std::move(request), invoke);
  };
  return adapters;
}

programs::DiroCanonicalProfileAdapters RealDiroHome::connectedProfileAdapters() {
  programs::DiroCanonicalProfileAdapters adapters;
  adapters.zozaziMaps = {};
  connectHomeSystemSounds(adapters, soundStack_);
  adapters.buildRedezAzedaruzPage = [this, ticket = lifetime_.ticket()](Gtk::Widget&) -> std::unique_ptr<Gtk::Widget> {
    // A page opened from a program that outlived the home gets an empty view.
    if (!ticket.holds()) return std::make_unique<Gtk::Box>();
    return buildRedezAzedaruzPage();
  };
  return adapters;
}

}  // namespace diro::shell
