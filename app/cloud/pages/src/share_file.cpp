#include <diro/cloud/pages/share_file.h>

namespace diro::cloud::pages {

platform::Task<void> showDiroShareFile(const Gtk::Widget&, std::shared_ptr<accounts::DiroAuthController>,
                                       std::optional<std::filesystem::path>, std::optional<DiroOrbFile>) {
  co_return;
}

}  // namespace diro::cloud::pages
