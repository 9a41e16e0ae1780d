#pragma once

// ZezozorShellPage: the page the games catalogue opens for Zezozor. It binds a reward claimer to
// the signed-in account of `authController` and hosts the game; without a controller every
// reward answers signed out. The claimer closes when the page goes.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/games/zezozor/pages/zezozor_game.h>
#include <diro/games/zezozor/zezozor_rewards.h>

#include <gtkmm/box.h>

#include <memory>

namespace diro::games {

class ZezozorShellPage : public Gtk::Box {
 public:
  explicit ZezozorShellPage(std::shared_ptr<accounts::DiroAuthController> authController,
                            ZezozorGameDependencies gameDependencies = {},
                            ZezozorRewardsDependencies rewardsDependencies = {});
  ~ZezozorShellPage() override;

  ZezozorGame& game() { return *game_; }
  // Null without a controller.
  const std::shared_ptr<ZezozorRewards>& rewards() const { return rewards_; }

 private:
  std::shared_ptr<accounts::DiroAuthController> authController_;
  std::shared_ptr<ZezozorRewards> rewards_;
  std::unique_ptr<ZezozorGame> game_;
};

}  // namespace diro::games
