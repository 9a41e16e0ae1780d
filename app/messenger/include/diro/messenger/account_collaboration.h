#pragma once

// The collaboration the home makes when it connects an account: backend calls go through the
// session object's callAuthenticatedForUid for the uid signed in at this moment (an empty uid
// when nobody is), and the signed-in uid is read from the same object.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/messenger/social_collaboration.h>

#include <memory>

namespace diro::messenger {

std::shared_ptr<DiroSocialCollaboration> makeAccountCollaboration(
    const std::shared_ptr<accounts::DiroAuthController>& auth,
    DiroSocialCollaboration::ConversationOpener conversationOpener);

}  // namespace diro::messenger
