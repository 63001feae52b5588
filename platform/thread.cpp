/*
 * Gives threads small ids and builds locks, events and waitable threads on the standard library. A
 * RecursiveLock records its owner's id beside the mutex, so a thread can ask how deep it holds the
 * lock. A PlatThread runs its function through a trampoline that sets done_ at the end; wait()
 * waits on that event with a limit and then joins, as a plain join has no timeout.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cassert>
#include <chrono>

namespace {
std::atomic<uint32_t> g_next_id{1};
std::atomic<uint32_t> g_main_id{0};
thread_local uint32_t t_id = 0;
}  // namespace

uint32_t plat_thread_id() {
    if (t_id == 0) t_id = g_next_id.fetch_add(1);
    return t_id;
}

void plat_set_main_thread(uint32_t id) { g_main_id.store(id); }
uint32_t plat_main_thread() { return g_main_id.load(); }

void plat_sleep_ms(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t plat_ticks_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec / 1000000);
}

void RecursiveLock::enter() {
    // Lock order: the device lock is never taken first while the screen lock is held.
    assert(this != &device_lock() || held_by_me() || !screen_lock().held_by_me());
    mu_.lock();
    owner_.store(plat_thread_id());
    ++depth_;
}

bool RecursiveLock::try_enter() {
    if (!mu_.try_lock()) return false;
    owner_.store(plat_thread_id());
    ++depth_;
    return true;
}

void RecursiveLock::leave() {
    // The owner is cleared while the mutex is still held; after the unlock this store could wipe
    // out the id of the next owner. The caller must hold the lock.
    if (--depth_ == 0) owner_.store(0);
    mu_.unlock();
}

int RecursiveLock::depth() const {
    // owner_ equals the caller's id only while the caller holds the lock, so depth_ is not read
    // while another thread changes it.
    return owner_.load() == plat_thread_id() ? depth_ : 0;
}

RecursiveLock &device_lock() {
    static RecursiveLock l;
    return l;
}
RecursiveLock &database_lock() {
    static RecursiveLock l;
    return l;
}
RecursiveLock &screen_lock() {
    static RecursiveLock l;
    return l;
}

void Event::set() {
    std::lock_guard<std::mutex> g(mu_);
    set_ = true;
    cv_.notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> g(mu_);
    set_ = false;
}

bool Event::wait(long ms) {
    std::unique_lock<std::mutex> g(mu_);
    bool ok;
    if (ms < 0) {
        cv_.wait(g, [&] { return set_; });
        ok = true;
    } else {
        ok = cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return set_; });
    }
    // Automatic reset takes the signal under the same mutex: set() wakes every waiter, but the
    // first to get here clears set_ and the others go on waiting.
    if (ok && !manual_) set_ = false;
    return ok;
}

bool Event::is_set() const {
    std::lock_guard<std::mutex> g(mu_);
    return set_;
}

PlatThread::~PlatThread() {
    if (th_.joinable()) {
        // A thread still running at destruction is left to end with the process.
        if (done_.is_set())
            th_.join();
        else
            th_.detach();
    }
}

void PlatThread::trampoline(PlatThread *self) {
    self->fn_(self->arg_);
    self->done_.set();
}

bool PlatThread::start(void (*fn)(void *), void *arg) {
    // started_ is never cleared, so one object runs at most one thread; after a failed creation
    // start() may be called again.
    if (started_) return false;
    fn_ = fn;
    arg_ = arg;
    done_.reset();
    try {
        th_ = std::thread(trampoline, this);
    } catch (...) {
        return false;
    }
    started_ = true;
    return true;
}

bool PlatThread::wait(long ms) {
    if (!started_) return true;
    if (!done_.wait(ms)) return false;
    // done_ is a manual-reset event, so a later wait() also succeeds at once; joinable() keeps it
    // from joining twice.
    if (th_.joinable()) th_.join();
    return true;
}

bool PlatThread::set_current_priority(ThreadPriority p) {
    // A lower nice value for this thread only; refused without the right, which is fine.
    // Normal puts back the value the raise started from.
    thread_local int raised_from = 0;
    thread_local bool raised = false;
    pid_t tid = pid_t(syscall(SYS_gettid));
    if (p == ThreadPriority::Normal) {
        if (!raised) return true;
        raised = false;
        return setpriority(PRIO_PROCESS, tid, raised_from) == 0;
    }
    int cur = getpriority(PRIO_PROCESS, tid);
    if (setpriority(PRIO_PROCESS, tid, cur - 1) != 0) return false;
    // Only the first raise is remembered: from 0, two raises reach -1 and then -2, and Normal goes
    // back to 0.
    if (!raised) raised_from = cur;
    raised = true;
    return true;
}
