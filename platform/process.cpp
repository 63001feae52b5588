/*
 * Starts child programs with posix_spawn, either left to run on their own or run to the end with
 * their output captured. Both ways share start_child, which sets up the descriptors, signals and
 * process group. The detached way hands the child to a collecting thread, while the capturing way
 * reads a pipe against a deadline and then collects the child itself. An installed fake takes over
 * the detached way only.
 */
#include "platform/process.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::atomic<FakeSpawner *> g_fake{nullptr};

// Starts argv; with out_fd >= 0 the child's output goes there, its input and errors to
// /dev/null. 0 or an errno value.
int start_child(const std::vector<std::string> &argv, const std::string &folder, int out_fd,
                pid_t *pid) {
    // These pointers borrow the strings in argv, which outlive the spawn call; the null entry ends
    // the list as exec requires.
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    // The child changes folder, not this process: other threads share the working folder.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (out_fd >= 0) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The copy made by dup2 has no close-on-exec flag, so it stays open in the child although
        // the pipe was made with O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Only the standard descriptors pass, whatever was opened without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_init(&attr);
    // Group 0 makes the child the leader of a new group whose id is its own pid; the kill(-pid) on
    // timeout relies on this.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, dflt;
    sigemptyset(&none);
    sigemptyset(&dflt);
    sigaddset(&dflt, SIGPIPE);
    // A blocked or ignored signal would otherwise stay so across exec, so the child gets an empty
    // mask and the default SIGPIPE action.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &dflt);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    bool path_search = argv[0].find('/') == std::string::npos;
    int err = path_search ? posix_spawnp(pid, args[0], &actions, &attr, args.data(), environ)
                          : posix_spawn(pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return err;
}

}  // namespace

void plat_set_fake_spawner(FakeSpawner *fake) {
    g_fake.store(fake);
}

bool plat_spawn(const std::vector<std::string> &argv, const std::string &folder) {
    // The fake answers before argv is checked, so an empty argv is recorded too.
    if (FakeSpawner *f = g_fake.load()) {
        f->calls.push_back({argv, folder});
        if (!f->result) errno = ENOENT;
        return f->result;
    }
    if (argv.empty() || argv[0].empty()) {
        errno = ENOENT;
        return false;
    }
    pid_t pid = 0;
    int err = start_child(argv, folder, -1, &pid);
    if (err != 0) {
        errno = err;
        return false;
    }
    // Nobody waits for the program; a thread collects its end.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool plat_run_for_output(const std::vector<std::string> &argv, std::string &out, size_t max_bytes,
                         int timeout_ms) {
    out.clear();
    if (argv.empty() || argv[0].empty()) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = 0;
    int err = start_child(argv, std::string(), fds[1], &pid);
    // While this process held the write end open, the read below would never see the end of the
    // output.
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return false;
    }
    using Clock = std::chrono::steady_clock;
    // One fixed deadline covers the whole loop, so neither interrupted calls nor a steady trickle
    // of output extends it.
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    bool timed_out = false;
    for (;;) {
        int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0) {
            timed_out = true;
            break;
        }
        struct pollfd p = {fds[0], POLLIN, 0};
        int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            timed_out = r == 0;
            break;
        }
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the program closed its output
        // Once out is full, room is 0 and further output is read and dropped, so the child does
        // not block on a full pipe. With max_bytes 5000, reads of 4096 and 4096 add 4096 and 904.
        size_t room = max_bytes - out.size();
        out.append(buf, size_t(n) < room ? size_t(n) : room);
    }
    close(fds[0]);
    // Its whole process group goes, so a script's children do not linger either.
    if (timed_out) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as a failure; out still holds what was read.
    return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
