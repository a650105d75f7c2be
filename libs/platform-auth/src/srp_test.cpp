/*
 * Checks the SRP sign-in arithmetic at two levels. Recorded vectors drive a whole claim from a
 * fixed secret to its signature, while small hand-made inputs pin the edge cases of the hex,
 * big-number and base64 helpers underneath. The fixture tests start from an input that signs
 * successfully and change one part of it, so that a refusal or a changed signature can be traced
 * to that part.
 */
#include "platform_auth/srp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/bn.h>

#include <fstream>
#include <set>

namespace vantorix::auth {
namespace {

nlohmann::json vectors() {
  std::ifstream in(PLATFORM_AUTH_SRP_VECTORS);
  return nlohmann::json::parse(in);
}

// The vectors come from amazon-cognito-identity-js running its own sign-in path.
TEST(SrpVectors, SignatureAndPublicValueMatchTheProvidersClientLibrary) {
  for (const auto& v : vectors()["signatures"]) {
    SCOPED_TRACE(v["name"].get<std::string>());
    // Passing the recorded secret makes the run repeatable; a default-constructed client draws a
    // random one, and neither the public value nor the signature could then match the vector.
    SrpClient client(hex_decode(v["a"].get<std::string>()));
    EXPECT_EQ(client.public_value_hex(), v["srp_a"]);
    std::string timestamp = cognito_timestamp(v["unix_seconds"].get<std::uint64_t>());
    EXPECT_EQ(timestamp, v["timestamp"]);
    auto signature = client.password_claim_signature({
        .user_pool_id = v["user_pool_id"].get<std::string>(),
        .user_id = v["user_id"].get<std::string>(),
        .password = v["password"].get<std::string>(),
        .salt = v["salt"].get<std::string>(),
        .b = v["srp_b"].get<std::string>(),
        .secret_block = v["secret_block"].get<std::string>(),
        .timestamp = timestamp,
    });
    // Must be fatal, because the lines below dereference the result, which is undefined when it
    // holds an error.
    ASSERT_TRUE(signature.has_value()) << signature.error();
    EXPECT_EQ(*signature, v["signature"]);
    // 44 characters is the base64 length of a 32-byte HMAC-SHA256: 30 bytes give 40 characters,
    // the last two give three more and one "=".
    EXPECT_EQ(signature->size(), 44u);
  }
}

TEST(SrpVectors, TimestampMatchesTheProvidersClientLibrary) {
  for (const auto& t : vectors()["timestamps"])
    EXPECT_EQ(cognito_timestamp(t["unix_seconds"].get<std::uint64_t>()), t["text"]);
}

TEST(Srp, PadHexKeepsTheFirstByteBelow0x80) {
  struct Case {
    const char* hex;
    const char* padded;
  };
  // A first byte of 0x80 or more gets a zero byte in front, so the number cannot be read as
  // negative. "abc" only needs its missing digit, as 0x0a is low. "000080" loses its leading zeros
  // as a number and then gets one byte back.
  for (auto [hex, padded] : {Case{"0", "00"}, Case{"7f", "7f"}, Case{"80", "0080"}, Case{"abc", "0abc"},
                             Case{"1234", "1234"}, Case{"000080", "0080"}}) {
    EXPECT_EQ(pad_hex(*big_from_hex(hex)), padded) << hex;
  }
}

TEST(Srp, HexDecodeSkipsBadPairsAndAnOddLastDigit) {
  EXPECT_EQ(hex_decode("0a1"), Bytes{0x0a});
  EXPECT_EQ(hex_decode("zz0a"), Bytes{0x0a});
  EXPECT_EQ(hex_decode("ABcd"), hex_decode("abCD"));
  EXPECT_EQ(hex_pair("0g", 0), std::nullopt);
  EXPECT_EQ(hex_pair("ff", 0), 0xff);
}

// The whole text must be hexadecimal: "12 3" may not yield 0x12, and neither a sign nor a prefix
// is accepted.
TEST(Srp, BigFromHexRefusesEmptyAndNonHexText) {
  EXPECT_EQ(big_from_hex(""), nullptr);
  EXPECT_EQ(big_from_hex("12 3"), nullptr);
  EXPECT_EQ(big_from_hex("-1"), nullptr);
  EXPECT_EQ(big_from_hex("0x1"), nullptr);
  EXPECT_NE(big_from_hex("DeadBeef"), nullptr);
}

TEST(Srp, Base64DecodingIsStrict) {
  EXPECT_EQ(base64_decode(""), Bytes{});
  EXPECT_EQ(base64_decode("AQID"), (Bytes{1, 2, 3}));
  EXPECT_EQ(base64_decode("AQI="), (Bytes{1, 2}));
  EXPECT_EQ(base64_decode("AQ=="), (Bytes{1}));
  // Besides wrong lengths and misplaced padding, this covers unused bits that are not zero: "R" is
  // 010001, so "AR==" would drop a set bit where "AQ==" drops only zeros. The URL alphabet and
  // line breaks are refused too.
  for (const char* bad :
       {"AQ", "AQ=", "AQI", "A===", "====", "AQ==AQ==", "AR==", "AQJ=", "AQ-_", "AQ\nID", "=AQI", "A=QI"})
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

TEST(Srp, Base64RoundTripsEveryPaddingLength) {
  for (std::size_t size = 0; size < 7; ++size) {
    // 0xfb repeated encodes to "+/v7", so both non-alphanumeric characters are exercised; sizes 0
    // to 6 meet each remainder modulo 3.
    Bytes bytes(size, 0xfb);
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
}

// One client serves all calls within a test, so two signatures differ only through their inputs,
// not through the random secret.
class SrpClaim : public testing::Test {
 protected:
  std::expected<std::string, std::string_view> sign(ClaimInput changes) {
    return client.password_claim_signature(changes);
  }
  ClaimInput good() const {
    return {.user_pool_id = "eu-central-2_Pool",
            .user_id = "u",
            .password = "p",
            .salt = "ab",
            .b = "1234",
            .secret_block = "AQID",
            .timestamp = "Thu Jan 1 00:00:00 UTC 1970"};
  }
  SrpClient client;
};

TEST_F(SrpClaim, RefusedPiecesAreNamedInStepOrder) {
  static const std::string n_hex =
      "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
      "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
      "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
      "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
      "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF6955817183995497CEA956AE515D2261898FA0510"
      "15728E5A8AAAC42DAD33170D04507A33A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
      "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864D87602733EC86A64521F2B18177B200C"
      "BBE117577A615D6C770988C0BAD946E208E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF";
  auto two_n = big_from_hex(n_hex);
  // Doubles N in place. The result is larger than N yet still zero modulo N, which a plain
  // comparison with N would not catch.
  BN_lshift1(two_n.get(), two_n.get());
  std::string two_n_hex = hex_encode([&] {
    Bytes out(static_cast<std::size_t>(BN_num_bytes(two_n.get())));
    BN_bn2bin(two_n.get(), out.data());
    return out;
  }());

  struct Case {
    const char* name;
    ClaimInput input;
    std::string_view piece;
  };
  ClaimInput base = good();
  // Each change is applied to a fresh copy of the base input, so cases cannot affect one another.
  auto with = [&](auto change) {
    ClaimInput input = base;
    change(input);
    return input;
  };
  // The second case breaks two parts at once and expects SRP_B, which fixes that B is checked
  // before the salt. "00", N and 2N are all zero modulo N, a value SRP requires the client to
  // reject.
  std::vector<Case> cases = {
      {"pool id without underscore", with([](auto& i) { i.user_pool_id = "eu-central-2Pool"; }), "pool id"},
      {"B empty, salt missing too", with([](auto& i) { i.b = "", i.salt = ""; }), "SRP_B"},
      {"B not hexadecimal", with([](auto& i) { i.b = "12g4"; }), "SRP_B"},
      {"B zero", with([](auto& i) { i.b = "00"; }), "SRP_B"},
      {"B equal to N", with([&](auto& i) { i.b = n_hex; }), "SRP_B"},
      {"B a multiple of N", with([&](auto& i) { i.b = two_n_hex; }), "SRP_B"},
      {"salt missing", with([](auto& i) { i.salt = ""; }), "SALT"},
      {"secret block unpadded", with([](auto& i) { i.secret_block = "AQI"; }), "SECRET_BLOCK"},
      {"secret block badly padded", with([](auto& i) { i.secret_block = "AQ=A"; }), "SECRET_BLOCK"},
  };
  for (const auto& c : cases) {
    auto result = sign(c.input);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.piece) << c.name;
  }
}

// Empty text decodes to zero bytes rather than to a failure, so it is accepted, unlike the
// malformed blocks above.
TEST_F(SrpClaim, AMissingSecretBlockSignsNoBytesForIt) {
  ClaimInput input = good();
  input.secret_block = "";
  EXPECT_TRUE(sign(input).has_value());
}

TEST_F(SrpClaim, ThePoolNameIsEverythingAfterTheFirstUnderscore) {
  // Signing with pool "a_b_c" equals signing with a pool id whose name is "b_c" under another region.
  ClaimInput first = good();
  first.user_pool_id = "eu_b_c";
  ClaimInput second = good();
  second.user_pool_id = "us-east-1_b_c";
  EXPECT_EQ(sign(first), sign(second));
  ClaimInput third = good();
  third.user_pool_id = "eu_b";
  // Two equal errors also compare equal, so this inequality rules out that all three calls were
  // refused alike. It also shows that the pool name enters the signature.
  EXPECT_NE(sign(first), sign(third));
}

TEST(Srp, EveryClientDrawsItsOwnSecret) {
  std::set<std::string> seen;
  // Equal secrets would give equal public values and collapse in the set, leaving fewer than eight
  // entries.
  for (int i = 0; i < 8; ++i) seen.insert(SrpClient().public_value_hex());
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace vantorix::auth
