#pragma once

// diroApplicationPdf: the application profile as a one-column resume in PDF, rendered on the
// phone with cairo's PDF surface and Pango, in the two Noto Sans faces of the asset bundle
// (embedded). US Letter, 42-point margins, a page number at the foot of every page; the
// document's title is "Resume" and its author the first and last name.
//
// Blocks are placed whole and in order, a block that does not fit starting the next page; only
// a paragraph taller than a whole column (a long summary or description) is split between
// lines, so that no profile the record allows is refused by the layout.

#include <diro/jobs/application_profile.h>
#include <diro/platform/crypto.h>
#include <diro/platform/task.h>

namespace diro::jobs {

// FormatError "Add your first name, last name and an email or phone before creating a resume."
// without those, and "Resume is too large to attach. Shorten the profile and try again." for a
// file over 4 MiB; a font that cannot be loaded is a StateError.
platform::Task<platform::Bytes> diroApplicationPdf(DiroApplicationProfile profile);

}  // namespace diro::jobs
