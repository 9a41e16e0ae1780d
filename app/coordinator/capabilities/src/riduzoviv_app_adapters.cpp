/*
 * Turns the clients of the phone's apps into capabilities that take a text and answer a text.
 * Registration moves the inputs into one shared record; each capability holds a reference to it
 * and starts a coroutine that checks the account, builds a client for that one call, awaits it and
 * flattens the reply. Tokens and backend calls go back through the same guard, so a change of
 * account during a call is noticed there too. The two long pipelines also write a receipt around
 * each model call, and the Vuruza request is first narrowed to the saved preferences.
 */
#include <diro/coordinator/riduzoviv_app_adapters.h>

#include <diro/boost/boost_pipeline.h>
#include <diro/devices/diro_ostrel_friends.h>
#include <diro/jobs/jobs_service.h>
#include <diro/media/ostrel_tube_client.h>
#include <diro/vuruza/vuruza_client.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace diro::coordinator {

using platform::Json;
using platform::OrderedJson;
using platform::Task;
using boost::DiroBoostEndpoint;

namespace {

constexpr const char* kContextRequired = "Durable pipeline context is required.";
// Thrown for a phase whose receipt still says "started": it may have reached the service, so
// sending it again could run it twice.
constexpr const char* kPhaseUnknown = "Phase outcome is unknown; not repeated.";
constexpr const char* kInvalidVuruza = "Invalid Riduzoviv Vuruza settings.";
constexpr const char* kInvalidSpend = "Invalid Vuruza spending limit.";
constexpr const char* kInvalidTravel = "Invalid Vuruza travel settings.";
constexpr std::size_t kTubeLines = 8;

struct BoostId {
  const char* id;
  DiroBoostEndpoint endpoint;
};
// Rows are registered from top to bottom, so their order is part of what the coordinator is told.
// boost.3d and boost.ministry are absent because they run as journaled pipelines.
constexpr BoostId kBoosts[] = {
    {"boost.stress-management", DiroBoostEndpoint::stressManagement},
    {"boost.raruz", DiroBoostEndpoint::raruz},
    {"boost.davodazi", DiroBoostEndpoint::davoDazi},
    {"boost.action", DiroBoostEndpoint::action},
    {"boost.zarizud", DiroBoostEndpoint::zarizud},
    {"boost.simulator", DiroBoostEndpoint::simulator},
    {"boost.problem-solving", DiroBoostEndpoint::problemSolving},
    {"boost.truth-detector", DiroBoostEndpoint::truthDetector},
    {"boost.deep-thinking", DiroBoostEndpoint::deepThinking},
    {"boost.priority", DiroBoostEndpoint::priority},
};

struct LivingId {
  const char* id;
  accounts::DiroRenderEndpoint endpoint;
};
constexpr LivingId kLiving[] = {
    {"living.kaelo", accounts::DiroRenderEndpoint::kaelo},
    {"living.god", accounts::DiroRenderEndpoint::god},
    {"living.word", accounts::DiroRenderEndpoint::word},
};

// What every capability of one map shares.
struct Shared {
  // Keeps its own copies of the owner and the two callbacks, apart from those in `inputs`.
  RiduzovivAccountGuard guard;
  RiduzovivAppInputs inputs;

  // A new assistant transport for one call, its token behind the account check.
  std::unique_ptr<accounts::DiroOstrelTransport> transport() const {
    // The callbacks hold a plain pointer, so a transport must not outlive this record. The
    // capability coroutines see to that: their `shared` parameter is destroyed after their local
    // transport.
    auto self = this;
    accounts::DiroOstrelTransport::Providers providers;
    providers.idToken = [self]() { return self->guard.guardedToken(self->inputs.idToken); };
    providers.conquerorPassages = inputs.conquerorContext;
    // Without a local context these three selectors stay empty.
    if (inputs.localContext) {
      providers.conquerorContext = inputs.localContext->selectConqueror;
      providers.localContext = inputs.localContext->select;
      providers.internetContext = inputs.localContext->selectInternet;
    }
    // Answers an empty id when nobody is signed in, where the token provider throws.
    providers.ownerId = [self]() {
      const auto uid = self->inputs.currentUser ? self->inputs.currentUser() : std::nullopt;
      return uid.value_or(std::string());
    };
    return std::make_unique<accounts::DiroOstrelTransport>(std::move(providers), inputs.ostrel);
  }

  std::unique_ptr<accounts::DiroRenderChatClient> chatClient() const {
    // The same lifetime rule as for the transport: the client may be used only while this record
    // is alive.
    auto self = this;
    return std::make_unique<accounts::DiroRenderChatClient>(
        [self]() { return self->guard.guardedToken(self->inputs.idToken); }, inputs.chat);
  }
};

Task<std::string> boostCall(std::shared_ptr<Shared> shared, DiroBoostEndpoint endpoint, std::string input) {
  shared->guard.check();
  // For this endpoint the loader builds the payload from the user's text, and that payload
  // replaces the input; the other endpoints get the input as it came.
  if (endpoint == DiroBoostEndpoint::zarizud) {
    boost::DiroZarizudMaterialLoader& material =
        shared->inputs.zarizudMaterial ? *shared->inputs.zarizudMaterial : boost::diroZarizudMaterialLoader();
    auto preparing = material.payload(input);
    input = co_await std::move(preparing);
  }
  auto client = shared->chatClient();
  // The client fetches its token through the guard, so the account is checked again after the
  // material has been prepared.
  auto sending = client->sendBoost(endpoint, std::move(input));
  std::string reply = co_await std::move(sending);
  co_return reply;
}

// The friends are named by their persona ids, not by their endpoints.
constexpr const char* kFriends[] = {"zovadozuz", "zazev", "rediz", "deduz", "bible"};

Task<std::string> friendCall(std::shared_ptr<Shared> shared, std::string friendName, std::string input) {
  shared->guard.check();
  // The callbacks capture the shared pointer itself and so keep the record alive for as long as
  // the client holds them.
  devices::DiroOstrelFriendsClient client(
      [shared]() { return shared->guard.guardedToken(shared->inputs.idToken); },
      [shared]() {
        const auto uid = shared->inputs.currentUser ? shared->inputs.currentUser() : std::nullopt;
        return uid.value_or(std::string());
      },
      {.chat = shared->inputs.chat});
  auto sending = client.send(std::move(friendName), std::move(input));
  std::string reply = co_await std::move(sending);
  co_return reply;
}

Task<std::string> livingCall(std::shared_ptr<Shared> shared, accounts::DiroRenderEndpoint endpoint, std::string input) {
  shared->guard.check();
  // Microseconds since the epoch make up the id sent with the message, so calls made at different
  // times get different ids.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto client = shared->chatClient();
  auto sending = client->send(endpoint, std::move(input), "riduzoviv-" + std::to_string(micros));
  accounts::DiroRenderChatResponse response = co_await std::move(sending);
  co_return response.reply;
}

std::string microsNow() {
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

Task<std::string> codexReportCall(std::shared_ptr<Shared> shared, std::string question) {
  shared->guard.check();
  auto transport = shared->transport();
  auto sending = transport->sendConqueror(std::move(question), {});
  accounts::OstrelConquerorReply reply = co_await std::move(sending);
  // The sources follow the answer on a line of their own as JSON, in the form "<answer>\nSources:
  // <json>".
  co_return reply.answer() + "\nSources: " + OrderedJson(reply.sources()).dump();
}

Task<std::string> internetCall(std::shared_ptr<Shared> shared, std::string question) {
  shared->guard.check();
  // Each research call stands alone: the history and the excerpts are empty arrays and the address
  // is null, so nothing from an earlier call is carried in.
  OrderedJson request = OrderedJson::object();
  request["protocol"] = "ostrel.internet.v2";
  request["requestId"] = "riduzoviv-" + microsNow();
  request["mode"] = "question";
  request["input"] = question;
  request["url"] = nullptr;
  request["history"] = OrderedJson::array();
  request["ul"] = {{"excerpts", OrderedJson::array()}};
  request["zazev"] = {{"enabled", false}};
  auto transport = shared->transport();
  auto sending = transport->sendInternet(std::move(request));
  accounts::OstrelInternetReply reply = co_await std::move(sending);
  std::string citations;
  for (const auto& citation : reply.citations) {
    // The separator goes before each entry but the first, giving "Title: address" lines without a
    // trailing break.
    citations += (citations.empty() ? "" : "\n") + citation.title + ": " + citation.url.url;
  }
  // The line break is added even without citations, so a bare answer "Yes" comes back as "Yes\n".
  co_return reply.answer + "\n" + citations;
}

// Lets callers treat "no selector" and "selector found nothing" alike: both give an empty object.
Task<platform::OrderedJson> localSelection(accounts::OstrelContextSelector select, std::string query) {
  if (!select) co_return OrderedJson::object();
  auto selecting = select(std::move(query));
  std::optional<OrderedJson> context = co_await std::move(selecting);
  co_return context.value_or(OrderedJson::object());
}

Task<std::string> studyCall(std::shared_ptr<Shared> shared, std::string question) {
  // Runs only where a local context was given, because the capability is registered under that
  // condition; the dereference of `localContext` further down relies on it.
  shared->guard.check();
  auto loading = shared->inputs.study->get();
  std::shared_ptr<study::StudyRepository> repository = co_await std::move(loading);
  // Asks for at most three verses. The question is copied here because the study request below
  // still needs it.
  auto searching = repository->search(question, 3);
  const std::vector<bible::ElvarVerse> verses = co_await std::move(searching);
  // Stops before the study service is called, so no study is requested without a Scripture passage
  // to rest on.
  if (verses.empty()) throw StateError("No matching Scripture was found.");
  std::vector<study::DizododavScripture> scriptures;
  for (const auto& verse : verses) scriptures.push_back({verse.reference().key(), verse.text()});
  // Copied out so that the selector callback doesn't depend on the shared record.
  auto selectConqueror = shared->inputs.localContext->selectConqueror;
  study::DizododavStudyClient client(
      {.idToken = [shared]() { return shared->guard.guardedToken(shared->inputs.idToken); },
       .ownerId = [shared]() {
         const auto uid = shared->inputs.currentUser ? shared->inputs.currentUser() : std::nullopt;
         return uid.value_or(std::string());
       },
       .contextSelector = [selectConqueror](std::string query) { return localSelection(selectConqueror, std::move(query)); }},
      shared->inputs.studyService);
  auto studying = client.study(std::move(question), std::move(scriptures));
  study::DizododavStudyResult result = co_await std::move(studying);
  OrderedJson citations = OrderedJson::array();
  for (const auto& passage : result.citations) citations.push_back(passage.toJson());
  co_return result.bibleStudy + "\n\n" + result.codexStudy + "\nSources: " + citations.dump();
}

// One model call of a journaled pipeline: replayed from its receipt, refused when it may have
// been sent already, else sent once between a "started" and a "done:" receipt.
Task<std::string> durablePhase(std::shared_ptr<Shared> shared, accounts::DiroRenderChatClient* client,
                               std::string key, DiroBoostEndpoint endpoint, std::string provider,
                               std::string prompt) {
  shared->guard.check();
  const RiduzovivOperations& receipts = *shared->inputs.receipts;
  // The lookup ends before the first suspension, so the iterator isn't held while a checkpoint may
  // change the map. A receipt "done:Amen" answers "Amen" at once, the five characters of "done:"
  // being cut off.
  if (auto found = receipts.find(key); found != receipts.end()) {
    if (found->second == "started") throw StateError(kPhaseUnknown);
    if (found->second.rfind("done:", 0) == 0) co_return found->second.substr(5);
  }
  // Must be stored before the request goes out. If the process stops between the two, the next run
  // finds "started" and refuses; in the other order it would find nothing and send the phase
  // again.
  auto starting = shared->inputs.checkpoint(key, "started");
  co_await std::move(starting);
  // The owner may have signed out while the receipt was being written. Throwing here leaves
  // "started" behind, so a later run treats the phase as unknown.
  shared->guard.check();
  auto sending = client->sendThreeD(endpoint, std::move(provider), std::move(prompt));
  std::string reply = co_await std::move(sending);
  // Stores the reply before handing it on, so a resumed report can replay it even if the account
  // check after it fails.
  auto finishing = shared->inputs.checkpoint(key, "done:" + reply);
  co_await std::move(finishing);
  shared->guard.check();
  co_return reply;
}

Task<std::string> durablePipeline(std::shared_ptr<Shared> shared, std::string program, std::string input,
                                  RiduzovivCallContext context) {
  shared->guard.check();
  // Both ids are part of the receipt key. With one of them empty, phases of different reports or
  // operations could share a key and replay each other's replies.
  if (context.riduzovivReportId.empty() || context.riduzovivOperationId.empty()) {
    throw StateError(kContextRequired);
  }
  auto client = shared->chatClient();
  // Report "r1" and operation "op2" give the keys "r1/op2/phase-0", "r1/op2/phase-1" and so on.
  const std::string prefix = context.riduzovivReportId + "/" + context.riduzovivOperationId + "/phase-";
  // Shared between copies of the run function, so that a copy made by the pipeline goes on
  // counting instead of starting again at 0.
  auto calls = std::make_shared<int>(0);
  // A plain pointer is enough: the client stays in this coroutine's frame until the pipeline has
  // finished.
  accounts::DiroRenderChatClient* sender = client.get();
  boost::DiroBoostRunFunction run = [shared, sender, prefix, calls](DiroBoostEndpoint endpoint, std::string provider,
                                                                   std::string prompt) {
    // The number is taken when the call is made, not when its reply arrives. Replay depends on the
    // pipeline making its calls in the same order on each run; a changed order would pair a prompt
    // with another phase's receipt.
    const int n = (*calls)++;
    return durablePhase(shared, sender, prefix + std::to_string(n), endpoint, std::move(provider), std::move(prompt));
  };
  boost::DiroNativeReportRequest request;
  request.programId = program;
  request.request = std::move(input);
  // The phases are named phase-1 to phase-9 for the pipeline. Receipt keys count from 0 by call,
  // so the two numberings are separate.
  for (int i = 1; i <= 9; ++i) request.phaseIds.push_back("phase-" + std::to_string(i));
  auto running = boost::runDiroBoostPipeline(run, std::move(request));
  boost::DiroNativeReportOutput output = co_await std::move(running);
  co_return output.masterReport;
}

Task<std::string> chefCall(std::shared_ptr<Shared> shared, std::string input) {
  shared->guard.check();
  std::weak_ptr<Shared> weak = shared;
  FirebaseZidireDareService chef(
      shared->inputs.chefCorpus ? shared->inputs.chefCorpus : DiroChefCorpusLoader([] { return DiroChefCorpus::load(); }),
      [shared](std::string name, Json data) {
        return shared->guard.guardedCallable(shared->inputs.callable, std::move(name), std::move(data));
      });
  auto preparing = chef.prepareFreeform(std::move(input));
  wellbeing::DiroPreparedRecipe recipe = co_await std::move(preparing);
  std::string books;
  // Joins the titles as "A; B"; with no books the line ends after "Source books: ".
  for (const std::string& book : recipe.sourceBooks) books += (books.empty() ? "" : "; ") + book;
  co_return recipe.body + "\nSource books: " + books;
}

Task<Json> tubeSelection(accounts::OstrelContextSelector select, std::string query) {
  auto selecting = localSelection(std::move(select), std::move(query));
  OrderedJson selection = co_await std::move(selecting);
  // The tube client takes the other JSON type, so the value is converted by writing it out and
  // parsing it again.
  co_return Json::parse(selection.dump());
}

// The first videos of a lesson search, one line each with its watch address.
Task<std::string> tubeCall(std::shared_ptr<Shared> shared, std::string topic) {
  shared->guard.check();
  // Stays empty unless there is a local selector, so the client can tell "no selector" from one
  // that finds nothing.
  std::optional<media::DiroOstrelTubeContextSelector> selector;
  if (shared->inputs.localContext && shared->inputs.localContext->select) {
    selector = [select = shared->inputs.localContext->select](std::string query) {
      return tubeSelection(select, std::move(query));
    };
  }
  media::DiroOstrelTubeClient client(
      [shared](std::string name, Json data) {
        return shared->guard.guardedCallable(shared->inputs.callable, std::move(name), std::move(data));
      },
      shared->inputs.currentUser, shared->inputs.owner, std::move(selector));
  std::vector<media::DiroYoutubeVideo> videos;
  // The failure is kept until the client has been closed and then rethrown, so closing happens on
  // both paths.
  std::exception_ptr failure;
  try {
    auto searching = client.search(std::move(topic));
    videos = co_await std::move(searching);
  } catch (...) {
    failure = std::current_exception();
  }
  client.close();
  if (failure) std::rethrow_exception(failure);
  std::string text;
  // Ends at the shorter of the result list and eight: three videos give three lines, twenty give
  // eight, none gives an empty text.
  for (std::size_t i = 0; i < videos.size() && i < kTubeLines; ++i) {
    // Built only to derive the video's address; the lesson is not kept.
    media::DiroOstrelTubeLesson watched{.video = videos[i]};
    text += (text.empty() ? "" : "\n") + videos[i].title + " \u2014 " + videos[i].channel + "; " + watched.sourceUrl();
  }
  co_return text;
}

Task<std::string> jobsCall(std::shared_ptr<Shared> shared, std::string input) {
  shared->guard.check();
  const OrderedJson request = platform::parseOrderedJson(input, "The job search request");
  // The ZIP code has to be a JSON text: as a number it would lose leading zeros, "02139" becoming
  // 2139.
  if (!request.is_object() || !request.contains("zip") || !request.at("zip").is_string()) {
    throw FormatError("The job search needs a ZIP code text.");
  }
  // Optional: missing keywords, or a value that isn't a text, are passed on as an empty text.
  const OrderedJson keywords = request.value("keywords", OrderedJson());
  // Only the JSON value true counts; a missing key, the text "true" or the number 1 leaves the
  // search open to all jobs.
  const bool remoteOnly = request.contains("remoteOnly") && request.at("remoteOnly") == true;
  jobs::DiroJobsService service(
      shared->inputs.owner,
      [shared](std::string name, Json data) {
        return shared->guard.guardedCallable(shared->inputs.callable, std::move(name), std::move(data));
      },
      [shared] {
        const auto uid = shared->inputs.currentUser ? shared->inputs.currentUser() : std::nullopt;
        return uid && *uid == shared->inputs.owner;
      });
  auto searching = service.search(request.at("zip").get<std::string>(),
                                  keywords.is_string() ? keywords.get<std::string>() : std::string(), remoteOnly);
  jobs::DiroJobsResult result = co_await std::move(searching);
  std::string text;
  for (const jobs::DiroJob& job : result.jobs) {
    // Each job takes two lines: title, employer, place and pay on the first, the address for
    // applying on the second.
    text += (text.empty() ? "" : "\n") + job.title + " \u2014 " + job.employer + ", " + job.location + ". " +
            job.salary + "\n" + job.applyUrl;
  }
  co_return text;
}

Task<std::string> vuruzaCall(std::shared_ptr<Shared> shared, std::string input) {
  shared->guard.check();
  vuruza::VuruzaDiscoveryRequest request;
  // Comes before the fields are read below: it throws unless `issue` is a text that isn't blank
  // and `issueKind` is "event" or "ongoing", so the unchecked `at` calls cannot fail.
  request.preferences = riduzovivVuruzaPreferences(input, *shared->inputs.vuruzaPreferences);
  const OrderedJson decoded = platform::parseOrderedJson(input, "The Vuruza request");
  request.mode = "switch";
  request.issue = decoded.at("issue").get<std::string>();
  request.issueKind = decoded.at("issueKind").get<std::string>();
  auto client = vuruza::VuruzaClient::create(
      [select = shared->inputs.localContext->selectSurfer](std::string query) { return localSelection(select, std::move(query)); },
      shared->inputs.currentUser, shared->inputs.owner,
      [shared]() { return shared->guard.guardedToken(shared->inputs.idToken); },
      {.origin = shared->inputs.ostrel.origin, .makeHttpClient = shared->inputs.vuruzaHttpClient});
  std::vector<vuruza::VuruzaExperience> experiences;
  // As in the tube search, the error waits until the client is closed.
  std::exception_ptr failure;
  try {
    auto discovering = client->discover(std::move(request));
    experiences = co_await std::move(discovering);
  } catch (...) {
    failure = std::current_exception();
  }
  client->close();
  if (failure) std::rethrow_exception(failure);
  OrderedJson records = OrderedJson::array();
  for (const auto& experience : experiences) records.push_back(experience.toJson());
  // The status tells the report's reader that these are suggestions; an empty result still gives a
  // valid document with an empty list.
  co_return OrderedJson{{"status", "suggestions_only"}, {"experiences", records}}.dump();
}

// free 0, inexpensive 1, moderate 2, expensive 3, onceInLifetime 4: "expensive" sits where
// Vuruza itself orders it, between moderate and once in a lifetime.
int budgetRank(const std::string& budget) {
  static const char* const order[] = {"free", "inexpensive", "moderate", "expensive", "onceInLifetime"};
  for (int i = 0; i < 5; ++i) {
    if (budget == order[i]) return i;
  }
  // An unknown name ranks below "free", which lets the caller use a negative rank as its validity
  // test.
  return -1;
}

}  // namespace

RiduzovivAccountGuard::RiduzovivAccountGuard(std::function<bool()> active, RiduzovivUidGetter currentUser,
                                             std::string owner)
    : active_(std::move(active)), currentUser_(std::move(currentUser)), owner_(std::move(owner)) {}

void RiduzovivAccountGuard::check() const {
  const std::optional<std::string> uid = currentUser_ ? currentUser_() : std::nullopt;
  // Without a uid getter the check fails, since no owner can be confirmed; without an `active`
  // callback the job counts as open.
  if (!uid || *uid != owner_ || (active_ && !active_())) throw StateError(kRiduzovivAccountChanged);
}

Task<std::string> RiduzovivAccountGuard::guardedToken(RiduzovivTokenGetter idToken) const {
  check();
  auto fetching = idToken();
  std::string token = co_await std::move(fetching);
  // Fetching can take a while, and a token that arrives after a change of account must not be
  // handed to a client.
  check();
  co_return token;
}

Task<Json> RiduzovivAccountGuard::guardedCallable(DiroBackendCaller callable, std::string name, Json data) const {
  // Runs before the backend is called, so a closed job or another user causes no request at all.
  check();
  auto calling = callable(std::move(name), std::move(data));
  Json reply = co_await std::move(calling);
  co_return reply;
}

void riduzovivAppAdapters(RiduzovivCapabilityMap& map, RiduzovivAppInputs inputs) {
  // Filled in before the inputs are shared, so studyCall can use the load without testing for
  // null, and every call of this map uses the same one.
  if (!inputs.study) inputs.study = std::make_shared<RiduzovivStudyLoad>();
  // The order inside the braces matters: initialisers run from left to right, so the guard copies
  // its values before the inputs are moved away.
  auto shared = std::make_shared<Shared>(
      Shared{RiduzovivAccountGuard(inputs.active, inputs.currentUser, inputs.owner), std::move(inputs)});
  for (const BoostId& boost : kBoosts) {
    map.add(boost.id, [shared, endpoint = boost.endpoint](std::string input, RiduzovivCallContext) {
      return boostCall(shared, endpoint, std::move(input));
    });
  }
  for (const char* name : kFriends) {
    // Capturing the bare pointer is fine because the names are string literals, which live as long
    // as the program.
    map.add(std::string("friend.") + name, [shared, name](std::string input, RiduzovivCallContext) {
      return friendCall(shared, name, std::move(input));
    });
  }
  for (const LivingId& living : kLiving) {
    map.add(living.id, [shared, endpoint = living.endpoint](std::string input, RiduzovivCallContext) {
      return livingCall(shared, endpoint, std::move(input));
    });
  }
  // Needs both parts: the local context and the passage helper. Without them the id is left out of
  // the map instead of failing when called.
  if (shared->inputs.localContext && shared->inputs.conquerorContext) {
    map.add("codex.report", [shared](std::string input, RiduzovivCallContext) { return codexReportCall(shared, std::move(input)); });
  }
  if (shared->inputs.localContext) {
    map.add("internet.research", [shared](std::string input, RiduzovivCallContext) { return internetCall(shared, std::move(input)); });
  }
  // This and boost.ministry are the two that use the call context, because their receipts are
  // keyed by its ids.
  map.add("boost.3d", [shared](std::string input, RiduzovivCallContext context) {
    return durablePipeline(shared, "boost-3d", std::move(input), std::move(context));
  });
  map.add("boost.ministry", [shared](std::string input, RiduzovivCallContext context) {
    return durablePipeline(shared, "ministry", std::move(input), std::move(context));
  });
  if (shared->inputs.localContext) {
    map.add("dizododav.study", [shared](std::string input, RiduzovivCallContext) { return studyCall(shared, std::move(input)); });
  }
  map.add("tube.search", [shared](std::string input, RiduzovivCallContext) { return tubeCall(shared, std::move(input)); });
  map.add("jobs.search", [shared](std::string input, RiduzovivCallContext) { return jobsCall(shared, std::move(input)); });
  map.add("chef.recipe", [shared](std::string input, RiduzovivCallContext) { return chefCall(shared, std::move(input)); });
  // Also requires saved preferences with an area; vuruzaCall dereferences both optionals on the
  // strength of this condition.
  if (shared->inputs.localContext && shared->inputs.vuruzaPreferences &&
      !platform::diroIsBlank(shared->inputs.vuruzaPreferences->area())) {
    map.add("vuruza.discover", [shared](std::string input, RiduzovivCallContext) { return vuruzaCall(shared, std::move(input)); });
  }
}

vuruza::VuruzaPreferences riduzovivVuruzaPreferences(const std::string& input, const vuruza::VuruzaPreferences& saved) {
  const OrderedJson request = platform::parseOrderedJson(input, "The Vuruza request");
  if (!request.is_object()) throw FormatError(kInvalidVuruza);
  // Unknown keys are refused and not ignored, so a misspelt "maxSpent" cannot silently drop a
  // limit the request meant to set.
  for (const auto& [key, value] : request.items()) {
    static const std::vector<std::string> allowed = {"issue", "issueKind", "budget", "maxSpend", "radiusKm", "travel"};
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) throw FormatError(kInvalidVuruza);
  }
  const OrderedJson* issue = request.contains("issue") ? &request.at("issue") : nullptr;
  const OrderedJson* kind = request.contains("issueKind") ? &request.at("issueKind") : nullptr;
  const OrderedJson* budget = request.contains("budget") ? &request.at("budget") : nullptr;
  // The tests run from left to right, so each value is known to exist and to be a text before it
  // is read as one.
  if (!issue || !issue->is_string() || platform::diroIsBlank(issue->get<std::string>()) || !kind ||
      !(*kind == "event" || *kind == "ongoing") || !budget || !budget->is_string() ||
      budgetRank(budget->get<std::string>()) < 0) {
    throw FormatError(kInvalidVuruza);
  }
  const std::string requestedBudget = budget->get<std::string>();
  // The lower rank wins: a request for "expensive" (3) against a saved "moderate" (2) gives
  // "moderate", while "free" (0) is taken as asked.
  const std::string mergedBudget =
      budgetRank(requestedBudget) <= budgetRank(saved.budget()) ? requestedBudget : saved.budget();

  std::optional<double> spend = saved.maxSpend();
  if (request.contains("maxSpend")) {
    const OrderedJson& value = request.at("maxSpend");
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
      throw FormatError(kInvalidSpend);
    }
    spend = value.get<double>();
    // The request may only tighten the limit: 50 against a saved 30 gives 30, 20 gives 20, and
    // with no saved limit 50 stands.
    if (saved.maxSpend() && *saved.maxSpend() < *spend) spend = saved.maxSpend();
  }
  // Comes last so that it overrides both limits: a free budget means spending nothing, whatever
  // amount was asked for or saved.
  if (mergedBudget == "free") spend = 0.0;

  // Without a requested radius the saved one is used, and it then goes through the same range
  // check.
  const OrderedJson radius = request.contains("radiusKm") ? request.at("radiusKm") : OrderedJson(saved.radiusKm());
  // The type test comes first, so a text or a fraction such as 10.5 is rejected before it is read
  // as an integer; 1 and 2000 are both accepted.
  const bool radiusValid = radius.is_number_integer() && radius.get<std::int64_t>() >= 1 && radius.get<std::int64_t>() <= 2000;
  const bool travelValid = !request.contains("travel") || request.at("travel").is_boolean();
  if (!radiusValid || !travelValid) throw FormatError(kInvalidTravel);
  // A request for 100 against a saved 40 gives 40; a request for 10 gives 10.
  const std::int64_t mergedRadius = std::min(radius.get<std::int64_t>(), saved.radiusKm());
  // Travel has to be asked for each time: a saved permission alone gives false when the key is
  // missing.
  const bool travel = saved.travel() && request.contains("travel") && request.at("travel") == true;
  // The outer optional is filled in each case, so "no limit" is passed as an explicit empty value
  // and not as an argument left out.
  return saved.copyWith(travel, mergedBudget, std::optional<std::optional<double>>(spend), mergedRadius);
}

}  // namespace diro::coordinator
