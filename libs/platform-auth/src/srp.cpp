/*
 * Computes the client's side of an SRP password proof. Construction sets the group, the
 * multiplier, the secret exponent and the public value; password_claim_signature then combines
 * them with the provider's values and the password into a short key and signs the claim with it.
 * Numbers pass between the hashing steps as hex text, padded first so that both sides hash the
 * same bytes. Unusable input is returned as the name of the offending piece, whereas a failing
 * OpenSSL call aborts the process.
 */
#include "platform_auth/srp.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vantorix::auth {
namespace {

// The 3072-bit MODP group of RFC 3526, generator 2.
constexpr std::string_view kPrimeHex =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF6955817183995497CEA956AE515D2261898FA0510"
    "15728E5A8AAAC42DAD33170D04507A33A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
    "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864D87602733EC86A64521F2B18177B200C"
    "BBE117577A615D6C770988C0BAD946E208E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF";
constexpr std::string_view kDerivedKeyInfo = "Caldera Derived Key";
constexpr std::size_t kDerivedKeyBytes = 16;

// Arithmetic on a fixed group cannot fail but for lack of memory: that is a fault.
[[noreturn]] void crypto_fault(const char* what) {
  std::fprintf(stderr, "OpenSSL failed: %s\n", what);
  std::abort();
}

// Fits only calls that report success as exactly 1; zero and negative results both abort.
void check(int ok, const char* what) {
  if (ok != 1) crypto_fault(what);
}

Bignum new_bignum() {
  Bignum n(BN_secure_new());
  if (!n) crypto_fault("BN_secure_new");
  return n;
}

struct CtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using BnCtx = std::unique_ptr<BN_CTX, CtxFree>;

BnCtx new_ctx() {
  BnCtx ctx(BN_CTX_secure_new());
  if (!ctx) crypto_fault("BN_CTX_secure_new");
  return ctx;
}

Bignum from_bytes(std::span<const std::uint8_t> bytes) {
  Bignum n(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), BN_secure_new()));
  if (!n) crypto_fault("BN_bin2bn");
  return n;
}

Bytes to_bytes(const BIGNUM& n) {
  // Big-endian with no leading zero bytes; the number zero gives an empty vector.
  Bytes out(static_cast<std::size_t>(BN_num_bytes(&n)));
  BN_bn2bin(&n, out.data());
  return out;
}

std::string lower_hex(const BIGNUM& n) {
  // Zero has no bytes, so without this case front() would be called on an empty string.
  if (BN_is_zero(&n)) return "0";
  std::string hex = hex_encode(to_bytes(n));
  // The top byte is never zero, so at most one digit goes: the bytes 0a 3f become a3f.
  if (hex.front() == '0') hex.erase(0, 1);
  return hex;
}

std::array<std::uint8_t, SHA256_DIGEST_LENGTH> sha256(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  if (SHA256(data.data(), data.size(), digest.data()) == nullptr) crypto_fault("SHA256");
  return digest;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Bytes hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
  // Sized for the largest digest OpenSSL knows, then cut to the length HMAC reports, 32 bytes for
  // SHA-256.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(),
           &length) == nullptr)
    crypto_fault("HMAC");
  out.resize(length);
  return out;
}

// RFC 5869 with SHA-256, one block of output.
Bytes hkdf_sha256(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> key, std::string_view info,
                  std::size_t length) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (kdf == nullptr) crypto_fault("EVP_KDF_fetch HKDF");
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  // The context holds its own reference to the algorithm, so this one can go at once.
  EVP_KDF_free(kdf);
  if (ctx == nullptr) crypto_fault("EVP_KDF_CTX_new");
  // OSSL_PARAM takes non-const pointers, hence the array here and the casts below; the derivation
  // only reads them.
  char digest[] = "SHA256";
  std::array<OSSL_PARAM, 5> params = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(key.data()), key.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
      OSSL_PARAM_construct_end()};
  Bytes out(length);
  int ok = EVP_KDF_derive(ctx, out.data(), out.size(), params.data());
  EVP_KDF_CTX_free(ctx);
  check(ok, "EVP_KDF_derive");
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// k = H(0x00 || N || 0x02): the provider hashes N with a sign byte and g unpadded, unlike RFC 5054.
Bignum multiplier(const BIGNUM& g) {
  std::string text = "00";
  text += kPrimeHex;
  // lower_hex gives the single digit 2, and this zero completes the byte 02. A generator with two
  // digits would leave an odd count, and hex_decode drops the last digit then.
  text += "0";
  text += lower_hex(g);
  return big_from_hex(hex_hash(text));
}

}  // namespace

// Wipes the value before freeing it, so secrets held in a Bignum are erased on early returns too.
void BignumFree::operator()(BIGNUM* n) const { BN_clear_free(n); }

std::string hex_encode(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto byte : bytes) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0f]);
  }
  return out;
}

std::optional<std::uint8_t> hex_pair(std::string_view text, std::size_t i) {
  // The index counts pairs, not characters: in ab1, index 0 gives ab and index 1 gives nothing.
  if (2 * i + 1 >= text.size()) return std::nullopt;
  int high = hex_digit(text[2 * i]);
  int low = hex_digit(text[2 * i + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high << 4 | low);
}

Bytes hex_decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 2);
  // Pairs that aren't hex are skipped without notice and an odd last digit is ignored, so 12zz34
  // gives the two bytes 12 and 34. Callers that need an exact result must pass clean, even-length
  // text.
  for (std::size_t i = 0; i < text.size() / 2; ++i)
    if (auto byte = hex_pair(text, i)) out.push_back(*byte);
  return out;
}

// Hashes the bytes the digits stand for, not the characters themselves.
std::string hex_hash(std::string_view hex) { return hex_encode(sha256(hex_decode(hex))); }

Bignum big_from_hex(std::string_view text) {
  // Null marks empty text or any character that isn't a hex digit. That includes a minus sign,
  // which BN_hex2bn would accept.
  if (text.empty()) return nullptr;
  for (char c : text)
    if (hex_digit(c) < 0) return nullptr;
  // BN_hex2bn wants a terminated text; leading zeros cost nothing.
  std::string terminated(text);
  BIGNUM* n = BN_secure_new();
  if (n == nullptr) crypto_fault("BN_secure_new");
  // The return value is the number of digits read, so a mismatch means the text wasn't taken
  // whole.
  if (BN_hex2bn(&n, terminated.c_str()) != static_cast<int>(terminated.size())) crypto_fault("BN_hex2bn");
  return Bignum(n);
}

// Gives an even number of digits whose top bit is clear, as for a non-negative signed number: a3f
// becomes 0a3f, 8f becomes 008f, 7f stays and zero becomes 00. An odd length needs no second
// check, because the added zero already clears the top bit.
std::string pad_hex(const BIGNUM& n) {
  std::string hex = lower_hex(n);
  if (hex.size() % 2 != 0) return "0" + hex;
  if (hex_digit(hex.front()) >= 8) return "00" + hex;
  return hex;
}

std::string cognito_timestamp(std::uint64_t unix_seconds) {
  // Starts with Thursday because day 0, 1 January 1970, was one.
  static constexpr std::array<std::string_view, 7> kWeekdays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::uint64_t days = unix_seconds / 86400;
  std::uint64_t second_of_day = unix_seconds % 86400;
  // Civil date from a day count (proleptic Gregorian), counted in 400-year eras from 0000-03-01.
  std::uint64_t z = days + 719468;
  // An era of 400 years has 146097 days. For time 0, z is 719468, which gives era 4, day 135080 of
  // the era, year 369 of the era and day 306 of the year.
  std::uint64_t era = z / 146097;
  std::uint64_t day_of_era = z - era * 146097;
  std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Years start in March here, which puts the leap day last. Day 306 gives shifted month 10, day
  // 1, so January; January and February belong to the next civil year, hence 369 + 1600 + 1 =
  // 1970.
  std::uint64_t shifted_month = (5 * day_of_year + 2) / 153;
  std::uint64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  std::uint64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  std::uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char time[16];
  std::snprintf(time, sizeof time, "%02u:%02u:%02u", static_cast<unsigned>(second_of_day / 3600),
                static_cast<unsigned>(second_of_day / 60 % 60), static_cast<unsigned>(second_of_day % 60));
  std::string text;
  text.append(kWeekdays[days % 7]).append(" ").append(kMonths[month - 1]).append(" ");
  // The day isn't padded but the time is: 0 gives Thu Jan 1 00:00:00 UTC 1970.
  text.append(std::to_string(day)).append(" ").append(time).append(" UTC ").append(std::to_string(year));
  return text;
}

SrpClient::SrpClient() {
  std::array<std::uint8_t, kSecretBytes> secret{};
  check(RAND_bytes(secret.data(), static_cast<int>(secret.size())), "RAND_bytes");
  init(secret);
  // init has made its own copy by now. A plain memset on a dying array could be optimized away.
  OPENSSL_cleanse(secret.data(), secret.size());
}

// A given secret makes the public value repeatable; wiping the caller's bytes stays with the
// caller.
SrpClient::SrpClient(std::span<const std::uint8_t> secret) { init(secret); }

void SrpClient::init(std::span<const std::uint8_t> secret) {
  auto ctx = new_ctx();
  n_ = big_from_hex(kPrimeHex);
  g_ = new_bignum();
  check(BN_set_word(g_.get(), 2), "BN_set_word");
  // The order matters: the multiplier needs the generator, the secret is reduced by the modulus,
  // and the public value needs all of these but the multiplier.
  k_ = multiplier(*g_);
  auto drawn = from_bytes(secret);
  a_ = new_bignum();
  check(BN_nnmod(a_.get(), drawn.get(), n_.get(), ctx.get()), "BN_nnmod");
  // Must be set before the exponentiation, where it selects the constant-time path for the secret
  // exponent.
  BN_set_flags(a_.get(), BN_FLG_CONSTTIME);
  big_a_ = new_bignum();
  check(BN_mod_exp(big_a_.get(), g_.get(), a_.get(), n_.get(), ctx.get()), "BN_mod_exp A");
}

std::string SrpClient::public_value_hex() const { return lower_hex(*big_a_); }

// Pieces are checked in a fixed order, so with several bad ones the first of pool id, SRP_B, SALT,
// u and SECRET_BLOCK is named. The object isn't changed.
std::expected<std::string, std::string_view> SrpClient::password_claim_signature(const ClaimInput& input) const {
  auto underscore = input.user_pool_id.find('_');
  if (underscore == std::string_view::npos) return std::unexpected("pool id");
  // The first underscore splits the id, so eu-central-2_LocalPool gives LocalPool.
  std::string_view pool_name = input.user_pool_id.substr(underscore + 1);

  auto ctx = new_ctx();
  auto b = big_from_hex(input.b);
  if (!b) return std::unexpected("SRP_B");
  auto b_mod_n = new_bignum();
  check(BN_nnmod(b_mod_n.get(), b.get(), n_.get(), ctx.get()), "BN_nnmod B");
  // Tested after reduction, so any multiple of N is refused along with zero, as SRP demands.
  if (BN_is_zero(b_mod_n.get())) return std::unexpected("SRP_B");

  auto salt = big_from_hex(input.salt);
  if (!salt) return std::unexpected("SALT");

  // Hashes B as the provider sent it, not the reduced value.
  auto u = big_from_hex(hex_hash(pad_hex(*big_a_) + pad_hex(*b)));
  // With u at zero the exponent u * x + a would shrink to a, and the password would drop out of
  // it.
  if (BN_is_zero(u.get())) return std::unexpected("u");

  std::string identity;
  identity.append(pool_name).append(input.user_id).append(":").append(input.password);
  std::string inner_hash = hex_encode(sha256(as_bytes(identity)));
  // This buffer holds the password in the clear and is needed only for the hash above.
  OPENSSL_cleanse(identity.data(), identity.size());
  auto x = big_from_hex(hex_hash(pad_hex(*salt) + inner_hash));
  BN_set_flags(x.get(), BN_FLG_CONSTTIME);

  // base = (B - k * g^x) mod N, kept non-negative by adding N before subtracting.
  auto g_x = new_bignum();
  check(BN_mod_exp(g_x.get(), g_.get(), x.get(), n_.get(), ctx.get()), "BN_mod_exp g^x");
  auto k_g_x = new_bignum();
  check(BN_mod_mul(k_g_x.get(), k_.get(), g_x.get(), n_.get(), ctx.get()), "BN_mod_mul");
  auto base = new_bignum();
  // Both values are below N, so adding N keeps the difference positive. With N = 23, B = 3 and a
  // product of 10, it is 3 + 23 - 10 = 16.
  check(BN_add(base.get(), b_mod_n.get(), n_.get()), "BN_add");
  check(BN_sub(base.get(), base.get(), k_g_x.get()), "BN_sub");
  check(BN_nnmod(base.get(), base.get(), n_.get(), ctx.get()), "BN_nnmod base");

  auto exponent = new_bignum();
  // Left unreduced: exponents don't wrap at N, so taking this modulo N would give a different S.
  check(BN_mul(exponent.get(), u.get(), x.get(), ctx.get()), "BN_mul");
  check(BN_add(exponent.get(), exponent.get(), a_.get()), "BN_add exponent");
  BN_set_flags(exponent.get(), BN_FLG_CONSTTIME);
  auto s = new_bignum();
  check(BN_mod_exp(s.get(), base.get(), exponent.get(), n_.get(), ctx.get()), "BN_mod_exp S");

  // The hashed u serves as the salt and the shared value S as the key material; both are padded,
  // so hex_decode loses no digit.
  Bytes key = hkdf_sha256(hex_decode(pad_hex(*u)), hex_decode(pad_hex(*s)), kDerivedKeyInfo, kDerivedKeyBytes);

  auto secret_block = base64_decode(input.secret_block);
  if (!secret_block) {
    // The key already exists at this point, so this early return has to wipe it too.
    OPENSSL_cleanse(key.data(), key.size());
    return std::unexpected("SECRET_BLOCK");
  }
  Bytes message;
  auto append = [&message](std::span<const std::uint8_t> part) {
    message.insert(message.end(), part.begin(), part.end());
  };
  // The parts are joined without separators, so their order is part of the signature. The
  // timestamp sent with the claim must be the same text that is signed here.
  append(as_bytes(pool_name));
  append(as_bytes(input.user_id));
  append(*secret_block);
  append(as_bytes(input.timestamp));
  Bytes signature = hmac_sha256(key, message);
  OPENSSL_cleanse(key.data(), key.size());
  return base64_encode(signature);
}

}  // namespace vantorix::auth
