#pragma once

// The System Sounds slots of the profile programs' adapter record, over the home's sound
// stack. Each operation first waits for the stack's OS sound runtime; without one it answers
// unavailable with the stack's "System Sounds are unavailable (<status>)." sentence. A saved
// change plays the engine's commit sound, or its theme-change sound when the theme changed; a
// failed save plays its failure sound. Nothing throws to the page.
//
//   programs::DiroCanonicalProfileAdapters adapters;
//   connectHomeSystemSounds(adapters, soundStack);

#include <diro/programs/canonical_adapters.h>
#include <diro/shell/home_sound_stack.h>

#include <memory>

namespace diro::shell {

inline constexpr const char* kSystemSoundsSaved = "System Sounds settings saved.";
inline constexpr const char* kSystemSoundsNotSaved = "System Sounds could not save that change.";
inline constexpr const char* kSystemSoundsPreviewFailed = "System Sounds preview could not play.";
inline constexpr const char* kEssentialTestCompleted = "Essential sound test completed.";
inline constexpr const char* kEssentialTestFailed = "Essential sound test could not complete.";
inline constexpr const char* kEssentialTestStopped = "Essential sound test stopped.";
inline constexpr const char* kEssentialTestNotStopped = "Essential sound test could not be stopped.";
inline constexpr const char* kSystemSoundsRefreshed = "System Sounds diagnostics refreshed.";

// Fills the settings and the snapshot of the runtime running now (none without one) and the
// five operations. The operations hold the stack weakly: once it is gone they answer
// unavailable. A null stack answers unavailable with the "not_ready" status.
void connectHomeSystemSounds(programs::DiroCanonicalProfileAdapters& adapters,
                             const std::shared_ptr<DiroHomeSoundStack>& stack);

}  // namespace diro::shell
