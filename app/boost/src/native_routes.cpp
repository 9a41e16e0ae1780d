/*
 * Holds the fixed table of Boost routes and the field names of the two routes that take structured
 * input. Lookups by enum or by id scan the table from the front. For structured routes, the key
 * list decides which fields are written into the text and in what order, and the same keys can be
 * turned into readable labels. Nothing here changes after start-up, so the references handed out
 * stay valid while the program runs.
 */
#include <diro/boost/native_routes.h>

#include <diro/platform/errors.h>

#include <cctype>

namespace diro::boost {
namespace {

using R = DiroNativeBoostRoute;

// Built during dynamic initialisation, so static initialisers in other source files must not call
// the lookups: the table may not exist yet. A route's id is also what structured input and the
// chat tools are matched by, so changing one here means changing it there. The two 3D routes carry
// an empty step list.
const std::vector<DiroNativeBoostRouteInfo> kRoutes = {
    {R::stressManagement, "stress-management", "Stress Management",
     "What pressure or tension would you like to work through?",
     "Stress Management helps you name pressure clearly, separate what you can control, and choose a calm next "
     "action.",
     {"Name the pressure without judgment", "Separate what can and cannot be controlled",
      "Choose one calming next action"}},
    {R::raruz, "raruz", "Raruz", "Describe the question or courtroom scenario.",
     "Raruz helps you examine a question fairly by organizing positions, facts, assumptions, and missing evidence.",
     {"State the issue and each position", "List facts, assumptions, and missing evidence",
      "Prepare a fair local inquiry outline"}},
    {R::davoDazi, "davodazi", "DavoDazi", "Paste the words you want to make clearer.",
     "DavoDazi makes writing clearer while preserving the meaning you intended.",
     {"Preserve the original meaning", "Remove repetition and ambiguity", "Prepare a concise revision checklist"}},
    {R::action, "action", "Action", "Describe the result you want to move toward.",
     "Action turns the result you want into a useful next step and a clear checkpoint.",
     {"Define the result", "Choose the smallest useful action", "Record the next checkpoint"}},
    {R::zarizud, "zarizud", "Zarizud", "Chat with your Professor Zarizud",
     "Zarizud helps you consider stewardship, risk, cost, time, and uncertainty before making a financial "
     "decision.",
     {"Record the goal and time horizon", "List risk, cost, and uncertainty",
      "Prepare questions for a qualified adviser"}},
    {R::simulator, "simulator", "Simulator", "Describe the decision or scenario to simulate.",
     "Simulator explores likely branches of a decision and the signals that should change your plan.",
     {"Define the starting conditions", "List the most likely branches", "Record signals that would change the plan"}},
    {R::problemSolving, "problem-solving", "Problem Solving", "Describe the problem in one clear paragraph.",
     "Problem Solving works backward from the result, identifies constraints, and develops a testable solution.",
     {"Reverse the desired outcome into requirements", "Identify constraints and available resources",
      "Prepare a testable first solution"}},
    {R::truthDetector, "truth-detector", "Truth Detector", "Enter the claim you want to examine.",
     "Truth Detector separates a claim from interpretation, weighs evidence on both sides, and marks what remains "
     "unknown.",
     {"Separate the claim from interpretation", "List evidence for and against", "Mark what remains unknown"}},
    {R::deepThinking, "deep-thinking", "Deep Thinking", "Enter the idea you want to examine deeply.",
     "Deep Thinking examines one central idea from more than one perspective and finds the next question worth "
     "answering.",
     {"Define the central question", "Consider another perspective", "Write the next question worth answering"}},
    {R::priority, "priority", "Priority", "List the responsibilities competing for attention.",
     "Priority organizes competing responsibilities by urgency, importance, and the cost of delay.",
     {"Mark urgency and importance", "Identify the highest-cost delay", "Choose today, next, and later"}},
    {R::boost3d, "boost-3d", "Boost 3D", "Enter the request for the nine-phase report pipeline.",
     "Boost 3D develops one request through nine complete phases and then produces a definitive master report.",
     {}},
    {R::app3d, "app-3d", "App 3D", "Describe the GTK app you want to develop through nine phases.",
     "App 3D develops an application through nine complete phases and produces consolidated master code.",
     {}},
};

// The order is the order of lines in the structured input. The names are both the lookup keys for
// the values and the text written before the colon, so renaming one affects both.
const std::vector<std::string> kSimulatorKeys = {
    "bestMoment",      "worstMoment",     "bestFood",    "worstFood",     "bestPerson",      "worstPerson",
    "bestPlace",       "worstPlace",      "greatestEarning", "greatestPayment", "mostGiving", "mostSelfish",
    "bestAction",      "worstMistake",    "bestWords",   "worstWords",    "bestHabit",       "worstHabit",
    "healthiestDrug",  "worstDrug",       "mainGoal",    "mainProblem",   "mainFear",        "mainJoy",
    "energy",          "sleep",           "confidence",  "baselineWeek",  "constraint",      "nonNegotiable",
    "decisionDensity", "externalPressure",
};

const std::vector<std::string> kTruthDetectorKeys = {
    "keyFact", "context", "claim", "sourceEvidence", "contradictions", "confidence", "timeFrame",
};

}  // namespace

const std::vector<DiroNativeBoostRouteInfo>& diroNativeBoostRoutes() { return kRoutes; }

// Throws for a route without a table entry, so a new enum value needs an entry before it is looked
// up. The id lookup below returns an empty optional instead, as an id may be arbitrary text.
const DiroNativeBoostRouteInfo& diroNativeBoostRoute(DiroNativeBoostRoute route) {
  for (const DiroNativeBoostRouteInfo& info : kRoutes) {
    if (info.route == route) return info;
  }
  throw ArgumentError("Unknown Boost route.");
}

std::optional<DiroNativeBoostRoute> diroNativeBoostRouteById(std::string_view id) {
  for (const DiroNativeBoostRouteInfo& info : kRoutes) {
    if (info.id == id) return info.route;
  }
  return std::nullopt;
}

const std::vector<std::string>& diroBoostStructuredKeys(std::string_view routeId) {
  // Static because the function returns a reference; a local vector would be gone by the time the
  // caller read it.
  static const std::vector<std::string> none;
  if (routeId == "simulator") return kSimulatorKeys;
  if (routeId == "truth-detector") return kTruthDetectorKeys;
  return none;
}

// Puts a space before each ASCII capital and keeps the letter's case: "bestMoment" becomes "best
// Moment" and "claim" stays "claim". A key that began with a capital would get a leading space.
std::string diroBoostFieldLabel(std::string_view key) {
  std::string label;
  for (char c : key) {
    // The cast matters: passing a negative char to isupper is undefined behaviour.
    if (std::isupper(static_cast<unsigned char>(c))) label += ' ';
    label += c;
  }
  return label;
}

// Writes the notes, if there are some, then one "key: value" line per key of the route. For
// "truth-detector" with notes "n" and claim "x", the text starts "Notes: n", a blank line,
// "keyFact: ", "context: ", "claim: x", and four more lines follow.
std::string diroBoostStructuredInput(std::string_view routeId, std::string_view notes,
                                     const std::map<std::string, std::string>& values) {
  std::string text;
  if (!notes.empty()) {
    text += "Notes: ";
    text += notes;
    text += "\n\n";
  }
  // Walks the route's keys rather than the map, so entries in values under other names are
  // ignored. A route without structured keys yields just the notes, or an empty string if those
  // are empty too.
  for (const std::string& key : diroBoostStructuredKeys(routeId)) {
    const auto value = values.find(key);
    // A missing value still gets its line, so the text has the same fields in the same places
    // however much was filled in.
    text += key + ": " + (value == values.end() ? std::string() : value->second) + "\n";
  }
  return text;
}

}  // namespace diro::boost
