/*
 * Parses JSON through the library's event interface: sax_parse reports each piece to
 * CheckingReader, which passes it to the library's own tree builder. Returning false from an event
 * stops the parse, so excess depth or a repeated field is caught on the way, not in a finished
 * value.
 */
#include "bridge/json_reader.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vantorix {
namespace {

using json = nlohmann::json;

// Builds the value like the library's own reader, and refuses what read_json refuses.
class CheckingReader {
 public:
  // The false makes the builder report errors by return value instead of throwing. The field names
  // are kept as views, so their texts must outlive the reader.
  CheckingReader(json& result, std::initializer_list<std::string_view> unique_fields)
      : builder_(result, false), unique_fields_(unique_fields) {}

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return builder_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return builder_.number_unsigned(value); }
  bool number_float(json::number_float_t value, const std::string& text) { return builder_.number_float(value, text); }
  bool string(std::string& value) { return builder_.string(value); }
  bool binary(json::binary_t& value) { return builder_.binary(value); }

  bool start_object(std::size_t size) { return enter() && builder_.start_object(size); }
  bool end_object() {
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }

  bool key(std::string& name) {
    // Depth 1 means a member of the top-level object. With "port" unique, {"port":1,"port":2}
    // stops at the second key, while {"a":{"port":1},"port":2} passes.
    if (depth_ == 1 && is_unique_field(name) && !seen_.insert(name).second) return false;
    return builder_.key(name);
  }

  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return builder_.parse_error(position, token, error);
  }

 private:
  // Counts before the builder sees the opening: the 128th level passes, the 129th is refused.
  bool enter() { return ++depth_ <= kMaxJsonDepth; }
  bool is_unique_field(const std::string& name) const {
    return std::find(unique_fields_.begin(), unique_fields_.end(), name) != unique_fields_.end();
  }

  nlohmann::detail::json_sax_dom_parser<json> builder_;
  std::vector<std::string_view> unique_fields_;
  std::set<std::string> seen_;
  std::size_t depth_ = 0;
};

}  // namespace

std::optional<json> read_json(std::string_view text, std::initializer_list<std::string_view> unique_fields) {
  json result;
  CheckingReader reader(result, unique_fields);
  // The final true demands the end of the text after the value. A half-built result is dropped.
  if (!json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true)) return std::nullopt;
  return result;
}

}  // namespace vantorix
