/*
 * Tests the allow-list and the opener scope against the context that build_app_context returns, so
 * a change to those lists shows here, and the glob matcher on literal patterns.
 */
#include "shell/permissions.h"

#include <gtest/gtest.h>

namespace vantorix::shell {
namespace {

TEST(Permissions, TheMainWindowMayInvokeItsAllowList) {
  const auto context = build_app_context();
  for (const char* name : {"plugin:window|destroy", "plugin:event|listen", "plugin:event|unlisten",
                           "plugin:opener|open_url", "plugin:store|get"}) {
    EXPECT_TRUE(is_allowed_command(context.allowed_commands, name, "main")) << name;
    // The same command under another label must fail, which shows that the window pattern counts
    // and not just the name.
    EXPECT_FALSE(is_allowed_command(context.allowed_commands, name, "other")) << name;
  }
  for (const char* name : {"plugin:window|close", "plugin:dialog|save", "plugin:dialog|open", "plugin:shell|execute",
                           "plugin:window|destroy "}) {
    EXPECT_FALSE(is_allowed_command(context.allowed_commands, name, "main")) << name;
  }
}

TEST(Permissions, TheOpenerOpensOnlyOutsideWebMailAndPhoneAddresses) {
  const auto context = build_app_context();
  for (const char* url : {"https://example.com/a", "http://x", "mailto:a@b.ch", "tel:+41441234567"}) {
    EXPECT_TRUE(in_opener_scope(context.opener_scope, url)) << url;
  }
  for (const char* url :
       {"file:///etc/passwd", "vantorix://localhost/", "javascript:alert(1)", "HTTPS://x", " https://x"}) {
    EXPECT_FALSE(in_opener_scope(context.opener_scope, url)) << url;
  }
}

TEST(GlobMatch, StarsMatchAnyText) {
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_TRUE(glob_match("a*c", "abbbc"));
  EXPECT_TRUE(glob_match("*.json", "x.json"));
  EXPECT_FALSE(glob_match("a*c", "abd"));
  // The whole text must match: after "main" the "2" is left over, with no star to absorb it.
  EXPECT_FALSE(glob_match("main", "main2"));
}

}  // namespace
}  // namespace vantorix::shell
