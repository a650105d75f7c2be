/*
 * Feeds literal manifests to parse_release_manifest and compares the outcome. Two tests cover the
 * accepted layouts, with a "platforms" table and with the fields given directly. The refused
 * manifests form a table of parameters, run by one test body that compares the whole error text,
 * so rewording a message in the parser means changing the table too.
 */
#include "shell/updater/release_manifest.h"

#include <gtest/gtest.h>

namespace vantorix::shell {
namespace {

// Fixed, where release_target() would vary with the architecture that the tests are built for.
constexpr std::string_view kTarget = "linux-x86_64";

TEST(ReleaseManifestTest, ReadsTheTargetsEntryOfPlatforms) {
  auto release = parse_release_manifest(R"({
    "version": "0.3.0", "notes": "Faster reports", "pub_date": "2026-12-01T10:00:00Z",
    "platforms": {
      "darwin-aarch64": {"url": "https://updates.example.com/mac", "signature": "bWFj"},
      "linux-x86_64": {"url": "https://updates.example.com/Vantorix.AppImage", "signature": "c2ln"}
    }})",
                                        kTarget);
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->version_text, "0.3.0");
  EXPECT_EQ(release->url, "https://updates.example.com/Vantorix.AppImage");
  EXPECT_EQ(release->signature, "c2ln");
}

TEST(ReleaseManifestTest, ReadsUrlAndSignatureGivenDirectly) {
  auto release = parse_release_manifest(
      R"({"version": "v1.0.0-rc.1", "url": "http://127.0.0.1:17105/release", "signature": "c2ln"})", kTarget);
  ASSERT_TRUE(release) << release.error();
  // The text keeps the manifest's leading "v", while the parsed version below equals the one
  // without it.
  EXPECT_EQ(release->version_text, "v1.0.0-rc.1");
  EXPECT_EQ(release->version, parse_version("1.0.0-rc.1").value());
  EXPECT_EQ(release->url, "http://127.0.0.1:17105/release");
}

// The views refer to string literals, so they stay valid for the whole run. The name also becomes
// part of the test's name, for which GoogleTest accepts letters, digits and underscores but no
// spaces.
struct Refused {
  std::string_view name;
  std::string_view manifest;
  std::string_view reason;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the name in its output
// instead of the raw bytes of the struct.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class RefusedManifestTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedManifestTest, GivesTheReason) {
  auto release = parse_release_manifest(GetParam().manifest, kTarget);
  ASSERT_FALSE(release);
  EXPECT_EQ(release.error(), GetParam().reason);
}

// A manifest with several defects would report the first one checked, so the fields read before
// the intended failure must be valid. EntryWithoutSignature, for example, needs its good url to
// get as far as the signature.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedManifestTest,
    ::testing::Values(
        Refused{"NotJson", "<html>502</html>", "the manifest is no JSON object"},
        Refused{"AnArray", "[]", "the manifest is no JSON object"},
        Refused{"NoVersion", R"({"url": "https://u/x", "signature": "s"})", "the manifest has no text `version`"},
        Refused{"BadVersion", R"({"version": "latest", "url": "https://u/x", "signature": "s"})",
                "invalid version \"latest\": expected major.minor.patch"},
        Refused{"NotesNoText", R"({"version": "1.0.0", "notes": 3, "url": "https://u/x", "signature": "s"})",
                "the manifest's `notes` is no text"},
        Refused{"NoEntryForPlatform",
                R"({"version": "1.0.0", "platforms": {"windows-x86_64": {"url": "https://u/x", "signature": "s"}}})",
                "the manifest has no entry for the platform linux-x86_64"},
        Refused{"PlatformsNoObject", R"({"version": "1.0.0", "platforms": []})",
                "the manifest's `platforms` is no object"},
        Refused{"EntryWithoutSignature",
                R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "https://u/x"}}})",
                "the manifest has no text `signature` for the platform linux-x86_64"},
        Refused{"NoUrl", R"({"version": "1.0.0", "signature": "s"})", "the manifest has no text `url`"},
        Refused{"FileUrl", R"({"version": "1.0.0", "url": "file:///etc/passwd", "signature": "s"})",
                "the release's address is not http or https: file:///etc/passwd"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantorix::shell
