/*
 * Copies a JSON value while enforcing size limits, and fails with the caller's message as soon as
 * one is exceeded. BoundedCopier walks the tree recursively and applies the limits on depth, value
 * count, member counts and text lengths; zuVaderezuzBoundedCopy then serialises the result to
 * check its total bytes. The value count runs across one whole walk and is not reset, so each copy
 * needs a new copier.
 */
#include <diro/finance/zu_vaderezuz_formula_report.h>

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include <cmath>

namespace diro::finance {

namespace {

using Limits = ZuVaderezuzBoundedCopyLimits;

bool withinUnits(const std::string& text, int limit) {
  // The byte count is an upper bound on the UTF-16 units, so the exact count is needed for long
  // texts only.
  return text.size() <= static_cast<std::size_t>(limit) || platform::utf16Length(text) <= limit;
}

class BoundedCopier {
 public:
  explicit BoundedCopier(const std::string& failure) : failure_(failure) {}

  // A JSON tree cannot contain itself, so the path check of a general object graph is moot.
  OrderedJson copy(const OrderedJson& value, int depth) {
    // Counted before anything is copied, containers included: {"a":[1,2]} visits 4 values and
    // reaches depth 2, the root being depth 0. The depth check also bounds the recursion.
    if (++visited_ > Limits::kValues || depth > Limits::kDepth) fail();
    switch (value.type()) {
      case OrderedJson::value_t::null:
      case OrderedJson::value_t::boolean:
      case OrderedJson::value_t::number_integer:
      case OrderedJson::value_t::number_unsigned:
        return value;
      case OrderedJson::value_t::number_float:
        // JSON has no infinity or NaN, and dump() would write null for them.
        if (!std::isfinite(value.get<double>())) fail();
        return value;
      case OrderedJson::value_t::string:
        if (!withinUnits(value.get_ref<const std::string&>(), Limits::kText)) fail();
        return value;
      case OrderedJson::value_t::object: {
        if (value.size() > Limits::kObject) fail();
        // Built as a list of members: the ordered object's own insertion looks each key up.
        OrderedJson copied = OrderedJson::object();
        auto& members = copied.get_ref<OrderedJson::object_t&>();
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
          if (!withinUnits(it.key(), Limits::kKey)) fail();
          members.emplace_back(it.key(), copy(it.value(), depth + 1));
        }
        return copied;
      }
      case OrderedJson::value_t::array: {
        if (value.size() > Limits::kArray) fail();
        OrderedJson copied = OrderedJson::array();
        copied.get_ref<OrderedJson::array_t&>().reserve(value.size());
        for (const OrderedJson& item : value) copied.push_back(copy(item, depth + 1));
        return copied;
      }
      default:
        fail();
    }
  }

  [[noreturn]] void fail() const { throw FormatError(failure_); }

 private:
  // Held by reference, so the message must outlive the copier.
  const std::string& failure_;
  std::size_t visited_ = 0;
};

}  // namespace

OrderedJson zuVaderezuzBoundedCopy(const OrderedJson& value, const std::string& failure) {
  BoundedCopier copier(failure);
  OrderedJson copied = copier.copy(value, 0);
  std::string text;
  try {
    text = copied.dump();
  } catch (const OrderedJson::exception&) {
    copier.fail();  // a text that is not UTF-8 cannot be written as JSON
  }
  // Measured on the written text, so quotes, escapes and punctuation count too; {"a":[1,2]} is 11
  // bytes.
  if (text.size() > Limits::kJsonBytes) copier.fail();
  return copied;
}

}  // namespace diro::finance
