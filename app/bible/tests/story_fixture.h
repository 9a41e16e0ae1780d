#pragma once

#include "elvar_fixture.h"

#include <diro/bible/bible_story.h>

#include <memory>
#include <vector>

namespace diro::bible::testing {

// The walk's assets as the build wrote them beside the edition.
platform::Json shippedStoryJson();
// The chapter encounters of the three packs, in pack order.
std::vector<platform::Json> shippedChapterEntries();
// The complete campaign built once for the whole test program.
const std::shared_ptr<const BibleStory>& shippedCampaign();

}  // namespace diro::bible::testing
