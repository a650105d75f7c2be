/*
 * Checks the splitting of launcher words, the order of the finished command line, and the reading
 * of both from the process environment. The environment is shared by all tests in the process, so
 * each test that sets a variable removes it again. The last test runs a separate probe program,
 * because it has to replace the file of a running executable.
 */
#include "app/launch_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vantorix {
namespace {

TEST(LaunchCommand, WithoutLauncherWordsTheProgramRunsMcp) {
  const auto launch = build_launch_command("/opt/vantorix", "");
  EXPECT_EQ(launch.command, "/opt/vantorix");
  EXPECT_EQ(launch.args, (std::vector<std::string>{"mcp"}));
  EXPECT_EQ(build_launch_command("/opt/vantorix", "   ").args, (std::vector<std::string>{"mcp"}));
}

TEST(LaunchCommand, LauncherWordsComeFirst) {
  const auto launch = build_launch_command("/images/Vantorix.AppImage", "A B C");
  EXPECT_EQ(launch.command, "A");
  EXPECT_EQ(launch.args, (std::vector<std::string>{"B", "C", "/images/Vantorix.AppImage", "mcp"}));
}

TEST(LaunchCommand, SplitsOnEveryUnicodeWhiteSpace) {
  EXPECT_EQ(split_on_white_space("\t flatpak\u00A0run\u3000app.id \n"),
            (std::vector<std::string>{"flatpak", "run", "app.id"}));
  EXPECT_EQ(split_on_white_space("a\u2028b\u0085c"), (std::vector<std::string>{"a", "b", "c"}));
  // U+200B, the zero-width space, is not white space in Unicode's sense and stays part of its
  // word.
  EXPECT_EQ(split_on_white_space("caf\u00E9 \u200Bx"), (std::vector<std::string>{"caf\u00E9", "\u200Bx"}));
  EXPECT_TRUE(split_on_white_space("").empty());
}

TEST(LaunchCommand, FromTheEnvironment) {
  ::unsetenv("APPIMAGE");
  ::unsetenv("VANTORIX_MCP_LAUNCHER");
  auto plain = launch_command_from_environment();
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->command, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(plain->args, (std::vector<std::string>{"mcp"}));

  ::setenv("APPIMAGE", "/home/u/Vantorix.AppImage", 1);
  ::setenv("VANTORIX_MCP_LAUNCHER", "A B C", 1);
  // The variables are removed right after this call and before the assertions: a failed ASSERT
  // leaves the test at once and would leave them set for later ones.
  auto image = launch_command_from_environment();
  ::unsetenv("APPIMAGE");
  ::unsetenv("VANTORIX_MCP_LAUNCHER");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->command, "A");
  EXPECT_EQ(image->args, (std::vector<std::string>{"B", "C", "/home/u/Vantorix.AppImage", "mcp"}));
}

TEST(LaunchCommand, IgnoresALauncherThatIsNotUtf8) {
  ::setenv("VANTORIX_MCP_LAUNCHER", "\xFF run", 1);
  auto launch = launch_command_from_environment();
  ::unsetenv("VANTORIX_MCP_LAUNCHER");
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->args, (std::vector<std::string>{"mcp"}));
}

// A package upgrade or an installed update puts a new file in the program's place while it runs;
// the program still names the path it started from, which now holds the new program.
TEST(LaunchCommand, KeepsTheProgramsPathOnceItsFileIsReplaced) {
  // mkdtemp writes the unique letters over the X's, so it needs an array it may change.
  char pattern[] = "/tmp/program-path-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  const auto program = folder / "vantorix-desktop";
  const auto new_program = folder / "vantorix-desktop.new";
  // Two copies of the probe: the first is run, and it renames the second over its own file.
  std::filesystem::copy_file(PROGRAM_PATH_PROBE, program);
  std::filesystem::copy_file(PROGRAM_PATH_PROBE, new_program);
  const std::string command = "env -u APPIMAGE -u VANTORIX_MCP_LAUNCHER " + program.string() + " " +
                              new_program.string() + " " + program.string();
  std::string output;
  if (FILE* probe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, probe) != nullptr) output += buffer;
    EXPECT_EQ(::pclose(probe), 0) << output;
  }
  // On Linux the link /proc/self/exe of a replaced file reads with " (deleted)" at its end; the
  // expected line has the plain path. If popen fails, the output stays empty and this check fails
  // too.
  EXPECT_EQ(output, program.string() + " mcp\n");
  // The rename used the new file up, which shows that the replacement took place.
  EXPECT_FALSE(std::filesystem::exists(new_program));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantorix
