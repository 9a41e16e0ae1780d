/*
 * Runs phone number searches and claims as coroutines on lifetime_, with busy_ letting one run at
 * a time. Both drop the old notice, await the phone service, and then check a lifetime ticket
 * before they touch a member again. A finished search or a failure reports through changed_, while
 * a successful claim or a cancel goes to finish_.
 */
#include "lite/lite_number_chooser.h"

#include <diro/platform/errors.h>

#include <exception>
#include <utility>

namespace diro::desktop::lite {

LiteNumberChooser::LiteNumberChooser(sound::DiroPhoneService& phone, platform::TextEditingController& areaCode,
                                     std::function<void()> changed,
                                     std::function<void(std::optional<sound::DiroPhoneProfile>)> finish)
    : phone_(phone), areaCode_(areaCode), changed_(std::move(changed)), finish_(std::move(finish)) {}

void LiteNumberChooser::find() {
  if (busy_) return;
  lifetime_.spawn(findNow(), "Searching phone numbers");
}

void LiteNumberChooser::claim(const sound::DiroPhoneNumber& number) {
  if (busy_ || !search_) return;
  lifetime_.spawn(claimNow(number), "Claiming a phone number");
}

void LiteNumberChooser::cancel() {
  if (busy_) return;
  finish_(std::nullopt);
}

void LiteNumberChooser::begin() {
  busy_ = true;
  notice_.reset();
  changed_();
}

platform::Task<void> LiteNumberChooser::findNow() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  begin();
  std::optional<std::string> failure;
  try {
    platform::Task<sound::DiroPhoneSearch> searching = phone_.searchNumbers(areaCode_.text());
    sound::DiroPhoneSearch found = co_await std::move(searching);
    if (!ticket.holds()) co_return;
    // An empty result still replaces search_, while a failed search leaves the earlier numbers and
    // their searchId in place.
    if (found.numbers.empty()) notice_ = kNoNumbers;
    search_ = std::move(found);
  } catch (const FormatError& error) {
    // Kept in a local, because the ticket has not been checked yet at this point.
    failure = error.what();
  } catch (const std::exception&) {
    failure = "The secure number search could not complete.";
  }
  if (!ticket.holds()) co_return;
  busy_ = false;
  if (failure) notice_ = failure;
  changed_();
}

// Takes the number by value, so the coroutine owns its copy across the await even if the row that
// was tapped is rebuilt.
platform::Task<void> LiteNumberChooser::claimNow(sound::DiroPhoneNumber number) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  begin();
  std::optional<std::string> failure;
  try {
    platform::Task<sound::DiroPhoneProfile> claiming = phone_.claimNumber(number.phoneNumber, search_->searchId);
    sound::DiroPhoneProfile profile = co_await std::move(claiming);
    if (!ticket.holds()) co_return;
    // Cleared before finish_, so that an owner asking busy() while it closes is not told a claim
    // still runs.
    busy_ = false;
    finish_(std::move(profile));
    co_return;
  } catch (const FormatError& error) {
    failure = error.what();
  } catch (const std::exception&) {
    failure = "That number could not be reserved. Choose another number.";
  }
  if (!ticket.holds()) co_return;
  busy_ = false;
  notice_ = failure;
  changed_();
}

}  // namespace diro::desktop::lite
