#pragma once
// Strict reading of JSON from outside the process: nothing but whitespace after the value (a NUL
// byte is not whitespace), nesting no deeper than kMaxJsonDepth (deeper values would exhaust the
// stack when written again), and, for the struct formats of the bridge, no repeated field among
// the top-level members.
//
// Numbers are taken as JSON has them, of any size: one that no double can hold (1e400) is read as
// null, as a JavaScript peer would write it again; the original text of the top-level members'
// numbers is kept for peers that must see a number unchanged (a JSON-RPC id).
//
// A \u escape of an unpaired surrogate, which JSON allows and a JavaScript peer writes for a
// string cut inside an emoji, is read as U+FFFD.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

inline constexpr std::size_t kMaxJsonDepth = 128;

struct JsonDocument {
  nlohmann::json value;
  // Of a top-level object: the text of each member whose value is a number, as it was written.
  std::map<std::string, std::string, std::less<>> member_number_texts;
};

// None when the text is not one JSON value within the limits, or when the top-level object
// repeats one of `unique_fields` (other members may repeat; the last one counts).
std::optional<JsonDocument> read_json_document(std::string_view text,
                                               std::initializer_list<std::string_view> unique_fields = {});

// The value of read_json_document.
std::optional<nlohmann::json> read_json(std::string_view text,
                                        std::initializer_list<std::string_view> unique_fields = {});

}  // namespace vantorix
