/*
 * Connects the game to sign-in and rewards: it builds two callbacks from the auth controller,
 * hands them to the game and fills the box with it.
 */
#include <diro/games/zezozor/pages/zezozor_shell_page.h>

namespace diro::games {

ZezozorShellPage::ZezozorShellPage(std::shared_ptr<accounts::DiroAuthController> authController,
                                   ZezozorGameDependencies gameDependencies,
                                   ZezozorRewardsDependencies rewardsDependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), authController_(std::move(authController)) {
  // Without an auth controller this stays empty and the user id is always absent.
  ZezozorClaimReward claim;
  ZezozorCurrentUserId currentUserId = [] { return std::optional<std::string>(); };
  if (authController_) {
    rewards_ = ZezozorRewards::forAuth(authController_, std::move(rewardsDependencies));
    // The game keeps the callback, so a weak pointer avoids prolonging the life of the rewards; a
    // claim after they are gone throws.
    std::weak_ptr<ZezozorRewards> rewards = rewards_;
    claim = [rewards](std::optional<std::string> userId, std::string gameId, std::string eventId,
                      int rings) -> platform::Task<ZezozorRewardDisposition> {
      auto claimer = rewards.lock();
      if (!claimer) throw StateError(ZezozorRewardSentences::kClosed);
      return claimer->claim(std::move(userId), std::move(gameId), std::move(eventId), rings);
    };
    std::weak_ptr<accounts::DiroAuthController> auth = authController_;
    currentUserId = [auth] {
      auto controller = auth.lock();
      return controller ? controller->uid() : std::nullopt;
    };
  }
  game_ = std::make_unique<ZezozorGame>(std::move(claim), std::move(currentUserId), std::move(gameDependencies));
  pack_start(*game_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

ZezozorShellPage::~ZezozorShellPage() {
  // Closed explicitly, since another owner could keep the shared rewards alive beyond this page.
  if (rewards_) rewards_->close();
}

}  // namespace diro::games
