#include <diro/cloud/byte_stream.h>

namespace diro::cloud {
namespace {

class MemoryStream final : public DiroByteStream {
 public:
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)), given_(bytes_.empty()) {}

  platform::Task<std::optional<std::string>> next() override {
    if (given_) co_return std::nullopt;
    given_ = true;
    co_return std::move(bytes_);
  }

  platform::Task<void> cancel() override {
    given_ = true;
    bytes_.clear();
    co_return;
  }

 private:
  std::string bytes_;
  bool given_;
};

}  // namespace

std::shared_ptr<DiroByteStream> diroByteStreamOf(std::string bytes) {
  return std::make_shared<MemoryStream>(std::move(bytes));
}

}  // namespace diro::cloud
