/*
 * Checks which path headers export_relative_path takes and which it refuses, with tables of
 * encoded and plain paths and the exact length limit of a component.
 */
#include "export/export_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorix {
namespace {

TEST(ExportPathTest, AcceptsCleanRelativePaths) {
  struct Case {
    std::string header;
    std::string path;
  };
  // "%2F" and "%2f" both act as separators, since splitting follows decoding. Letters outside
  // ASCII must come encoded, as in "M%C3%BCller".
  const std::vector<Case> cases{
      {"contacts/contacts.csv", "contacts/contacts.csv"},
      {"contacts%2Fcontacts.csv", "contacts/contacts.csv"},
      {"Belege/Rechnung%20R-14%20M%C3%BCller.pdf", "Belege/Rechnung R-14 Müller.pdf"},
      {"a%2fb", "a/b"},
      {"x y.json", "x y.json"},
  };
  for (const auto& [header, path] : cases) {
    auto relative = export_relative_path(header);
    ASSERT_TRUE(relative) << header << ": " << relative.error();
    EXPECT_EQ(relative->string(), path) << header;
  }
}

TEST(ExportPathTest, RefusesPathsThatCouldLeaveTheFolderOrAreNotClean) {
  // Many entries come plain and encoded, to show that encoding opens no way round a rule. The
  // length 3 keeps the zero byte inside the string, and the 121 letters fail because cleaning
  // would cut them to 120.
  const std::vector<std::string> hostile{
      "../x",       "/x",
      "/etc/x",     "a/../../x",
      "a/./b",      "..",
      ".",          "%2E%2E/x",
      "%2Fetc%2Fx", "a//b",
      "a/",         "",
      "a/ b",       "a. ",
      "a.",         "a\\b",
      "C:x",        "a%5Cb",
      "a%3Ab",      std::string("a\0b", 3),
      "a%00b",      "a\nb",
      "a%0Ab",      "a%C2%85b",
      "x%2",        "x%",
      "x%zz",       "x%g0",
      "a\tb",       "caf\xC3\xA9",
      "%FF",        "a*b",
      "a%3Fb",      std::string(121, 'n'),
  };
  for (const auto& header : hostile) EXPECT_FALSE(export_relative_path(header)) << header;
}

TEST(ExportPathTest, AcceptsAComponentOfExactly120Characters) {
  // Exactly at the limit cleaning leaves the name as it is, so it equals its cleaned form and
  // passes.
  EXPECT_TRUE(export_relative_path(std::string(120, 'n')));
}

}  // namespace
}  // namespace vantorix
