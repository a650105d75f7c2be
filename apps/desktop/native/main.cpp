// The process entry: exactly "mcp" as the first argument starts the MCP server on standard input
// and output; anything else, or nothing, starts the desktop application.

#include "app/run.h"
#include "bridge/mcp_server.h"

#include <cstring>

namespace vantorix {

int program_main(int argc, char** argv) {
  // Compared as bytes: an argument that is not UTF-8 is simply not "mcp".
  if (argc > 1 && std::strcmp(argv[1], "mcp") == 0) return mcp_main();
  run();
}

}  // namespace vantorix

int main(int argc, char** argv) { return vantorix::program_main(argc, argv); }
