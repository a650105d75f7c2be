#include "export/path_component.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorix {
namespace {

TEST(CleanPathComponentTest, MakesNamesSafeForAnyFileSystem) {
  struct Case {
    std::string name;
    std::optional<std::string> cleaned;
  };
  const std::vector<Case> cases{
      {"Muster AG", "Muster AG"},
      {"a/b:c", "a_b_c"},
      {"\\*?\"<>|", "_______"},
      {"tab\there", "tab_here"},
      {"C1 \xC2\x85 control", "C1 _ control"},
      {"del\x7F", "del_"},
      {"  Zürich GmbH  ", "Zürich GmbH"},
      {"\xC2\xA0\xE3\x80\x80wide\xE2\x80\x83", "wide"},  // no-break, ideographic and em spaces
      {"report. . ", "report."},                         // trimmed, points dropped, trimmed once more: no second round
      {"trailing dots...", "trailing dots"},
      {".hidden", ".hidden"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"...", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {".. .", std::nullopt},
  };
  for (const auto& [name, cleaned] : cases) EXPECT_EQ(clean_path_component(name), cleaned) << name;
}

TEST(CleanPathComponentTest, KeepsTheFirst120CharactersThenTrims) {
  EXPECT_EQ(clean_path_component(std::string(200, 'x')), std::string(120, 'x'));
  // Characters, not bytes: 200 two-byte letters keep 120 of them whole.
  std::string umlauts;
  for (int i = 0; i < 200; ++i) umlauts += "\xC3\xA4";
  std::string kept;
  for (int i = 0; i < 120; ++i) kept += "\xC3\xA4";
  EXPECT_EQ(clean_path_component(umlauts), kept);
  // The cut comes first, so a blank that ends up last is trimmed away.
  EXPECT_EQ(clean_path_component(std::string(119, 'y') + " tail"), std::string(119, 'y'));
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(CleanPathComponentTest, FitsWithin255BytesAndKeepsTheExtension) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes
  const std::string cjk = "\xE7\x99\xBC";        // three bytes
  struct Case {
    std::string name;
    std::string cleaned;
  };
  const std::vector<Case> cases{
      {repeated(emoji, 130), repeated(emoji, 63)},
      {repeated(emoji, 70) + ".pdf", repeated(emoji, 62) + ".pdf"},
      {"a1b2c3d4 " + repeated(cjk, 100) + ".pdf", "a1b2c3d4 " + repeated(cjk, 80) + ".pdf"},
      {std::string(130, 'x') + ".pdf", std::string(116, 'x') + ".pdf"},
      {std::string(130, 'x') + ".tail with blanks", std::string(120, 'x')},
      {repeated(cjk, 83) + ".pdf", repeated(cjk, 83) + ".pdf"},      // 253 bytes: nothing to cut
      {repeated(emoji, 62) + ".pdf", repeated(emoji, 62) + ".pdf"},  // as the web application cut it
  };
  for (const auto& [name, cleaned] : cases) {
    const auto result = clean_path_component(name);
    ASSERT_TRUE(result.has_value()) << name;
    EXPECT_EQ(*result, cleaned) << name;
    EXPECT_LE(result->size(), kMaxComponentBytes) << name;
  }
}

}  // namespace
}  // namespace vantorix
