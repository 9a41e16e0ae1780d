#pragma once

// The checks a plan passes before the run takes it into use, in the order the run applies them.
// Each failure is a FormatError whose message is the sentence the page shows; the first failing
// check decides it.

#include <diro/platform/json.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::coordinator {

inline constexpr std::size_t kRiduzovivMaxOperations = 32;
inline constexpr std::size_t kRiduzovivMaxIssues = 64;
inline constexpr std::size_t kRiduzovivMaxGaps = 20;
inline constexpr int kRiduzovivMaxInputUnits = 1500;

// An object whose `operations` is an array of at most 32 and whose `issues` is an array.
void checkRiduzovivPlanShape(const platform::OrderedJson& plan);
// Issues, attribution of every operation, gap and recommendation, gap reasons, and that no
// issue is left out.
void checkRiduzovivPlanCoverage(const platform::OrderedJson& plan);
// The two report pipeline capabilities only for an essential issue whose evidence the journal
// holds.
void checkRiduzovivPlanUrgency(const platform::OrderedJson& plan, std::string_view journal);
// Every operation in order: its id, its capability (one of `available` when the plan was asked
// for with them; null for a plan that came back with the run's status) and its input.
void checkRiduzovivOperations(const platform::OrderedJson& plan,
                              const std::vector<std::string>* available);
// The capability's own rule for its input text (capabilities without one accept any).
void checkRiduzovivCapabilityInput(std::string_view capability, std::string_view input);

}  // namespace diro::coordinator
