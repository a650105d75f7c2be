#pragma once

namespace vantorix {

// The desktop application: configuration, logging, context, the shell and its event loop.
// Ends the process; never returns.
[[noreturn]] void run();

}  // namespace vantorix
