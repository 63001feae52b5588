#pragma once
// Threads, locks and events of the device side.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A small numeric id of the calling thread (never 0).
uint32_t plat_thread_id();

// Main (window) thread id; 0 until set by start-up.
void plat_set_main_thread(uint32_t id);
uint32_t plat_main_thread();
inline bool plat_on_main_thread() { return plat_thread_id() == plat_main_thread(); }

// Sleeps the calling thread.
void plat_sleep_ms(unsigned ms);

// Monotonic milliseconds since an arbitrary start.
uint64_t plat_ticks_ms();

// A recursive lock that knows how deep the calling thread holds it.
class RecursiveLock {
public:
    void enter();
    bool try_enter();
    void leave();
    // Depth of the calling thread's hold (0 when it does not hold the lock).
    int depth() const;
    bool held_by_me() const { return depth() > 0; }

private:
    std::recursive_mutex mu_;
    std::atomic<uint32_t> owner_{0};
    int depth_ = 0;  // written only by the owner
};

class LockHold {
public:
    explicit LockHold(RecursiveLock &l) : l_(l) { l_.enter(); }
    ~LockHold() { l_.leave(); }
    LockHold(const LockHold &) = delete;
    LockHold &operator=(const LockHold &) = delete;

private:
    RecursiveLock &l_;
};

// The three device locks. Order when more than one is taken: device, then screen;
// the database lock is taken alone around single record operations.
RecursiveLock &device_lock();
RecursiveLock &database_lock();
RecursiveLock &screen_lock();

// An event as the device code uses them: manual or automatic reset.
class Event {
public:
    explicit Event(bool manual_reset = true, bool signalled = false)
        : manual_(manual_reset), set_(signalled) {}
    void set();
    void reset();
    // True when signalled within ms (ms < 0: wait for ever).
    bool wait(long ms);
    bool is_set() const;

private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

enum class ThreadPriority { Normal, AboveNormal };

// A joinable thread that can be waited for with a limit.
class PlatThread {
public:
    PlatThread() = default;
    ~PlatThread();
    PlatThread(const PlatThread &) = delete;
    PlatThread &operator=(const PlatThread &) = delete;

    // Starts fn(arg). False when the thread could not be made.
    bool start(void (*fn)(void *), void *arg);
    bool running() const { return started_ && !done_.is_set(); }
    bool started() const { return started_; }
    // True when the thread ended within ms; joins it then.
    bool wait(long ms);
    // Raises the calling thread's priority; true when the system allowed it. A refusal
    // leaves the thread at normal priority.
    static bool set_current_priority(ThreadPriority p);

private:
    static void trampoline(PlatThread *self);
    std::thread th_;
    void (*fn_)(void *) = nullptr;
    void *arg_ = nullptr;
    Event done_{true, false};
    bool started_ = false;
};
