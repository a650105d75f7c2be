// Signatures made at test time by Debian's minisign, so the verification is checked against a
// tool that is not ours.
#include "shell/updater/minisign.h"

#include "shell/updater/minisign_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantorix::shell {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::base64_of;
using testing::MinisignKeyPair;
using testing::read_file;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Replaces the first occurrence of from in text.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // A missing pattern fails the running test but still returns the text unchanged. Without the
  // check, a case that means to damage its input could pass good data on unnoticed.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Key generation and signing start external processes, so the suite does them once and the tests
// share the results through static pointers, which they read but do not alter. A test that needs
// damaged input makes its own copy.
class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = new fs::path(fs::temp_directory_path() / ("vantorix-minisign-" + std::to_string(::getpid())));
    const MinisignKeyPair release_key(*folder_, "release");
    const MinisignKeyPair other_key(*folder_, "other");
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before minisign reads the file below.
    std::ofstream(*folder_ / "release.bin", std::ios::binary) << "the new program \x01\x02\x03";
    const auto file = *folder_ / "release.bin";
    prehashed_ = new std::string(release_key.sign(file, *folder_ / "prehashed.minisig"));
    legacy_ = new std::string(release_key.sign(file, *folder_ / "legacy.minisig", "Vantorix 0.3.0", true));
    by_other_ = new std::string(other_key.sign(file, *folder_ / "other.minisig"));
    public_key_file_ = new std::string(release_key.public_key_file());
    key_ = new MinisignKey(parse_minisign_key(release_key.public_key()).value());
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
    delete prehashed_;
    delete legacy_;
    delete by_other_;
    delete public_key_file_;
    delete key_;
  }

  // Reads the file anew on each call, so a test may alter the bytes it gets without affecting the
  // others.
  static Bytes release() {
    const std::string text = read_file(*folder_ / "release.bin");
    return Bytes(text.begin(), text.end());
  }

  static fs::path* folder_;
  static std::string* prehashed_;
  static std::string* legacy_;
  static std::string* by_other_;
  static std::string* public_key_file_;
  static MinisignKey* key_;
};

fs::path* MinisignTest::folder_ = nullptr;
std::string* MinisignTest::prehashed_ = nullptr;
std::string* MinisignTest::legacy_ = nullptr;
std::string* MinisignTest::by_other_ = nullptr;
std::string* MinisignTest::public_key_file_ = nullptr;
MinisignKey* MinisignTest::key_ = nullptr;

TEST_F(MinisignTest, AcceptsAPrehashedSignatureAndAnswersTheTrustedComment) {
  // Two Base64 characters hold the first byte and the upper half of the second. "E" is 0x45 and
  // "D" is 0x44, so the bits 010001 010100 are 17 and 20, "R" and "U". Were the tool to make
  // another kind by default, the test would stop here instead of covering the wrong path.
  ASSERT_EQ(lines_of(*prehashed_).at(1).substr(0, 2), "RU");  // "ED", the prehashed algorithm
  auto verified = verify_minisign(*key_, release(), base64_of(*prehashed_));
  ASSERT_TRUE(verified) << verified.error();
  EXPECT_EQ(*verified, "Vantorix 0.3.0");
}

TEST_F(MinisignTest, AcceptsALegacySignature) {
  // "d" is 0x64, and its upper half 0110 makes the second character 010110, which is 22 or "W".
  ASSERT_EQ(lines_of(*legacy_).at(1).substr(0, 2), "RW");  // "Ed", the legacy algorithm
  auto verified = verify_minisign(*key_, release(), base64_of(*legacy_));
  ASSERT_TRUE(verified) << verified.error();
}

TEST_F(MinisignTest, RefusesASignatureOfAnotherKey) {
  auto verified = verify_minisign(*key_, release(), base64_of(*by_other_));
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error(), "the release was signed with another key");
}

TEST_F(MinisignTest, RefusesAnAlteredFile) {
  for (const std::string* signature : {prehashed_, legacy_}) {
    Bytes altered = release();
    // Flipping the lowest bit turns the last byte from 0x03 into 0x02. The length stays the same,
    // so the content alone gives the change away, for the prehashed and the legacy form alike.
    altered.back() ^= 0x01;
    auto verified = verify_minisign(*key_, altered, base64_of(*signature));
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), "the release's signature does not match");
  }
}

TEST_F(MinisignTest, RefusesATamperedTrustedComment) {
  // The signature over the data still matches the release, so the refusal has to come from the
  // global signature that covers the comment.
  const std::string tampered =
      replaced(*prehashed_, "trusted comment: Vantorix 0.3.0", "trusted comment: Vantorix 9.9.9");
  auto verified = verify_minisign(*key_, release(), base64_of(tampered));
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error(), "the signature's trusted comment does not match");
}

TEST_F(MinisignTest, RefusesMalformedSignatureFiles) {
  const std::string& good = *prehashed_;
  const auto lines = lines_of(good);
  ASSERT_EQ(lines.size(), 4u);
  const std::string& signature_line = lines[1];
  const std::string first_three = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
  auto signature_bytes = auth::base64_decode(signature_line).value();
  // Turns the algorithm "ED" into "EX" and leaves the length and the other bytes intact, so the
  // case gets as far as the algorithm check.
  signature_bytes[1] = 'X';
  struct Case {
    std::string name;
    std::string base64;
    std::string reason;
  };
  // 40 characters are whole Base64 groups that decode to 30 bytes, and "AAAA" decodes to 3, so
  // these two cases fail on length and not on their Base64. Comparing the exact reason tells the
  // stages of the parse apart.
  const std::vector<Case> cases = {
      {"not Base64", "not base64!", "the signature is not Base64"},
      {"the raw file, not its Base64", good, "the signature is not Base64"},
      {"empty", "", "the signature is no minisign signature file"},
      {"three lines", base64_of(first_three), "the signature is no minisign signature file"},
      {"no trusted comment prefix", base64_of(replaced(good, "trusted comment: ", "comment: ")),
       "the signature is no minisign signature file"},
      {"short signature line", base64_of(replaced(good, signature_line, signature_line.substr(0, 40))),
       "the signature line is malformed"},
      {"short global signature", base64_of(first_three + "AAAA\n"), "the trusted comment's signature is malformed"},
      {"unknown algorithm", base64_of(replaced(good, signature_line, auth::base64_encode(signature_bytes))),
       "the signature's algorithm is not supported"},
  };
  for (const auto& [name, base64, reason] : cases) {
    auto verified = verify_minisign(*key_, release(), base64);
    ASSERT_FALSE(verified) << name;
    EXPECT_EQ(verified.error(), reason) << name;
  }
}

TEST_F(MinisignTest, RefusesMalformedPublicKeys) {
  const std::string& good = *public_key_file_;
  const std::string key_line = lines_of(good).at(1);
  // The three texts lack the comment line, carry a key line cut to 20 characters (15 bytes), and
  // name another algorithm: "X" is 010111, so the second byte changes from 0x64 to 0x74.
  for (const auto& text :
       {key_line + "\n", replaced(good, key_line, key_line.substr(0, 20)), replaced(good, "RW", "RX")}) {
    EXPECT_FALSE(parse_minisign_key(base64_of(text))) << text;
  }
  EXPECT_FALSE(parse_minisign_key("not base64!"));
}

// Needs no fixture: this key is fixed, so its id can be compared with a literal, while the pairs
// of MinisignTest are generated anew on each run.
TEST(MinisignKeyTest, ReadsTheConfiguredTestKey) {
  // config/local.json's key: the Base64 of the update stand-in's minisign public key file.
  auto key = parse_minisign_key(
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTI5RDc0MEE3MDcxQzc4NgpSV1NHeDNGd0NuU2Q0dWtudDdnRC9sM3VYMD"
      "h2S1pPNlJWMit5Zld4VWNjQWlsTXBueTFDaGIzbgo=");
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(auth::hex_encode(key->key_id), "86c771700a749de2");
}

}  // namespace
}  // namespace vantorix::shell
