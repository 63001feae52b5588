#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {
std::atomic<long> g_fail_after{-1};

std::string sys_error(const char *what, const std::string &path) {
    return std::string(what) + " " + path + ": " + strerror(errno);
}
}  // namespace

void file_fail_after_bytes_for_test(long n) { g_fail_after.store(n); }

bool file_read_all(const std::string &host_path, std::vector<uint8_t> &out, std::string *err,
                   size_t max_bytes) {
    out.clear();
    // O_NONBLOCK so that opening a FIFO never waits for a writer; it is refused below.
    int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (err) *err = sys_error("cannot open", host_path);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        if (err) *err = sys_error("cannot read", host_path);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (err)
            *err = "cannot read " + host_path +
                   (S_ISDIR(st.st_mode) ? ": it is a folder" : ": not a regular file");
        return false;
    }
    if (uint64_t(st.st_size) > max_bytes) {
        ::close(fd);
        if (err) *err = "cannot read " + host_path + ": larger than " +
                        std::to_string(max_bytes) + " bytes";
        return false;
    }
    out.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            if (err) *err = sys_error("cannot read", host_path);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // A file that grows while it is read still stops at the cap.
        if (out.size() + size_t(n) > max_bytes) {
            ::close(fd);
            out.clear();
            if (err) *err = "cannot read " + host_path + ": larger than " +
                            std::to_string(max_bytes) + " bytes";
            return false;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return true;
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
    abandon();
    path_ = host_path;
    failed_ = false;
    err_.clear();
    tmp_ = host_path + ".tmp-XXXXXX";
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
    if (stat(host_path.c_str(), &st) == 0)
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
    if (fsync(fd_) != 0) {
        err_ = sys_error("cannot write", path_);
        abandon();
        return false;
    }
    if (::close(fd_) != 0) {
        fd_ = -1;
        err_ = sys_error("cannot write", path_);
        unlink(tmp_.c_str());
        tmp_.clear();
        return false;
    }
    fd_ = -1;
    if (rename(tmp_.c_str(), path_.c_str()) != 0) {
        err_ = sys_error("cannot replace", path_);
        unlink(tmp_.c_str());
        tmp_.clear();
        return false;
    }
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
