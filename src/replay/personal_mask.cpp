#include "replay/personal_mask.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cctype>

#include "core/dump_mask.h"
#include "net/proto_wire_walk.h"

namespace felt::replay {

namespace {

// As many digits of a phone number stay as the trace shows.
constexpr std::size_t kPhoneDigitsKept = 4;
// Deeper than any real message; below it nothing personal is looked for,
// as the trace shows nothing there.
constexpr int kMaxDepth = 32;

// Fills a placeholder's characters from the keyed digest of its value.
class DigestStream {
 public:
  DigestStream(const std::array<std::uint8_t, 32>& key, std::string_view value, PersonalField kind)
      : key_(key), value_(value), kind_(kind) {}

  std::uint8_t next() {
    if (at_ == size_) refill();
    return block_[at_++];
  }

 private:
  void refill() {
    std::string message(1, static_cast<char>(kind_));
    message += std::to_string(counter_++) + ":";
    message += value_;
    size_ = sizeof block_;
    HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), block_, &size_);
    at_ = 0;
  }

  const std::array<std::uint8_t, 32>& key_;
  std::string_view value_;
  PersonalField kind_;
  unsigned char block_[EVP_MAX_MD_SIZE]{};
  unsigned int size_ = 0;
  unsigned int at_ = 0;
  std::uint64_t counter_ = 0;
};

// Marks where the personal strings of a body lie and writes their
// placeholders over them in a copy of the same length.
class MaskingSink {
 public:
  struct Frame {};

  MaskingSink(const PersonalMask& mask, const char* begin, std::string& out)
      : mask_(mask), begin_(begin), out_(out) {}

  Frame openBody(const MessageSchema&) { return {}; }
  Frame openChild(Frame&, const FieldSchema&, std::size_t) { return {}; }
  void closeChild(Frame&, Frame&, const FieldSchema&) {}
  void closeBody(Frame&) {}
  void beginList(Frame&, const FieldSchema&) {}
  void integer(Frame&, const FieldSchema&, std::int64_t) {}
  void number(Frame&, const FieldSchema&, double) {}
  void boolean(Frame&, const FieldSchema&, bool) {}
  void text(Frame&, const FieldSchema& field, std::string_view value) {
    const PersonalField kind = personalField(field.name);
    if (kind == PersonalField::None || value.empty()) return;
    out_.replace(static_cast<std::size_t>(value.data() - begin_), value.size(),
                 mask_.placeholder(value, kind));
  }

 private:
  const PersonalMask& mask_;
  const char* begin_;
  std::string& out_;
};

Value maskedTable(const PersonalMask& mask, const Value& value, int depth) {
  const Table* table = value.asTable();
  if (!table || depth > kMaxDepth) return value;
  Value copy = Value::table();
  for (const auto& [key, field] : *table) {
    const PersonalField kind = key.isText() ? personalField(key.asText()) : PersonalField::None;
    if (kind == PersonalField::None || field.isTable()) {
      copy.set(key, maskedTable(mask, field, depth + 1));
    } else if (field.isText()) {
      copy.set(key, mask.placeholder(field.asText(), kind));
    } else if (field.isInteger() && field.asInteger() >= 0) {
      // Digits for digits, no leading zero: an integer of as many digits.
      std::string digits = mask.placeholder(std::to_string(field.asInteger()), PersonalField::Phone);
      // A leading zero would shorten it, a nineteenth digit could overflow.
      if (digits.front() == '0' || digits.size() >= 19) digits.front() = '1';
      copy.set(key, static_cast<std::int64_t>(std::stoll(digits)));
    } else {
      copy.set(key, field);
    }
  }
  return copy;
}

}  // namespace

PersonalMask::PersonalMask() {
  RAND_bytes(key_.data(), static_cast<int>(key_.size()));
}

std::string PersonalMask::placeholder(std::string_view value, PersonalField kind) const {
  DigestStream digest(key_, value, kind);
  std::string out(value);
  // A phone keeps its last digits, so the trace shows the same end of it.
  const std::size_t drawn = kind == PersonalField::Phone && value.size() > kPhoneDigitsKept
                                ? value.size() - kPhoneDigitsKept
                                : value.size();
  // Each character keeps its class (digit, lower or upper case letter) and
  // punctuation stays, so a module that checks a code's or a number's form
  // decides alike on the placeholder.
  for (std::size_t i = 0; i < drawn; ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (std::isdigit(c)) {
      out[i] = static_cast<char>('0' + digest.next() % 10);
    } else if (std::islower(c)) {
      out[i] = static_cast<char>('a' + digest.next() % 26);
    } else if (std::isupper(c)) {
      out[i] = static_cast<char>('A' + digest.next() % 26);
    }
  }
  return out;
}

Value PersonalMask::masked(const Value& value) const {
  return maskedTable(*this, value, 0);
}

void PersonalMask::maskBody(const MessageSchema& schema, std::string& body) const {
  const std::string original = body;
  MaskingSink sink(*this, original.data(), body);
  std::string error;
  if (!walkWire(schema, original, sink, error)) body = original;
}

}  // namespace felt::replay
