/*
 * Tests asset serving on two kinds of table. The EmbeddedAssets tests compare the linked-in table
 * with the build folder on disk, so they need that folder to be the one that was embedded. The
 * other lookup tests compress small texts into tables of their own to reach single fallback steps,
 * and the last test calls the content type rules directly.
 */
#include "context/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace vantorix {
namespace {

// Stream buffer iterators take the bytes as they are, whitespace included. A file that cannot be
// opened yields an empty vector.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

const std::filesystem::path kDist = VANTORIX_UI_DIST;

// A file absent from the table would still be answered with the start page, so success alone
// proves little; comparing the bytes exposes it. The final count catches table entries that have
// no file in the folder.
TEST(EmbeddedAssets, HoldEveryFileOfTheBuildWithItsBytes) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kDist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // generic_string gives forward slashes on every platform, matching the form of the table's
    // paths.
    const auto path = "/" + std::filesystem::relative(entry.path(), kDist).generic_string();
    auto served = serve_asset(embedded_assets(), path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->body, read_file(entry.path())) << path;
  }
  EXPECT_EQ(embedded_assets().entries().size(), files);
}

// The first and fourth paths name no file and reach index.html as the last candidate. "/" and ""
// become "index.html" before the lookup.
TEST(EmbeddedAssets, ClientRoutesAndTheOriginServeTheStartPage) {
  const auto start = read_file(kDist / "index.html");
  for (const char* path : {"/crm/contacts", "/", "", "/accounting/ledger/1020", "/index.html"}) {
    auto served = serve_asset(embedded_assets(), path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->content_type, "text/html") << path;
    EXPECT_TRUE(served->is_html());
    EXPECT_EQ(served->body, start) << path;
  }
}

TEST(EmbeddedAssets, TheMarkIsAnSvgImage) {
  const auto index = text_of(read_file(kDist / "index.html"));
  std::smatch mark;
  // The file name has a variable part after "mark-", so it is taken from the start page instead of
  // being written here.
  ASSERT_TRUE(std::regex_search(index, mark, std::regex("/assets/mark-[^\"]+\\.svg")));
  auto served = serve_asset(embedded_assets(), mark.str());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->content_type, "image/svg+xml");
}

std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // Goes in as the capacity of the buffer and comes back as the number of bytes written, to which
  // the buffer is then cut.
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// The compressed vectors stay in scope for the whole test because the entries refer to their bytes
// without owning them.
TEST(AssetLookup, FallsBackThroughHtmlAndFolderIndexes) {
  const auto index = compress("<!doctype html>");
  const auto about = compress("about");
  const auto guide = compress("guide");
  const auto wasm = compress(std::string_view("\0asm\1\0\0\0", 8));
  const auto licence = compress("licence text");
  const auto cmap = compress(std::string_view("\xE0\x01\x02", 3));
  // Must be in ascending byte order for the binary search; "LICENSE_OPENJPEG" comes before
  // "openjpeg.wasm" because capitals sort before small letters.
  const EmbeddedAsset entries[] = {
      {"/about.html", about},
      {"/docs/index.html", guide},
      {"/index.html", index},
      {"/pdfjs/cmaps/Adobe-CNS1-0.bcmap", cmap},
      {"/pdfjs/wasm/LICENSE_OPENJPEG", licence},
      {"/pdfjs/wasm/openjpeg.wasm", wasm},
  };
  const AssetTable table(entries);
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  };
  // "%62" is an escaped "b", so "/a%62out" finds "/about.html". The licence has no extension and
  // no signature and gets application/octet-stream, while the unlisted "bcmap" falls through to
  // text/html.
  const Case cases[] = {
      {"/about", "about", "text/html"},
      {"/docs/", "guide", "text/html"},
      {"/docs", "guide", "text/html"},
      {"/a%62out", "about", "text/html"},
      {"/missing/route", "<!doctype html>", "text/html"},
      {"/pdfjs/wasm/LICENSE_OPENJPEG", "licence text", "application/octet-stream"},
      {"/pdfjs/cmaps/Adobe-CNS1-0.bcmap", "\xE0\x01\x02", "text/html"},
  };
  for (const auto& c : cases) {
    auto served = serve_asset(table, c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(text_of(served->body), c.body) << c.path;
    EXPECT_EQ(served->content_type, c.type) << c.path;
  }
  // Checked apart from the cases above, whose bodies are C strings: this content starts with a NUL
  // byte and would compare as empty.
  auto decoder = serve_asset(table, "/pdfjs/wasm/openjpeg.wasm");
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->content_type, "application/wasm");
}

TEST(AssetLookup, WithoutAStartPageTheRequestFails) {
  const auto about = compress("about");
  const EmbeddedAsset entries[] = {{"/about.html", about}};
  auto served = serve_asset(AssetTable(entries), "/nothing");
  ASSERT_FALSE(served);
  // The message carries the decoded path without its leading slash.
  EXPECT_EQ(served.error(), "asset not found: nothing");
}

TEST(ContentType, ByExtensionThenSignatureThenTheRest) {
  struct Case {
    const char* path;
    // A view with its own length, so that the font signature keeps its NUL bytes.
    std::string_view content;
    const char* type;
  };
  const Case cases[] = {
      {"/a.css", "", "text/css"},
      {"/a.mjs", "", "text/javascript"},
      {"/a.json", "", "application/json"},
      {"/a.jsonld", "", "application/ld+json"},
      {"/a.txt", "\x89PNG\r\n\x1a\n", "text/plain"},
      {"/icon", "\x89PNG\r\n\x1a\n", "image/png"},
      {"/font.pfb", "\x80\x01", "text/html"},
      {"/f.ttf", std::string_view("\0\1\0\0\0", 5), "font/ttf"},
      {"/data.bin", "x", "application/octet-stream"},
      {"/favicon.ico", "x", "image/vnd.microsoft.icon"},
      {"/clip.mp4", "x", "video/mp4"},
      {"/doc.rtf", "x", "application/rtf"},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.content.data());
    EXPECT_EQ(content_type_for(c.path, {bytes, c.content.size()}), c.type) << c.path;
  }
}

}  // namespace
}  // namespace vantorix
