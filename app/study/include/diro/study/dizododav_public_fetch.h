#pragma once

// The public library's fetcher inside one study job: every search and book read of a personal
// study goes through the job's API session, only to the library's web host or the backend's
// callable-functions host (both https, no user information), and only while the study's scope
// still holds. A declared or actual body over the library's cap fails with "Public Codex
// response exceeds its byte budget.", a status other than 200 with the HTTP error "Public Codex
// is unavailable.", a body that is not a UTF-8 JSON object with "Invalid public Codex
// response.", another address with "Unsupported public Codex origin.".
//
//   DiroCodexLibrary library(dizododavPublicFetch(session, [&scope] { scope.check(); }));

#include <diro/accounts/diro_api_session.h>
#include <diro/codex/codex_library.h>

#include <functional>

namespace diro::study {

// `checkScope` throws when the study must stop (owner changed, client closed, time up). The
// session must outlive the fetcher.
codex::DiroCodexFetchJson dizododavPublicFetch(accounts::DiroApiSession& session, std::function<void()> checkScope);

}  // namespace diro::study
