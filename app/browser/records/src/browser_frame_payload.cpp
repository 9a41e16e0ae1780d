/*
 * Moves a message's bytes into one shared constant string without copying them.
 */
#include <diro/browser/browser_frame_payload.h>

namespace diro::browser {

DiroBrowserFramePayload::DiroBrowserFramePayload(std::string bytes)
    : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}

}  // namespace diro::browser
