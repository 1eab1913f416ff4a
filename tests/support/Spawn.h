// Spawn: starts a program for a test with its output (and optionally its input) on given descriptors.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Testing {

// Forks and runs args[0] with args; stdout and stderr go to outFd, stdin comes from inFd unless it is
// -1. Other descriptors are inherited unless they are close-on-exec. Returns the child's pid, or -1 when no process could be made. The caller closes its descriptors.
pid_t Spawn(std::vector<std::string> args, int outFd, int inFd = -1);

}  // namespace Testing
