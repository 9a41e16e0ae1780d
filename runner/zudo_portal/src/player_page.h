#pragma once

#include <optional>
#include <string>

namespace diro::portal {

// The page of the embedded video player, generated for one video id. It loads the video
// site's embedded-player script, runs the site's player in a full-size container and
// reports through the script message handler "portal"; `diroControl(action, seconds)`
// controls it. Every report starts with `nonce`, which only this page knows.
std::string videoPlayerPage(const std::string& videoId, const std::string& origin, const std::string& scriptAddress,
                            const std::string& nonce);

// Whether `id` is a video id of the site: 11 characters of A-Z, a-z, 0-9, "_" and "-".
bool validVideoId(const std::string& id);

// Where a report of the page goes.
enum class PlayerReport { ignored, videoChannelOnly, bothChannels };
PlayerReport classifyPlayerReport(const std::string& text);

// The call of the page's control function, e.g. diroControl('seek',42.5).
std::string controlScript(const std::string& action, double seconds);

// A fresh random text of 32 hexadecimal digits.
std::string freshNonce();

}  // namespace diro::portal
