#pragma once
// The Secure Remote Password proof (SRP-6a) in the variant of the identity provider's
// USER_SRP_AUTH flow: group, hexadecimal helpers, key derivation and the PASSWORD_VERIFIER
// signature. No network; one SrpClient serves one sign-in.

#include "platform_auth/base64.h"

#include <openssl/types.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix::auth {

struct BignumFree {
  void operator()(BIGNUM* n) const;
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

// Two lower-case hexadecimal digits a byte.
std::string hex_encode(std::span<const std::uint8_t> bytes);
// The byte spelled by the characters 2i and 2i+1 (either case), none when they are not hexadecimal.
std::optional<std::uint8_t> hex_pair(std::string_view text, std::size_t i);
// The bytes of every hexadecimal pair; pairs that are not hexadecimal and a last odd digit are left out.
Bytes hex_decode(std::string_view text);
// SHA-256 of the decoded text, as 64 lower-case digits.
std::string hex_hash(std::string_view hex);
// None when the text is empty or holds anything but hexadecimal digits.
Bignum big_from_hex(std::string_view text);
// Lower-case hexadecimal of even length whose first byte is below 0x80 ("00" for zero).
std::string pad_hex(const BIGNUM& n);

// "Tue Nov 14 22:13:20 UTC 2023": the TIMESTAMP of the PASSWORD_VERIFIER answer.
std::string cognito_timestamp(std::uint64_t unix_seconds);

struct ClaimInput {
  std::string_view user_pool_id;
  std::string_view user_id;  // the challenge's USER_ID_FOR_SRP
  std::string_view password;
  std::string_view salt;          // SALT
  std::string_view b;             // SRP_B
  std::string_view secret_block;  // SECRET_BLOCK
  std::string_view timestamp;
};

class SrpClient {
 public:
  static constexpr std::size_t kSecretBytes = 128;

  // A fresh secret from the system's secure generator.
  SrpClient();
  // The given secret bytes, read big-endian and reduced modulo N.
  explicit SrpClient(std::span<const std::uint8_t> secret);

  // A in lower-case hexadecimal without leading zeros: the SRP_A of the first request.
  std::string public_value_hex() const;

  // The PASSWORD_CLAIM_SIGNATURE, or the name of the first piece that is wrong:
  // "pool id", "SRP_B", "SALT", "u" or "SECRET_BLOCK".
  std::expected<std::string, std::string_view> password_claim_signature(const ClaimInput& input) const;

 private:
  void init(std::span<const std::uint8_t> secret);

  Bignum n_;
  Bignum g_;
  Bignum k_;
  Bignum a_;
  Bignum big_a_;
};

}  // namespace vantorix::auth
