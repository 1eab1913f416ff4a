// Spawn: starts a program for a test with its output (and optionally its input) on given descriptors.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Testing {

// Forks and runs args[0] with args; stdout and stderr go to outFd, stdin comes from inFd unless it is
// -1. Other descriptors are inherited unless they are close-on-exec. Returns the child's pid, or -1 when no
// process could be made. The caller closes its descriptors.
pid_t Spawn(std::vector<std::string> args, int outFd, int inFd = -1);

// Runs the program with stdout and stderr into outputPath until it exits: its exit code, or -1 when
// it could not start, died of a signal or had to be killed after the timeout.
int RunToExit(std::vector<std::string> args, const std::string& outputPath, std::chrono::seconds timeout);

// The whole file, or empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace Testing
