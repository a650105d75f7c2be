/*
 * Runs a table of renderer names through acceleration_policy_for and compares the policies, where
 * no value means that the web view keeps its own.
 */
#include "shell/acceleration_policy.h"

#include <gtest/gtest.h>

namespace vantorix::shell {
namespace {

TEST(AccelerationPolicy, NeverCompositesOnASoftwareRendererOrWithoutGl) {
  struct Case {
    std::optional<std::string> renderer;
    std::optional<WebKitHardwareAccelerationPolicy> policy;
  };
  constexpr auto never = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  // A match may stand anywhere in the name and in either case, as in "Mesa swrast". LLVM alone is
  // not enough: the radeonsi and SVGA3D names contain it, but not llvmpipe.
  const Case cases[] = {
      {std::nullopt, never},
      {"", never},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", never},
      {"softpipe", never},
      {"Software Rasterizer", never},
      {"Mesa swrast", never},
      {"LLVMPIPE (LLVM 19.1.7, 128 bits)", never},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", std::nullopt},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", std::nullopt},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", std::nullopt},
      {"virgl (ANGLE (Apple, Apple M1, OpenGL 4.1))", std::nullopt},
      {"SVGA3D; build: RELEASE;  LLVM;", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acceleration_policy_for(c.renderer), c.policy) << c.renderer.value_or("no GL");
  }
}

}  // namespace
}  // namespace vantorix::shell
