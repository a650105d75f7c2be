#pragma once
// Verification of minisign signatures: the key is the Base64 of a minisign public key file, the
// signature the Base64 of a .minisig file. Both the legacy "Ed" signatures (over the data) and
// the prehashed "ED" ones (over its BLAKE2b-512) are accepted; the trusted comment's global
// signature must hold too.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace vantorix::shell {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// From the Base64 of the two-line public key text (a comment line, then the key itself).
std::expected<MinisignKey, std::string> parse_minisign_key(std::string_view base64_text);

// Checks the signature (the Base64 of the .minisig text) of data against the key; on success
// answers the trusted comment.
std::expected<std::string, std::string> verify_minisign(const MinisignKey& key, std::span<const std::uint8_t> data,
                                                        std::string_view base64_signature);

}  // namespace vantorix::shell
