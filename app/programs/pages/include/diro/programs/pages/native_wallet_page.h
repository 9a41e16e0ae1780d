#pragma once

// DiroNativeWalletPage: the wallet program ("Universal Wallet"). It would show the account's
// balance, the period's use of technology and resources, the storage and transfer allocation
// and the credit activity; no account or payment adapter is connected, so every figure reads as
// not loaded, no request is ever made and no charge can occur. "Refresh Wallet" only says so.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class NativeProgramFrame;
class ProgramList;

class DiroNativeWalletPage : public Gtk::Box {
 public:
  static constexpr const char* kRefreshed = "Refresh checked the local boundary only. No account request was sent.";

  DiroNativeWalletPage(std::function<void()> onBack, std::function<void()> onHome);
  ~DiroNativeWalletPage() override;

 private:
  void describe();

  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<NativeProgramFrame> frame_;
};

}  // namespace diro::programs
