/*
 * Reads the configuration in one streaming pass, without building a JSON tree. parse_config feeds
 * the text to the parser through iterators that count the characters taken; the parser calls
 * ConfigReader for each key and value, and the reader uses the count to place its error messages.
 * A handler that returns false stops the parse. The first error is kept, and finish must run after
 * the parse to report it or to check for missing keys.
 */
#include "context/config.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <limits>
#include <set>

namespace vantorix {
namespace {

using nlohmann::json;

// An input iterator that counts how far the JSON lexer has read, so that problems found in the
// SAX events can be placed at a line and column.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // Copies share one counter through the pointer, so the count stays right when the parser copies
  // the iterator.
  CountingIterator(const char* at, std::size_t* consumed) : at_(at), consumed_(consumed) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*consumed_;
    return *this;
  }
  CountingIterator operator++(int) {
    auto copy = *this;
    ++*this;
    return copy;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t* consumed_;
};

std::string position_text(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + " column " + std::to_string(column);
}

enum class Kind { Text, OptionalText, Port };

struct Field {
  std::string_view key;
  Kind kind;
};

constexpr Field kFields[] = {
    {"domain", Kind::Text},        {"client_id", Kind::Text},
    {"api_url", Kind::Text},       {"user_pool_id", Kind::OptionalText},
    {"callback_port", Kind::Port},
};

// A null result marks a key that the reader ignores, whatever its value.
const Field* field_for(std::string_view key) {
  for (const auto& field : kFields) {
    if (field.key == key) return &field;
  }
  return nullptr;
}

// Reads the top-level object's members as they stream past; nested values of ignored keys are
// skipped. The first problem stops the parse.
class ConfigReader : public nlohmann::json_sax<json> {
 public:
  // Keeps a view and a reference, so the text and the counter must outlive the reader; the counter
  // goes on changing during the parse.
  ConfigReader(std::string_view text, const std::size_t& consumed) : text_(text), consumed_(consumed) {}

  // Allowed for an optional text only. value() has cleared text_value_ by then, so storing it
  // leaves the setting without a value.
  bool null() override {
    return value("null", [&](const Field& f) { return f.kind == Kind::OptionalText; });
  }
  bool boolean(bool) override { return value("a boolean", none); }
  bool number_integer(number_integer_t n) override {
    // The exact negative number does not matter, since integer() reports it merely as "a negative
    // number".
    return integer(n < 0 ? -1 : static_cast<std::int64_t>(n), "an integer");
  }
  bool number_unsigned(number_unsigned_t n) override {
    // Clamped because a plain cast of a number above the signed maximum would turn negative; the
    // clamped value is still far above 65535 and is refused as too large.
    return integer(n > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : static_cast<std::int64_t>(n),
                   "an integer");
  }
  bool number_float(number_float_t, const string_t&) override { return value("a floating-point number", none); }
  bool string(string_t& s) override {
    return value("a string", [&](const Field& f) {
      if (f.kind == Kind::Port) return false;
      // Accepting has a side effect: it leaves the text where store() picks it up.
      text_value_ = s;
      return true;
    });
  }
  bool binary(binary_t&) override { return value("binary data", none); }

  bool start_object(std::size_t) override { return open("an object"); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open("an array"); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    // Keys inside nested objects are passed over, so they can repeat or share a name with a
    // setting without effect, and key_ stays at the top-level key.
    if (depth_ != 1) return true;
    // Covers ignored keys as well: a repeated "stage" at the top level fails too.
    if (!seen_.insert(k).second) return fail("duplicate key `" + k + "`");
    key_ = k;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error_.empty()) {
      // The library's text names the line and column itself; drop its prefix and its echo of the input.
      std::string what = ex.what();
      if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
      if (auto at = what.find("; last read"); at != std::string::npos) what.erase(at);
      error_ = what;
    }
    return false;
  }

  // Missing keys are reported in the order of kFields, so an empty object "{}" complains about
  // "domain" first. An optional text may be absent.
  std::expected<Config, std::string> finish(bool parsed) {
    if (!parsed || !error_.empty()) return std::unexpected(error_.empty() ? "invalid JSON" : error_);
    for (const auto& field : kFields) {
      if (field.kind != Kind::OptionalText && !seen_.contains(std::string(field.key))) {
        return std::unexpected("missing key `" + std::string(field.key) + "` at " + position_text(text_, consumed_));
      }
    }
    return config_;
  }

 private:
  static bool none(const Field&) { return false; }

  // Common path of the scalar values. At depth 0 the document itself is a scalar and is refused.
  // Below depth 1 the value belongs to an ignored key, because open() refuses containers under
  // known ones.
  template <typename Accept>
  bool value(std::string_view what, Accept accept) {
    if (depth_ == 0) return fail("expected a JSON object, found " + std::string(what));
    if (depth_ > 1) return true;
    const Field* field = field_for(key_);
    if (field == nullptr) return true;
    // Clears the text of the previous setting; otherwise a null would store that old text.
    text_value_.reset();
    if (!accept(*field)) return type_error(*field, what);
    // A port never gets here, since no accept rule passed to value() admits it; integer() writes
    // it directly.
    store(*field);
    return true;
  }

  bool integer(std::int64_t n, std::string_view what) {
    // Leaves the top-level and nested cases to value(), which refuses the first and skips the
    // second before it consults the accept rule.
    if (depth_ != 1) return value(what, none);
    const Field* field = field_for(key_);
    if (field == nullptr) return true;
    if (field->kind != Kind::Port) return type_error(*field, what);
    if (n < 0 || n > 65535) {
      return fail("invalid value for `" + key_ +
                  "`: " + (n < 0 ? std::string("a negative number") : std::to_string(n)) + " is outside 0..65535");
    }
    // The range check above makes this narrowing lossless.
    config_.callback_port = static_cast<std::uint16_t>(n);
    return true;
  }

  bool open(std::string_view what) {
    if (depth_ == 1) {
      const Field* field = field_for(key_);
      if (field != nullptr) return type_error(*field, what);
    }
    // The description text also tells the two containers apart here, so start_object must pass
    // exactly "an object".
    if (depth_ == 0 && what != "an object") return fail("expected a JSON object, found " + std::string(what));
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  void store(const Field& field) {
    // The dereference relies on value(): a required text is accepted from a string event only,
    // which has just filled text_value_.
    if (field.key == "domain") config_.domain = *text_value_;
    else if (field.key == "client_id") config_.client_id = *text_value_;
    else if (field.key == "api_url") config_.api_url = *text_value_;
    else if (field.key == "user_pool_id") config_.user_pool_id = text_value_;
  }

  bool type_error(const Field& field, std::string_view found) {
    const char* expected = field.kind == Kind::Port   ? "an integer 0..65535"
                           : field.kind == Kind::Text ? "a string"
                                                      : "a string or null";
    return fail("invalid type for `" + std::string(field.key) + "`: found " + std::string(found) + ", expected " +
                expected);
  }

  bool fail(std::string message) {
    // Keeps the first message. The position is where the parser has read to, which for a number
    // includes the character after it, as that character is what ends the number.
    if (error_.empty()) error_ = std::move(message) + " at " + position_text(text_, consumed_);
    return false;
  }

  std::string_view text_;
  const std::size_t& consumed_;
  int depth_ = 0;
  std::string key_;
  std::set<std::string> seen_;
  std::optional<std::string> text_value_;
  Config config_;
  std::string error_;
};

}  // namespace

std::expected<Config, std::string> parse_config(std::string_view text) {
  std::size_t consumed = 0;
  ConfigReader reader(text, consumed);
  CountingIterator begin(text.data(), &consumed);
  CountingIterator end(text.data() + text.size(), &consumed);
  // Returns false on a syntax error as well as when a handler stopped the parse; finish() tells
  // them apart by the stored message.
  const bool parsed = json::sax_parse(begin, end, &reader);
  return reader.finish(parsed);
}

}  // namespace vantorix
