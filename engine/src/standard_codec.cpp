/*
 * Converts EncodableValue trees to and from a tagged byte format and builds method calls and reply
 * envelopes on top of it. Writer appends to a caller's buffer and Reader walks a borrowed one.
 * Both compute padding from the start of the whole message, envelope byte included, so a change to
 * one side's layout needs the same change on the other. Numbers are copied in the host's byte
 * order. Reader checks lengths against the bytes left before it copies or reserves, and reports
 * bad input as FormatError.
 */
#include "diro_engine/standard_codec.h"

#include <cstring>
#include <limits>

#include "diro_engine/errors.h"

namespace diro::engine {
namespace {

// The tag byte in front of each value. These numbers are the wire format, so renumbering one
// breaks the exchange with any peer that uses the old one. 5 has no entry and is refused as an
// unknown type.
enum Type : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUInt8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Nesting deeper than this is refused instead of exhausting the stack on hostile input.
constexpr int kMaxDepth = 512;

// Holds no state but the borrowed buffer, whose current size serves as the write position.
class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}

  void byte(uint8_t value) { out_.push_back(value); }
  // Copies the object's memory as it is, so T must be trivially copyable. It adds no padding;
  // callers align first where the format wants it.
  template <typename T>
  void raw(const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out_.insert(out_.end(), bytes, bytes + sizeof(T));
  }
  void bytes(const void* data, std::size_t size) {
    const auto* start = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), start, start + size);
  }
  // Pads with zeros to the next multiple: at offset 2, align(8) adds six bytes, and at offset 8
  // none.
  void align(std::size_t alignment) {
    while (out_.size() % alignment != 0) out_.push_back(0);
  }
  // Lengths below 254 take one byte; 254 and 255 announce a 16-bit or 32-bit length instead. So
  // 253 takes one byte, 300 takes three and 70000 takes five.
  void size(std::size_t value) {
    if (value > std::numeric_limits<uint32_t>::max()) throw ArgumentError("value too large to encode");
    if (value < 254) {
      byte(static_cast<uint8_t>(value));
    } else if (value <= 0xffff) {
      byte(254);
      raw(static_cast<uint16_t>(value));
    } else {
      byte(255);
      raw(static_cast<uint32_t>(value));
    }
  }
  // The length counts elements, not bytes, and the padding comes after it. Two int64 values at
  // offset 0 give a tag, a length, six zeros and 16 bytes of data, 24 in all.
  template <typename T>
  void typedList(uint8_t type, const std::vector<T>& values, std::size_t alignment) {
    byte(type);
    size(values.size());
    align(alignment);
    bytes(values.data(), values.size() * sizeof(T));
  }

  // The stored type selects the write overload and with it the tag; lists and maps come back here
  // for each item.
  void value(const EncodableValue& value) {
    std::visit([this](const auto& v) { write(v); }, static_cast<const EncodableVariant&>(value));
  }

 private:
  void write(std::monostate) { byte(kNull); }
  void write(bool v) { byte(v ? kTrue : kFalse); }
  void write(int32_t v) {
    byte(kInt32);
    raw(v);
  }
  void write(int64_t v) {
    byte(kInt64);
    raw(v);
  }
  // Unlike the integers, a double is padded after its tag, and Reader skips the same padding. At
  // offset 0 it takes 16 bytes: the tag, seven zeros and the number.
  void write(double v) {
    byte(kFloat64);
    align(8);
    raw(v);
  }
  void write(const std::string& v) {
    byte(kString);
    size(v.size());
    bytes(v.data(), v.size());
  }
  void write(const std::vector<uint8_t>& v) { typedList(kUInt8List, v, 1); }
  void write(const std::vector<int32_t>& v) { typedList(kInt32List, v, 4); }
  void write(const std::vector<int64_t>& v) { typedList(kInt64List, v, 8); }
  void write(const std::vector<float>& v) { typedList(kFloat32List, v, 4); }
  void write(const std::vector<double>& v) { typedList(kFloat64List, v, 8); }
  void write(const EncodableList& v) {
    byte(kList);
    size(v.size());
    for (const auto& item : v) value(item);
  }
  // The length counts pairs; each key is followed directly by its item.
  void write(const EncodableMap& v) {
    byte(kMap);
    size(v.size());
    for (const auto& [key, item] : v) {
      value(key);
      value(item);
    }
  }

  Bytes& out_;
};

// Walks a buffer it does not own, which must outlive the reader. position_ never passes size_, so
// size_ - position_ cannot wrap around; the bounds checks rely on that.
class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool atEnd() const { return position_ == size_; }
  std::size_t position() const { return position_; }

  uint8_t byte() {
    need(1);
    return data_[position_++];
  }
  template <typename T>
  T raw() {
    need(sizeof(T));
    T value;
    // Integers carry no padding and may start at any offset, so they are copied out rather than
    // read through a cast pointer.
    std::memcpy(&value, data_ + position_, sizeof(T));
    position_ += sizeof(T);
    return value;
  }
  void align(std::size_t alignment) {
    // The outer remainder turns a full step into none: with alignment 8, position 9 gives 7 and
    // position 16 gives 0 rather than 8.
    const std::size_t padding = (alignment - position_ % alignment) % alignment;
    need(padding);
    position_ += padding;
  }
  std::size_t size() {
    const uint8_t first = byte();
    if (first < 254) return first;
    if (first == 254) return raw<uint16_t>();
    return raw<uint32_t>();
  }
  template <typename T>
  std::vector<T> typedList(std::size_t alignment) {
    const std::size_t count = size();
    align(alignment);
    // Dividing the remaining bytes avoids an overflow in count * sizeof(T), and the check comes
    // before the vector is allocated. With 20 bytes left, at most two int64 values pass.
    if (count > (size_ - position_) / sizeof(T)) fail("list size past the end of the message");
    std::vector<T> values(count);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (count) std::memcpy(values.data(), data_ + position_, count * sizeof(T));
    position_ += count * sizeof(T);
    return values;
  }

  // The outermost value has depth 0 and each enclosing list or map adds one, so a value at depth
  // 512 is still read and one at 513 is refused.
  EncodableValue value(int depth = 0) {
    if (depth > kMaxDepth) fail("values nested too deeply");
    const uint8_t type = byte();
    switch (type) {
      case kNull:
        return EncodableValue();
      case kTrue:
        return EncodableValue(true);
      case kFalse:
        return EncodableValue(false);
      case kInt32:
        return EncodableValue(raw<int32_t>());
      case kInt64:
        return EncodableValue(raw<int64_t>());
      case kFloat64:
        align(8);
        return EncodableValue(raw<double>());
      case kString: {
        const std::size_t length = size();
        need(length);
        std::string text(reinterpret_cast<const char*>(data_ + position_), length);
        position_ += length;
        return EncodableValue(std::move(text));
      }
      case kUInt8List:
        return EncodableValue(typedList<uint8_t>(1));
      case kInt32List:
        return EncodableValue(typedList<int32_t>(4));
      case kInt64List:
        return EncodableValue(typedList<int64_t>(8));
      case kFloat32List:
        return EncodableValue(typedList<float>(4));
      case kFloat64List:
        return EncodableValue(typedList<double>(8));
      case kList: {
        const std::size_t count = size();
        // Every element takes at least one byte; a count beyond the remaining bytes is a lie.
        if (count > size_ - position_) fail("list size past the end of the message");
        EncodableList list;
        list.reserve(count);
        for (std::size_t i = 0; i < count; ++i) list.push_back(value(depth + 1));
        return EncodableValue(std::move(list));
      }
      case kMap: {
        const std::size_t count = size();
        // A pair takes at least two bytes, one for the key's tag and one for the item's.
        if (count > (size_ - position_) / 2) fail("map size past the end of the message");
        EncodableMap map;
        for (std::size_t i = 0; i < count; ++i) {
          // Key and item are read in separate statements because the evaluation order of function
          // arguments is unspecified.
          EncodableValue key = value(depth + 1);
          EncodableValue item = value(depth + 1);
          map.append(std::move(key), std::move(item));
        }
        return EncodableValue(std::move(map));
      }
      default:
        fail("unknown type byte " + std::to_string(type));
    }
  }

  // Reports the position reached, which lies after the bytes already consumed: a lone byte 99
  // fails as unknown at byte 1, not 0.
  [[noreturn]] void fail(const std::string& why) const {
    throw FormatError("Malformed message at byte " + std::to_string(position_) + ": " + why + ".");
  }

 private:
  // Compares with what is left instead of adding count to position_, which could overflow.
  void need(std::size_t count) const {
    if (count > size_ - position_) fail("message ends early");
  }

  const uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace

Bytes StandardMessageCodec::encode(const EncodableValue& value) {
  Bytes out;
  Writer(out).value(value);
  return out;
}

EncodableValue StandardMessageCodec::decode(const Bytes& message) { return decode(message.data(), message.size()); }

// The message must hold exactly one value. Empty input fails too, since even null takes a tag
// byte.
EncodableValue StandardMessageCodec::decode(const uint8_t* data, std::size_t size) {
  Reader reader(data, size);
  EncodableValue value = reader.value();
  if (!reader.atEnd()) reader.fail("trailing bytes after the value");
  return value;
}

MethodResponse MethodResponse::success(EncodableValue value) {
  MethodResponse response;
  response.kind = Kind::success;
  response.value = std::move(value);
  return response;
}

MethodResponse MethodResponse::error(std::string code, std::optional<std::string> message, EncodableValue details) {
  MethodResponse response;
  response.kind = Kind::error;
  response.code = std::move(code);
  response.message = std::move(message);
  response.details = std::move(details);
  return response;
}

// Relies on notImplemented being the kind of a default-constructed response.
MethodResponse MethodResponse::notImplemented() { return MethodResponse(); }

// Name and arguments are two values back to back, with no count or envelope byte before them.
Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  Bytes out;
  Writer writer(out);
  writer.value(EncodableValue(call.method));
  writer.value(call.arguments);
  return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const Bytes& message) {
  Reader reader(message.data(), message.size());
  EncodableValue method = reader.value();
  const auto* name = method.getIf<std::string>();
  if (!name) reader.fail("method name is not a string");
  // The arguments are required: a call without any carries an encoded null, and a message that
  // stops after the name is refused.
  MethodCall call{*name, reader.value()};
  if (!reader.atEnd()) reader.fail("trailing bytes after the arguments");
  return call;
}

// The leading 0 marks success and counts towards alignment: a double after it gets six padding
// bytes rather than seven, 16 bytes in all.
Bytes StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
  Bytes out{0};
  Writer(out).value(value);
  return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                               const EncodableValue& details) {
  Bytes out{1};
  Writer writer(out);
  writer.value(EncodableValue(code));
  // A missing message is written as null, not left out, because decodeEnvelope expects three
  // values in fixed places.
  writer.value(message ? EncodableValue(*message) : EncodableValue());
  writer.value(details);
  return out;
}

MethodResponse StandardMethodCodec::decodeEnvelope(const std::optional<Bytes>& reply) {
  // An absent or empty reply is how notImplemented travels; it has no tag of its own.
  if (!reply || reply->empty()) return MethodResponse::notImplemented();
  Reader reader(reply->data(), reply->size());
  const uint8_t tag = reader.byte();
  if (tag == 0) {
    EncodableValue value = reader.value();
    if (!reader.atEnd()) reader.fail("trailing bytes after the reply");
    return MethodResponse::success(std::move(value));
  }
  if (tag != 1) reader.fail("unknown reply envelope");
  // The whole envelope is read before the types of code and message are checked, so trailing bytes
  // are reported ahead of a code that is not text.
  EncodableValue code = reader.value();
  EncodableValue message = reader.value();
  EncodableValue details = reader.value();
  // A stack trace may follow the details; it is read and dropped.
  if (!reader.atEnd()) {
    EncodableValue trace = reader.value();
    if (!trace.isNull() && !trace.is<std::string>()) reader.fail("stack trace is not a string");
  }
  if (!reader.atEnd()) reader.fail("trailing bytes after the error");
  const auto* codeText = code.getIf<std::string>();
  if (!codeText) reader.fail("error code is not a string");
  std::optional<std::string> messageText;
  if (const auto* text = message.getIf<std::string>()) {
    messageText = *text;
  } else if (!message.isNull()) {
    reader.fail("error message is not a string");
  }
  return MethodResponse::error(*codeText, std::move(messageText), std::move(details));
}

}  // namespace diro::engine
