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

// What a reader found at a path. "missing" is nothing at all there; everything else that
// cannot be read (no permission, a folder, a FIFO or device, a dangling link, a file over
// its cap) is "refused": a file the user has, which must not be taken for a missing one.
enum class FileStatus { ok, missing, refused };

// Opens a host file for reading. Only regular files are opened (a FIFO, a device or a
// folder is refused without blocking), and one larger than max_bytes is refused. The
// descriptor (blocking, close-on-exec), or -1 with *status and *err set. Every reader of
// the program opens through here or file_read_all, so no outside file can make a read
// hang or exhaust memory.
int file_open_read(const std::string &host_path, std::string *err = nullptr,
                   size_t max_bytes = kFileReadCap, FileStatus *status = nullptr);

// Reads a whole host file with the checks of file_open_read.
FileStatus file_read(const std::string &host_path, std::vector<uint8_t> &out,
                     std::string *err = nullptr, size_t max_bytes = kFileReadCap);
// The same, true when read.
bool file_read_all(const std::string &host_path, std::vector<uint8_t> &out,
                   std::string *err = nullptr, size_t max_bytes = kFileReadCap);

// Whether a file could be read now (ok), is not there (missing), or is there but cannot be
// read (refused), without reading it.
FileStatus file_probe(const std::string &host_path, size_t max_bytes = kFileReadCap);

// A reader that refused a file it found (unreadable, damaged, over its cap) notes it here.
// The first atomic write that would replace that file keeps its bytes first under the
// same name with ".bad" appended (replacing an older ".bad") and names it on stderr, so
// nothing the user had is overwritten without a trace.
void file_note_refused(const std::string &host_path);
// Keeps the file as "<path>.bad" now: a copy of a readable file, else the entry itself
// renamed. True when kept (or when there was nothing to keep).
bool file_keep_bad_copy(const std::string &host_path);
void file_forget_refused_for_test();

// Symbolic links are written through (the file they point to is replaced) only when their
// target lies inside one of these folders; any other link is replaced by a regular file,
// with a line on stderr. The data folder is always one; the registry adds its folder.
void file_allow_links_into(const std::string &host_dir);

// Removes the temporary files that an interrupted atomic write leaves in a folder (names
// ending in ".tmp-" and six letters or digits; nothing else). The number removed.
int file_remove_stale_temps(const std::string &host_dir);
// True for a name the atomic writer gives its temporary files.
bool file_is_atomic_temp_name(const std::string &name);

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
    std::string asked_;  // the path as opened
    std::string path_;   // the path written: a link's target, where it is followed
    std::string tmp_, err_;
    int fd_ = -1;
    bool failed_ = false;
};

// Test hook: while set, the next atomic write fails after writing this many bytes of the
// temporary file (as a full disk would); -1 turns it off.
void file_fail_after_bytes_for_test(long n);
