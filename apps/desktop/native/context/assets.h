#pragma once
// The embedded web application: brotli-compressed files looked up by exact path, and the
// serving rule of the asset scheme (fallbacks for client-side routes, content types).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorix {

struct EmbeddedAsset {
  std::string_view path;  // begins with "/"
  std::span<const std::uint8_t> compressed;
};

class AssetTable {
 public:
  // Entries sorted by path.
  explicit AssetTable(std::span<const EmbeddedAsset> entries) : entries_(entries) {}
  const EmbeddedAsset* find(std::string_view path) const;
  std::span<const EmbeddedAsset> entries() const { return entries_; }

 private:
  std::span<const EmbeddedAsset> entries_;
};

// The table linked into this executable.
const AssetTable& embedded_assets();

struct ServedAsset {
  std::vector<std::uint8_t> body;
  std::string content_type;
  bool is_html() const { return content_type == "text/html"; }
};

// The file for a request path with the fallbacks P, P.html, P/index.html, index.html.
std::expected<ServedAsset, std::string> serve_asset(const AssetTable& table, std::string_view request_path);

// The content type by extension, then by the content's signature, then by the remaining rules.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> content);

std::expected<std::vector<std::uint8_t>, std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace vantorix
