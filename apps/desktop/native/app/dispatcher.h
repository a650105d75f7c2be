#pragma once
// The program's command handler: matches a command name against the program's commands and runs
// the synchronous ones at once on the main thread and the others as detached tasks on the runtime.

#include "shell/application.h"

#include <exception>

namespace vantorix {

// Answers whether the name is one of the program's commands (the invocation is then completed by
// the command); on false the shell rejects it with "Command {name} not found".
bool dispatch_command(shell::Application& app, shell::Invocation&& invocation);

// Whether a name is one of the program's commands; the match is by length, then byte for byte.
bool is_command(std::string_view name);

// The completion handler of the program's detached tasks: a task that throws is an internal fault
// and ends the process, as any failed expectation does.
void end_on_fault(std::exception_ptr fault);

}  // namespace vantorix
