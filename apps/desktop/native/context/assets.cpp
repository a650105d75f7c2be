/*
 * Answers requests for the embedded web application. serve_asset turns a request path into up to
 * four candidate names, looks them up in the sorted table, decompresses the first hit and derives
 * its content type from the name that matched and the decompressed bytes. Failures come back as
 * text in std::expected. Nothing is cached here, so each served request decompresses its file
 * again.
 */
#include "context/assets.h"

#include "base/log.h"
#include "base/percent_decode.h"
#include "base/utf8.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vantorix {
namespace {

std::string percent_decode(std::string_view text) { return to_utf8_lossy(percent_decode_path(text)); }

// Looks at the last path segment, so a dot in a folder name does not count. "/a.b/file" and
// "/.hidden" have no extension, and "/x.tar.gz" has "gz".
std::string_view extension_of(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

struct Signature {
  std::size_t offset;
  // Signatures that begin with a NUL byte are given with an explicit length, since a view made
  // from a plain literal would end at that byte.
  std::string_view bytes;
  std::string_view type;
};

// Signatures of the binary formats that a web application carries.
constexpr std::array kSignatures{
    Signature{0, std::string_view("\0asm", 4), "application/wasm"},
    Signature{0, "\x89PNG\r\n\x1a\n", "image/png"},
    Signature{0, "\xFF\xD8\xFF", "image/jpeg"},
    Signature{0, "GIF87a", "image/gif"},
    Signature{0, "GIF89a", "image/gif"},
    Signature{8, "WEBP", "image/webp"},
    Signature{0, "%PDF-", "application/pdf"},
    Signature{0, "wOFF", "font/woff"},
    Signature{0, "wOF2", "font/woff2"},
    Signature{0, "OTTO", "font/otf"},
    Signature{0, std::string_view("\0\1\0\0\0", 5), "font/ttf"},
    Signature{36, "acsp", "application/vnd.iccprofile"},
    Signature{0, "PK\3\4", "application/zip"},
};

std::string_view sniff(std::span<const std::uint8_t> content) {
  for (const auto& signature : kSignatures) {
    // Guards the comparison below against reading past the end: "WEBP" at offset 8 needs at least
    // 12 bytes.
    if (content.size() < signature.offset + signature.bytes.size()) continue;
    if (std::memcmp(content.data() + signature.offset, signature.bytes.data(), signature.bytes.size()) == 0) {
      return signature.type;
    }
  }
  return {};
}

}  // namespace

// Binary search, so entries that are not in ascending path order can be missed. lower_bound yields
// the first path not less than the key, hence the equality test. The result points into the
// table's own entries.
const EmbeddedAsset* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const EmbeddedAsset& entry, std::string_view key) { return entry.path < key; });
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> content) {
  const auto extension = extension_of(path);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kByExtension{{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  // Known extensions win over the content, so a ".txt" file holding PNG bytes stays text/plain.
  // The comparison is case-sensitive.
  for (const auto& [ext, type] : kByExtension) {
    if (extension == ext) return std::string(type);
  }
  if (auto sniffed = sniff(content); !sniffed.empty()) return std::string(sniffed);
  // Reached when neither the table nor a signature decided. An unlisted extension such as "bcmap"
  // ends at text/html.
  if (extension.empty() || extension == "bin") return "application/octet-stream";
  if (extension == "ico") return "image/vnd.microsoft.icon";
  if (extension == "mp4") return "video/mp4";
  if (extension == "rtf") return "application/rtf";
  return "text/html";
}

std::expected<std::vector<std::uint8_t>, std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::unexpected("cannot create a brotli decoder");
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Taken over before the result is examined, because the call that reports success can also
    // deliver the last bytes.
    out.insert(out.end(), chunk.data(), next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole input was offered at once, so a request for more means that the data ended early.
    // Empty input ends here too.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return std::unexpected("truncated brotli data");
    return std::unexpected(std::string("brotli: ") +
                           BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
  }
}

std::expected<ServedAsset, std::string> serve_asset(const AssetTable& table, std::string_view request_path) {
  std::string_view trimmed = request_path;
  // One trailing slash goes before decoding, so "/docs/" and "/docs" give the same candidates, and
  // "/" becomes empty and then "index.html".
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string path = percent_decode(trimmed);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // For "/docs" these are docs, docs.html, docs/index.html and index.html. The last one lets
  // client-side routes load the start page, so a mistyped file name also yields that page instead
  // of an error.
  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html", "index.html"};
  const EmbeddedAsset* found = nullptr;
  std::string served;
  for (std::size_t i = 0; i < candidates.size() && found == nullptr; ++i) {
    served = "/" + candidates[i];
    found = table.find(served);
    // The index check protects candidates[i + 1], and the level check saves building the message
    // when debug logging is off.
    if (found == nullptr && i + 1 < candidates.size() && log::enabled(log::Level::Debug)) {
      log::debug(log::kShell, "asset " + served + " not found, trying /" + candidates[i + 1]);
    }
  }
  if (found == nullptr) return std::unexpected("asset not found: " + path);
  auto body = brotli_decompress(found->compressed);
  if (!body) return std::unexpected("asset " + served + ": " + body.error());
  ServedAsset asset{std::move(*body), {}};
  // Typed by the name that matched, not the requested one: "/about" served from "/about.html" is
  // text/html. The body must already be in place, as its bytes may decide the type.
  asset.content_type = content_type_for(served, asset.body);
  return asset;
}

}  // namespace vantorix
