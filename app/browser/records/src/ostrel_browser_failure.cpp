/*
 * Turns service codes, error replies, stream messages and foreign exceptions into one failure type
 * with a fixed user sentence. The readers for HTTP and stream errors check the exact shape first
 * and then pass the code to the table lookup, which has the last word on whether it is known.
 * Received text is compared with the table but never copied into the failure, so nothing the
 * service writes can reach the user through it.
 */
#include <diro/browser/ostrel_browser_failure.h>

#include <diro/platform/json.h>

#include <glib.h>

#include <array>
#include <initializer_list>
#include <utility>

namespace diro::browser {
namespace {

// Codes that lead to the same advice for the user. The views must point to text that outlives the
// table, as string literals do.
struct FailureRow {
  std::initializer_list<std::string_view> codes;
  std::string_view message;
};

// Shared by the "unknown" row and the fallback of the lookup, so a received "unknown" and an
// unlisted code read the same.
constexpr std::string_view kUnknownMessage =
    "We could not verify the browser response. Close and open again; uncertain inputs are not "
    "replayed.";

// Codes that share a sentence share a row.
const std::array<FailureRow, 12>& failureTable() {
  // Built on the first call and kept for the life of the program. The array size is fixed at 12,
  // so a new row needs that number raised here and in the return type.
  static const std::array<FailureRow, 12> table{{
      {{"page_load_timeout"},
       "This page is taking too long to load. Try again or open another website."},
      {{"content_blocked"}, "This address cannot be opened. Try another website."},
      {{"content_filter_unavailable", "content_check_unavailable"},
       "This page could not be displayed. Try opening it again."},
      {{"capacity_reached", "already_attached", "cart_capacity_reached"},
       "Walmart browser is busy. Close this browser and try opening it later."},
      {{"session_expired", "checkout_review_expired"},
       "This session expired. Open Walmart again and review your current checkout."},
      {{"device_identity_unavailable"},
       "Device verification is unavailable. Close this browser and verify this device before "
       "opening it again."},
      {{"identity_changed", "unauthorized"},
       "Signed-in account changed or needs verification. Close this browser and sign in again."},
      {{"browser_unavailable", "session_unavailable", "login_state_unavailable",
        "frame_unavailable", "frame_capture_timeout", "frame_capture_failed",
        "frame_payload_invalid", "frame_cdp_attach_failed", "frame_cdp_send_failed",
        "frame_surface_unavailable", "frame_origin_changed", "frame_state_changed",
        "frame_cleanup_failed", "frame_browser_disconnected", "frame_page_closed",
        "frame_page_crashed", "frame_cdp_session_closed", "frame_cdp_target_closed",
        "checkout_review_unavailable", "checkout_review_changed", "cart_unavailable"},
       "Walmart browser is unavailable. Close and open it again, or use the native browser."},
      {{"cart_offer_changed"},
       "The selected Walmart offer changed. Read the item again before changing the cart."},
      {{"cart_operation_conflict", "cart_operation_uncertain", "cart_reconciliation_required"},
       "The cart change was not verified. Check the current cart before another change; "
       "uncertain actions are not repeated."},
      {{"disconnected"},
       "Browser disconnected. Close and open again; uncertain inputs are not replayed."},
      {{"unknown"}, kUnknownMessage},
  }};
  return table;
}

}  // namespace

OstrelBrowserFailure OstrelBrowserFailure::fromCode(std::string_view code) {
  for (const FailureRow& row : failureTable()) {
    for (std::string_view known : row.codes) {
      // The failure keeps the code that matched, not the first of its row: "unauthorized" stays
      // "unauthorized" although it shares its sentence with "identity_changed". Matching is exact,
      // including case.
      if (known == code) return OstrelBrowserFailure(std::string(known), std::string(row.message));
    }
  }
  return OstrelBrowserFailure("unknown", std::string(kUnknownMessage));
}

OstrelBrowserFailure OstrelBrowserFailure::fromHttp(std::string_view body) {
  // Tested before validation and parsing, so an oversized body costs no work.
  if (body.size() > kBrowserErrorBodyLimit) return fromCode("unknown");
  // Malformed UTF-8 anywhere, also where the JSON reader would not look, makes it unreadable.
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) {
    return fromCode("unknown");
  }
  const platform::Json value = platform::parseJsonOrDiscarded(body);
  // The size test refuses extra keys: {"error": {"code": "unauthorized"}, "id": 1} gives
  // "unknown", although the code itself is listed. The inner object is held to the same rule.
  if (!value.is_object() || value.size() != 1 || !value.contains("error")) {
    return fromCode("unknown");
  }
  const platform::Json& error = value.at("error");
  if (!error.is_object() || error.size() != 1 || !error.contains("code") ||
      !error.at("code").is_string()) {
    return fromCode("unknown");
  }
  return fromCode(error.at("code").get_ref<const std::string&>());
}

OstrelBrowserFailure OstrelBrowserFailure::fromStream(const platform::Json& message) {
  // Being an object is tested first, because the key lookups after it depend on that. A "type"
  // that is not a text compares unequal to "error" and is refused without throwing.
  if (!message.is_object() || message.size() != 2 || !message.contains("type") ||
      message.at("type") != "error" || !message.contains("code") ||
      !message.at("code").is_string()) {
    return fromCode("unknown");
  }
  return fromCode(message.at("code").get_ref<const std::string&>());
}

OstrelBrowserFailure OstrelBrowserFailure::sanitize(std::exception_ptr error) {
  // Rethrowing an empty exception_ptr is undefined behavior, so it is answered before the try
  // block.
  if (!error) return fromCode("unknown");
  try {
    // Rethrowing is how the stored error's type becomes visible. A failure of this class comes
    // back as a copy with its code intact; anything else, even a type not derived from
    // std::exception, loses its text.
    std::rethrow_exception(error);
  } catch (const OstrelBrowserFailure& failure) {
    return failure;
  } catch (...) {
    return fromCode("unknown");
  }
}

}  // namespace diro::browser
