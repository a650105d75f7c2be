/*
 * Reads minisign public keys and checks signatures made with them. Both arrive as Base64 of a
 * whole minisign text file, whose key and signature lines are Base64 again, so parsing decodes
 * twice. verify_minisign splits the signature file, chooses the algorithm, compares key ids, and
 * then checks two Ed25519 signatures: one over the data or its hash, one over the first signature
 * joined with the trusted comment. The comment is returned only when both hold.
 */
#include "shell/updater/minisign.h"

#include <platform_auth/base64.h>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vantorix::shell {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kKeyIdSize = 8;
constexpr std::size_t kSignatureSize = 64;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The text's lines without their line ends ("\n" or "\r\n"); a last empty line is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\n\nb" gives "a", "" and
  // "b", while "a\n" gives just "a".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> decoded_text(std::string_view base64) {
  auto bytes = auth::base64_decode(base64);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool ed25519_holds(const MinisignKey& key, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> signature) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.public_key.data(), key.public_key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!pkey || !context) return false;
  // No digest is named because Ed25519 does its own hashing; OpenSSL accepts it only through the
  // one-shot EVP_DigestVerify.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // Compared with 1 because a failure may be 0 or another value, and a negative one would count as
  // true.
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::expected<Bytes, std::string> blake2b512(std::span<const std::uint8_t> data) {
  Bytes digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_blake2b512(), nullptr) != 1) {
    return std::unexpected("cannot compute BLAKE2b-512");
  }
  digest.resize(size);
  return digest;
}

struct SignatureFile {
  Bytes algorithm_and_key_id;  // two algorithm bytes, then the key id
  Bytes signature;
  std::string trusted_comment;
  Bytes global_signature;
};

std::expected<SignatureFile, std::string> parse_signature_file(std::string_view base64_signature) {
  auto text = decoded_text(base64_signature);
  if (!text) return std::unexpected("the signature is not Base64");
  const auto lines = lines_of(*text);
  // The first line is checked for its prefix only; neither signature covers its text.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return std::unexpected("the signature is no minisign signature file");
  }
  auto signature = auth::base64_decode(lines[1]);
  // 2 + 8 + 64 = 74 bytes: bytes 0 to 9 become the algorithm and key id, bytes 10 to 73 the
  // signature. The exact size is what makes the fixed offsets below valid.
  if (!signature || signature->size() != 2 + kKeyIdSize + kSignatureSize) {
    return std::unexpected("the signature line is malformed");
  }
  auto global = auth::base64_decode(lines[3]);
  if (!global || global->size() != kSignatureSize)
    return std::unexpected("the trusted comment's signature is malformed");
  SignatureFile file;
  file.algorithm_and_key_id.assign(signature->begin(), signature->begin() + 2 + kKeyIdSize);
  file.signature.assign(signature->begin() + 2 + kKeyIdSize, signature->end());
  // Copied into a string, since the line is a view into text that ends with this function. The
  // prefix is cut off because the global signature covers the comment without it.
  file.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  file.global_signature = std::move(*global);
  return file;
}

}  // namespace

std::expected<MinisignKey, std::string> parse_minisign_key(std::string_view base64_text) {
  auto text = decoded_text(base64_text);
  if (!text) return std::unexpected("the updater's public key is not Base64");
  const auto lines = lines_of(*text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return std::unexpected("the updater's public key is no minisign public key");
  }
  auto bytes = auth::base64_decode(lines[1]);
  // 2 + 8 + 32 = 42 bytes: the algorithm "Ed", the key id and the raw public key.
  if (!bytes || bytes->size() != 2 + kKeyIdSize + 32 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::unexpected("the updater's public key is no Ed25519 minisign key");
  }
  MinisignKey key;
  std::copy_n(bytes->begin() + 2, kKeyIdSize, key.key_id.begin());
  std::copy_n(bytes->begin() + 2 + kKeyIdSize, 32, key.public_key.begin());
  return key;
}

std::expected<std::string, std::string> verify_minisign(const MinisignKey& key, std::span<const std::uint8_t> data,
                                                        std::string_view base64_signature) {
  auto file = parse_signature_file(base64_signature);
  if (!file) return std::unexpected(file.error());
  const auto& head = file->algorithm_and_key_id;
  // The case of the second letter decides: "ED" signs the BLAKE2b-512 hash of the data, "Ed" the
  // data itself.
  const bool prehashed = head[0] == 'E' && head[1] == 'D';
  const bool legacy = head[0] == 'E' && head[1] == 'd';
  if (!prehashed && !legacy) return std::unexpected("the signature's algorithm is not supported");
  // The id is no proof of anything; it only gives a clearer error than a failed signature would.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), head.begin() + 2)) {
    return std::unexpected("the release was signed with another key");
  }
  // Declared outside the branch because message may become a view into it and is used after the
  // branch ends.
  Bytes digest;
  std::span<const std::uint8_t> message = data;
  if (prehashed) {
    auto hashed = blake2b512(data);
    if (!hashed) return std::unexpected(hashed.error());
    digest = std::move(*hashed);
    message = digest;
  }
  if (!ed25519_holds(key, message, file->signature)) return std::unexpected("the release's signature does not match");
  // The signed message is the 64 signature bytes followed directly by the comment, which ties the
  // comment to this very signature.
  Bytes global_message = file->signature;
  global_message.insert(global_message.end(), file->trusted_comment.begin(), file->trusted_comment.end());
  if (!ed25519_holds(key, global_message, file->global_signature)) {
    return std::unexpected("the signature's trusted comment does not match");
  }
  return file->trusted_comment;
}

}  // namespace vantorix::shell
