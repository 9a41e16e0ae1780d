#pragma once

// What the number chooser dialog holds while it is open: one search or one claim at a time
// (`busy`), the sentence of the last failure, and the last search's offered numbers. A claim
// that succeeds closes the dialog with the claimed number; replies that arrive after the dialog
// closed are dropped.

#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/sound/phone_service.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::desktop::lite {

class LiteNumberChooser {
 public:
  static constexpr const char* kNoNumbers = "No numbers were available. Try another area code.";

  // `changed` builds the dialog again; `finish` closes it (none: cancelled).
  LiteNumberChooser(sound::DiroPhoneService& phone, platform::TextEditingController& areaCode,
                    std::function<void()> changed,
                    std::function<void(std::optional<sound::DiroPhoneProfile>)> finish);

  // FIND NUMBERS (and the area code field's submit): nothing while busy.
  void find();
  // A tap on an offered number of the last search: nothing while busy.
  void claim(const sound::DiroPhoneNumber& number);
  // CANCEL: nothing while busy.
  void cancel();
  // The dialog went away: later replies change nothing.
  void closed() { lifetime_.end(); }

  bool busy() const { return busy_; }
  const std::optional<std::string>& notice() const { return notice_; }
  const std::optional<sound::DiroPhoneSearch>& search() const { return search_; }

 private:
  // A search or claim starts: busy, no notice.
  void begin();
  platform::Task<void> findNow();
  platform::Task<void> claimNow(sound::DiroPhoneNumber number);

  sound::DiroPhoneService& phone_;
  platform::TextEditingController& areaCode_;
  std::function<void()> changed_;
  std::function<void(std::optional<sound::DiroPhoneProfile>)> finish_;
  bool busy_ = false;
  std::optional<std::string> notice_;
  std::optional<sound::DiroPhoneSearch> search_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::desktop::lite
