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

// Runs argv like plat_spawn, with no input, and waits at most timeout_ms for it to end;
// its standard output, up to max_bytes, goes into out (its errors are dropped). False when
// it could not start, ran too long (it is then killed) or did not exit with 0.
bool plat_run_for_output(const std::vector<std::string> &argv, std::string &out, size_t max_bytes,
                         int timeout_ms);

// The fake for tests: while installed, plat_spawn records each call here instead of
// starting anything and answers `result` (errno ENOENT when false).
struct FakeSpawner {
    struct Call {
        std::vector<std::string> argv;
        std::string folder;
    };
    std::vector<Call> calls;
    bool result = true;
};
void plat_set_fake_spawner(FakeSpawner *fake);  // nullptr: start programs for real
