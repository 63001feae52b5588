#pragma once
// Whole-file reads and writes. Files the user cannot afford to lose are written to a
// temporary file in the same folder and renamed over the old one, so an interrupted write
// leaves the old file intact. Errors go back to the caller as text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Largest file any reader takes unless it names a cap of its own.
constexpr size_t kFileReadCap = size_t(64) << 20;

// Reads a whole host file. Only regular files are read (a FIFO, a device or a folder is
// refused without blocking), and a file larger than max_bytes is refused unread. False (and
// *err, when given) when it cannot be opened or read. Every reader of the program goes
// through here, so no outside file can make a read hang or exhaust memory.
bool file_read_all(const std::string &host_path, std::vector<uint8_t> &out,
                   std::string *err = nullptr, size_t max_bytes = kFileReadCap);

// Writes data through a temporary file and a rename.
bool file_write_atomic(const std::string &host_path, const void *data, size_t size,
                       std::string *err = nullptr);

// A file written in pieces and made visible only by commit(); destroyed uncommitted, it
// leaves the old file as it was.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool open(const std::string &host_path);
    bool write(const void *data, size_t size);
    bool commit();  // flushes, syncs and renames; false when any step failed
    void abandon();
    const std::string &error() const { return err_; }

private:
    std::string path_, tmp_, err_;
    int fd_ = -1;
    bool failed_ = false;
};

// Test hook: while set, the next atomic write fails after writing this many bytes of the
// temporary file (as a full disk would); -1 turns it off.
void file_fail_after_bytes_for_test(long n);
