/*
 * Reads whole files under a size cap, and replaces files by writing a temporary one beside them
 * and renaming it. Readers go through one opening check, which tells a missing path from one that
 * is there but refused. Noted refusals sit in a shared set; committing a write to such a path
 * first saves the old content under a ".bad" name, usually by a nested atomic write. The mutex
 * over the set is not held meanwhile, since the nested commit locks it again. A write runs open,
 * write, commit, and a failed one drops its temporary file.
 */
#include "platform/file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/path.h"

namespace {
std::atomic<long> g_fail_after{-1};

// Readers run from static constructors too (the activity log): these are made on first use.
std::mutex g_mu;
// Files readers refused, kept before replacing.
std::set<std::string> &refused() {
    static std::set<std::string> s;
    return s;
}
// Folders links may be written through into.
std::vector<std::string> &link_roots() {
    static std::vector<std::string> v;
    return v;
}

// Reads errno, so call it before close or anything else that may change it.
std::string sys_error(const char *what, const std::string &path) {
    return std::string(what) + " " + path + ": " + strerror(errno);
}

std::string too_large(const std::string &path, size_t max_bytes) {
    return "cannot read " + path + ": larger than " + std::to_string(max_bytes) + " bytes";
}

// Takes the note out as it answers, so only one commit acts on it; a commit that then fails to
// keep the file must put it back.
bool take_refused(const std::string &path) {
    std::lock_guard<std::mutex> g(g_mu);
    return refused().erase(path) > 0;
}

// Both paths must already be resolved, since this only compares text. With d "/data/kv",
// "/data/kv/x" is inside but "/data/kv2/x" is not, as the character after the prefix is '2'; the
// folder itself does not count.
bool is_inside(const std::string &target, const std::string &d) {
    return !d.empty() && target.size() > d.size() && target.compare(0, d.size(), d) == 0 &&
           (d.back() == '/' || target[d.size()] == '/');
}

bool link_target_allowed(const std::string &target) {
    // The target comes from realpath, so the data folder is resolved too; otherwise a data folder
    // reached through a link would not match. If resolving fails, data stays empty and is_inside
    // refuses it.
    char *rp = realpath(path_data_folder().c_str(), nullptr);
    std::string data = rp ? rp : "";
    free(rp);
    if (is_inside(target, data)) return true;
    std::lock_guard<std::mutex> g(g_mu);
    for (const std::string &d : link_roots())
        if (is_inside(target, d)) return true;
    return false;
}
}  // namespace

void file_fail_after_bytes_for_test(long n) { g_fail_after.store(n); }

int file_open_read(const std::string &host_path, std::string *err, size_t max_bytes,
                   FileStatus *status) {
    FileStatus ignored;
    FileStatus &st_out = status ? *status : ignored;
    // O_NONBLOCK so that opening a FIFO never waits for a writer; it is refused below.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // lstat below may change errno, which the message still needs, so it is saved here and put
        // back.
        int e = errno;
        struct stat ls;
        // A dangling link is something the user has, not a missing file.
        bool nothing = (e == ENOENT || e == ENOTDIR) && lstat(host_path.c_str(), &ls) != 0;
        st_out = nothing ? FileStatus::missing : FileStatus::refused;
        errno = e;
        if (err) *err = sys_error("cannot open", host_path);
        return -1;
    }
    // Set before the checks, so each early return below reports refused; ok is set only at the
    // end.
    st_out = FileStatus::refused;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        if (err) *err = sys_error("cannot read", host_path);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (err)
            *err = "cannot read " + host_path +
                   (S_ISDIR(st.st_mode) ? ": it is a folder" : ": not a regular file");
        return -1;
    }
    if (uint64_t(st.st_size) > max_bytes) {
        ::close(fd);
        if (err) *err = too_large(host_path, max_bytes);
        return -1;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    st_out = FileStatus::ok;
    return fd;
}

FileStatus file_read(const std::string &host_path, std::vector<uint8_t> &out, std::string *err,
                     size_t max_bytes) {
    out.clear();
    FileStatus status;
    int fd = file_open_read(host_path, err, max_bytes, &status);
    if (fd < 0) return status;
    struct stat st;
    if (fstat(fd, &st) == 0) out.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            if (err) *err = sys_error("cannot read", host_path);
            ::close(fd);
            out.clear();
            return FileStatus::refused;
        }
        if (n == 0) break;
        // A file that grows while it is read still stops at the cap.
        if (out.size() + size_t(n) > max_bytes) {
            ::close(fd);
            out.clear();
            if (err) *err = too_large(host_path, max_bytes);
            return FileStatus::refused;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return FileStatus::ok;
}

bool file_read_all(const std::string &host_path, std::vector<uint8_t> &out, std::string *err,
                   size_t max_bytes) {
    return file_read(host_path, out, err, max_bytes) == FileStatus::ok;
}

FileStatus file_probe(const std::string &host_path, size_t max_bytes) {
    FileStatus status;
    int fd = file_open_read(host_path, nullptr, max_bytes, &status);
    if (fd >= 0) ::close(fd);
    return status;
}

void file_note_refused(const std::string &host_path) {
    std::lock_guard<std::mutex> g(g_mu);
    refused().insert(host_path);
}

void file_forget_refused_for_test() {
    std::lock_guard<std::mutex> g(g_mu);
    refused().clear();
}

bool file_keep_bad_copy(const std::string &host_path) {
    struct stat ls;
    if (lstat(host_path.c_str(), &ls) != 0) return true;
    std::string bad = host_path + ".bad";
    std::vector<uint8_t> data;
    std::string err;
    bool kept;
    // The copy leaves the old file in place until the caller's rename replaces it, so an
    // interruption here does not lose it.
    if (file_read_all(host_path, data, nullptr)) {
        kept = file_write_atomic(bad, data.data(), data.size(), &err);
    } else {
        // Not readable as a file (no permission, a folder, a link, too large): the entry
        // itself moves aside.
        struct stat bs;
        // An older ".bad" file goes first because a folder cannot be renamed over a file. One that
        // is itself a folder is left alone, and the rename then decides.
        if (lstat(bad.c_str(), &bs) == 0 && !S_ISDIR(bs.st_mode)) unlink(bad.c_str());
        kept = rename(host_path.c_str(), bad.c_str()) == 0;
        if (!kept) err = sys_error("cannot rename", host_path);
    }
    if (kept)
        fprintf(stderr, "%s could not be loaded; its old content is kept in %s\n",
                host_path.c_str(), bad.c_str());
    else
        fprintf(stderr, "cannot keep %s before replacing it: %s\n", host_path.c_str(), err.c_str());
    return kept;
}

void file_allow_links_into(const std::string &host_dir) {
    char *rp = realpath(host_dir.c_str(), nullptr);
    std::string dir = rp ? rp : host_dir;
    free(rp);
    std::lock_guard<std::mutex> g(g_mu);
    for (const std::string &d : link_roots())
        if (d == dir) return;
    link_roots().push_back(dir);
}

bool file_is_atomic_temp_name(const std::string &name) {
    static const char kTag[] = ".tmp-";
    const size_t tag = sizeof kTag - 1, n = name.size();
    // The shortest match is one character, the five of the tag and six more, 12 in all:
    // "a.tmp-Ab12Cd" passes, ".tmp-Ab12Cd" with 11 does not.
    if (n < 1 + tag + 6 || name.compare(n - 6 - tag, tag, kTag) != 0) return false;
    for (size_t i = n - 6; i < n; i++)
        if (!isalnum((unsigned char)name[i])) return false;
    return true;
}

// A temporary file still being written looks the same as a leftover, so call this only while no
// atomic write is open in the folder; that write's commit would fail at its rename. A folder that
// cannot be opened counts as 0 removed.
int file_remove_stale_temps(const std::string &host_dir) {
    DIR *d = opendir(host_dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (struct dirent *e = readdir(d)) {
        if (!file_is_atomic_temp_name(e->d_name)) continue;
        std::string p = host_dir + "/" + e->d_name;
        struct stat st;
        if (lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(p.c_str()) == 0) removed++;
    }
    closedir(d);
    return removed;
}

bool file_write_atomic(const std::string &host_path, const void *data, size_t size,
                       std::string *err) {
    AtomicFile f;
    bool ok = f.open(host_path) && f.write(data, size) && f.commit();
    if (!ok && err) *err = f.error();
    return ok;
}

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::open(const std::string &host_path) {
    // An object can be used again: a write not yet committed is dropped first, along with its
    // temporary file.
    abandon();
    asked_ = path_ = host_path;
    failed_ = false;
    err_.clear();
    struct stat ls;
    if (lstat(host_path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
        // A link into our own folders is written through; any other one (pointing
        // elsewhere, or nowhere) is replaced, so a link cannot steer a write outside.
        char *rp = realpath(host_path.c_str(), nullptr);
        if (rp && link_target_allowed(rp))
            path_ = rp;
        else
            fprintf(stderr, "%s is a link %s; it is replaced by a regular file\n",
                    host_path.c_str(),
                    rp ? "to a file outside the program's folders" : "to nothing");
        free(rp);
    }
    // Built from the resolved path, so the temporary file is in the target's own folder and the
    // final rename stays within one file system.
    tmp_ = path_ + ".tmp-XXXXXX";
    fd_ = mkostemp(tmp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        err_ = sys_error("cannot create", host_path);
        failed_ = true;
        tmp_.clear();
        return false;
    }
    // Keep the old file's permissions where there is one, else the usual 0644 under umask.
    struct stat st;
    mode_t mode = 0666;
    if (stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;
    else {
        mode_t um = umask(0);
        umask(um);
        mode &= ~um;
    }
    fchmod(fd_, mode);
    return true;
}

bool AtomicFile::write(const void *data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    while (size > 0) {
        size_t chunk = size;
        // With a limit of 10 and 25 bytes to write, the first pass asks for 10 and leaves the
        // limit at 0; once they are written, the next pass gets chunk 0, fails as a full disk
        // would and turns the hook off.
        long limit = g_fail_after.load();
        if (limit >= 0) {
            if ((size_t)limit < chunk) chunk = size_t(limit);
            if (chunk == 0) {
                errno = ENOSPC;
                err_ = sys_error("cannot write", path_);
                failed_ = true;
                g_fail_after.store(-1);
                return false;
            }
            g_fail_after.store(limit - long(chunk));
        }
        ssize_t n = ::write(fd_, p, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            err_ = sys_error("cannot write", path_);
            failed_ = true;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0) {
        if (err_.empty()) err_ = "nothing to write for " + path_;
        return false;
    }
    if (failed_) {
        abandon();
        return false;
    }
    // Synced before the rename, so that the final name does not come to stand for data not yet on
    // disk.
    if (fsync(fd_) != 0) {
        err_ = sys_error("cannot write", path_);
        abandon();
        return false;
    }
    if (::close(fd_) != 0) {
        // The descriptor is given up even when close fails; closing it again could hit one that
        // another thread has since been given.
        fd_ = -1;
        err_ = sys_error("cannot write", path_);
        unlink(tmp_.c_str());
        tmp_.clear();
        return false;
    }
    fd_ = -1;
    // Looked up under the path given to open, not a link's target, to match the path a reader
    // noted. The note is put back below when keeping fails, so a later write tries again instead
    // of overwriting.
    if (take_refused(asked_) && !file_keep_bad_copy(asked_)) {
        err_ = "cannot keep the old " + asked_ + " before replacing it";
        file_note_refused(asked_);
        unlink(tmp_.c_str());
        tmp_.clear();
        return false;
    }
    if (rename(tmp_.c_str(), path_.c_str()) != 0) {
        err_ = sys_error("cannot replace", path_);
        unlink(tmp_.c_str());
        tmp_.clear();
        return false;
    }
    // With tmp_ empty the destructor has nothing left to remove.
    tmp_.clear();
    return true;
}

void AtomicFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tmp_.empty()) {
        unlink(tmp_.c_str());
        tmp_.clear();
    }
}
