#include <diro/coordinator/pages/riduzoviv_page.h>

namespace diro::coordinator {

class RiduzovivPage::State {
 public:
  explicit State(RiduzovivPageOptions options) : options_(std::move(options)) {}

 private:
  RiduzovivPageOptions options_;
};

RiduzovivPage::RiduzovivPage(RiduzovivPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), state_(std::make_unique<State>(std::move(options))) {}

RiduzovivPage::~RiduzovivPage() = default;

}  // namespace diro::coordinator
