#pragma once
// Starting other programs. Always from an argument vector, never through a shell: each
// element reaches the program as one argument, whatever characters it holds.

#include <string>
#include <vector>

// Starts argv[0] (looked up on PATH when it has no '/') with the other elements as its
// arguments, in folder (unless empty), in a process group of its own, with our
// environment and only descriptors 0-2. The child is not waited for; its end is collected
// so that it leaves no zombie. False, with errno set, when it cannot start.
bool plat_spawn(const std::vector<std::string> &argv, const std::string &folder);
