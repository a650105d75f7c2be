#include "base/version.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace vantorix {
namespace {

// The web application shows the version of package.json; the native side's is the build's.
TEST(Version, PackageJsonHasTheBuildsVersion) {
  std::ifstream file(VANTORIX_PACKAGE_JSON);
  ASSERT_TRUE(file) << VANTORIX_PACKAGE_JSON;
  const auto package = nlohmann::json::parse(file);
  EXPECT_EQ(package.at("version").get<std::string>(), kVersion);
  EXPECT_EQ(std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." + std::to_string(kVersionPatch),
            kVersion);
}

}  // namespace
}  // namespace vantorix
