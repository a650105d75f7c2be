/*
 * Checks the computed parts of the application context: the policy text and the origin extraction
 * on given addresses, and the finished context, where sizes and counts stand in for the longer
 * contents.
 */
#include "context/app_context.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

TEST(ContentSecurityPolicy, NamesTheOriginsOfTheServiceAndTheDocumentStore) {
  EXPECT_EQ(content_security_policy("https://api.example.com/v1/", "https://docs.example.com/bucket/path"),
            "default-src 'self'; connect-src 'self' ipc: ipc://localhost https://api.example.com "
            "https://docs.example.com; img-src 'self' blob: data:; worker-src 'self' blob:; "
            "script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'");
}

TEST(UrlOrigin, KeepsSchemeHostAndPort) {
  EXPECT_EQ(url_origin("http://127.0.0.1:17102"), "http://127.0.0.1:17102");
  EXPECT_EQ(url_origin("HTTPS://Api.Example.com/v1?x#y"), "https://api.example.com");
  // The user part before "@" is dropped, while the port is kept as part of the origin.
  EXPECT_EQ(url_origin("https://user@host.example:8443/p"), "https://host.example:8443");
  EXPECT_EQ(url_origin("not a url"), "");
  EXPECT_EQ(url_origin(""), "");
}

TEST(AppContext, DescribesTheOneWindowAndItsPermissions) {
  const auto context = build_app_context();
  // Asserted rather than expected, because front() on an empty vector is undefined.
  ASSERT_EQ(context.windows.size(), 1u);
  const auto& main = context.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "Vantorix");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 900);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_EQ(context.allowed_commands.size(), 119u);
  // 32 by 32 pixels with four bytes each make 4096.
  EXPECT_EQ(context.default_icon.rgba.size(), 4096u);
  ASSERT_EQ(context.updater.endpoints.size(), 1u);
  EXPECT_TRUE(context.updater.endpoints.front().ends_with("/latest.json"));
  EXPECT_EQ(context.updater.public_key.size(), 152u);
}

}  // namespace
}  // namespace vantorix
