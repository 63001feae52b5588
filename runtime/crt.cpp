/*
 * Supplies small runtime helpers for text, files, raw memory and arrays. The file calls turn a
 * device path into a host path; opening yields a heap-allocated handle that must be closed once,
 * and reading, writing and seeking answer -1 for a null handle. The line reader is built on those
 * calls: it reads ahead, then seeks back to just after the line. The memory helpers copy bytes, so
 * the storage address needs no alignment.
 */
#include "runtime/crt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/assert.h"
#include "runtime/io.h"

struct CrtFile {
    int fd;
};

// Text after a leading number is ignored, so "3.5abc" gives 3.5; null or text without a number
// gives 0.0.
double crt_atof(const char *text) {
    double v = 0.0;
    if (!text || sscanf(text, "%lf", &v) != 1) return 0.0;
    return v;
}

// Display-text conversions use the plain character classes: ASCII letters only.
void crt_strupr(char *s) {
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z') *s = char(*s - 32);
}

char *crt_strlwr(char *s) {
    for (char *p = s; *p; p++)
        if (*p >= 'A' && *p <= 'Z') *p = char(*p + 32);
    return s;
}

// The result is the difference of the first unequal folded bytes, not just -1, 0 or 1. Testing x
// alone for the end is enough, because the folded bytes are already known to be equal there.
int crt_stricmp(const char *a, const char *b) {
    const uint8_t *x = reinterpret_cast<const uint8_t *>(a);
    const uint8_t *y = reinterpret_cast<const uint8_t *>(b);
    for (;; x++, y++) {
        int d = int(text_fold_byte(*x)) - int(text_fold_byte(*y));
        if (d || !*x) return d;
    }
}

int crt_strnicmp(const char *a, const char *b, size_t n) {
    const uint8_t *x = reinterpret_cast<const uint8_t *>(a);
    const uint8_t *y = reinterpret_cast<const uint8_t *>(b);
    for (; n > 0; n--, x++, y++) {
        int d = int(text_fold_byte(*x)) - int(text_fold_byte(*y));
        if (d || !*x) return d;
    }
    return 0;
}

char *crt_strrchr(const char *s, int c) {
    const char *last = nullptr;
    for (; *s; s++)
        if (*s == char(c)) last = s;
    // The loop leaves s at the terminator, so a search for 0 finds it, as the standard strrchr
    // does.
    if (c == 0) return const_cast<char *>(s);
    return const_cast<char *>(last);
}

// max_bytes applies to "r" alone. Mode "a" creates the file if needed and appends; a mode string
// outside these four, such as "rb", gives the invalid handle.
HFILE_T crt_open(const char *dev_path, const char *mode, size_t max_bytes) {
    std::string host = path_host(dev_path);
    if (strcmp(mode, "r") == 0) {
        int fd = file_open_read(host, nullptr, max_bytes);
        return fd < 0 ? CRT_INVALID_HANDLE : new CrtFile{fd};
    }
    int flags;
    if (strcmp(mode, "w") == 0)
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (strcmp(mode, "r+") == 0)
        flags = O_RDWR;
    else if (strcmp(mode, "a") == 0)
        flags = O_WRONLY | O_CREAT | O_APPEND;
    else
        return CRT_INVALID_HANDLE;
    // Non-blocking for the open only: a FIFO in the file's place must not hang us.
    int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return CRT_INVALID_HANDLE;
    struct stat st;
    // The test is made on the open descriptor, so it judges the very file that will be used, even
    // if the path changes meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return CRT_INVALID_HANDLE;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return new CrtFile{fd};
}

void crt_close(HFILE_T h) {
    if (!h) return;
    ::close(h->fd);
    delete h;
}

long crt_read(HFILE_T h, void *buf, size_t n) {
    if (!h) return -1;
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(h->fd, static_cast<char *>(buf) + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Bytes read before an error are still delivered; -1 means that nothing was read.
            return got ? long(got) : -1;
        }
        if (r == 0) break;
        got += size_t(r);
    }
    return long(got);
}

long crt_write(HFILE_T h, const void *buf, size_t n) {
    if (!h) return -1;
    size_t put = 0;
    while (put < n) {
        ssize_t r = ::write(h->fd, static_cast<const char *>(buf) + put, n - put);
        if (r < 0) {
            if (errno == EINTR) continue;
            // A failure gives -1 even after part of the block was written, so the file may hold
            // that part.
            return -1;
        }
        put += size_t(r);
    }
    return long(put);
}

long crt_seek(HFILE_T h, long off, int whence) {
    if (!h) return -1;
    return long(lseek(h->fd, off, whence));
}

long crt_tell(HFILE_T h) { return crt_seek(h, 0, SEEK_CUR); }

// Reads one line: the text before the first CR (a following LF is consumed with it), else
// before the first LF, else all that was read. As with fgets, max is the size of buf, so
// at most max - 1 bytes are read and buf is always terminated.
char *crt_fgets_handle(char *buf, int max, HFILE_T hFile) {
    // Unlike fgets, the line end is left out of buf, and an empty line gives "" rather than
    // nullptr. With "ab", CR, LF, "cd" ahead, line is 2 and next is 4: buf gets "ab" and the file
    // position moves on by 4. The file must be seekable.
    if (!hFile || max < 2) return nullptr;
    long start = crt_tell(hFile);
    if (start < 0) return nullptr;
    char scratch[8192];
    char *s = size_t(max - 1) <= sizeof scratch ? scratch : new char[size_t(max - 1)];
    long n = crt_read(hFile, s, size_t(max - 1));
    if (n <= 0) {
        if (s != scratch) delete[] s;
        return nullptr;
    }
    long line = n, next = n;
    // A CR anywhere in the bytes read wins over an earlier LF: "a", LF, "b", CR, LF comes back as
    // one line with the LF inside it.
    for (long i = 0; i < n; i++) {
        if (s[i] == '\r') {
            line = i;
            next = i + 1;
            if (i + 1 < n) {
                if (s[i + 1] == '\n') next = i + 2;
            } else {
                // The CR ended what was read: look at the file for its LF.
                char c;
                // If the byte after the CR is not an LF, next stays at i + 1 and the final seek
                // puts that byte back.
                if (crt_read(hFile, &c, 1) == 1 && c == '\n') next = i + 2;
            }
            break;
        }
    }
    if (line == n) {
        for (long i = 0; i < n; i++)
            if (s[i] == '\n') {
                line = i;
                next = i + 1;
                break;
            }
    }
    memcpy(buf, s, size_t(line));
    buf[line] = 0;
    crt_seek(hFile, start + next, SEEK_SET);
    if (s != scratch) delete[] s;
    return buf;
}

// Existence is the one question answered: another mode, or a path longer than MAX_PATH, fails a
// check and returns -1.
int _access(const char *path, int mode) {
    if (mode != 0) {
        ASSERT(mode == 0);
        return -1;
    }
    if (strlen(path) > MAX_PATH) {
        ASSERT(strlen(path) <= MAX_PATH);
        return -1;
    }
    // "Opens for reading" here is the readers' own test: a regular file that can be read.
    return file_probe(path_host(path), SIZE_MAX) == FileStatus::ok ? 0 : -1;
}

int crt_remove(const char *path) {
    std::string host = path_host(path);
    struct stat st;
    // lstat does not follow links, so a symbolic link is itself judged and removed, not its
    // target. Directories are refused.
    if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return unlink(host.c_str()) == 0 ? 0 : -1;
}

void mem_write_block(void *dst, const void *src, size_t n) { memcpy(dst, src, n); }
void mem_write_byte(void *p, uint8_t v) { *static_cast<uint8_t *>(p) = v; }
uint8_t mem_read_byte(const void *p) { return *static_cast<const uint8_t *>(p); }
void mem_write_word(void *p, uint16_t v) { memcpy(p, &v, 2); }
uint16_t mem_read_word(const void *p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
void mem_read_dword(const void *src, uint32_t *dst) { memcpy(dst, src, 4); }

// The source holds 6 packed bytes, while the struct is normally padded to 8, so the fields are
// copied one by one.
uint16_t mem_read_record6(const void *src, Record6 *dst) {
    const uint8_t *s = static_cast<const uint8_t *>(src);
    memcpy(&dst->a, s, 4);
    memcpy(&dst->b, s + 4, 2);
    return dst->b;
}

// The source is 37 packed bytes: nine 4-byte values, then the single byte at offset 36.
void mem_read_37(const void *src, Record37 *dst) {
    const uint8_t *s = static_cast<const uint8_t *>(src);
    memcpy(dst->d, s, 36);
    dst->b = s[36];
}

// The check reports a move in the wrong direction, but execution goes on and memmove copes with
// overlap either way.
void *mem_move_up(void *dest, const void *src, size_t n) {
    ASSERT_TEXT(src < dest, "source < dest");
    memmove(dest, src, n);
    return dest;
}

void *mem_move_down(void *dest, const void *src, size_t n) {
    ASSERT_TEXT(src > dest, "source > dest");
    // The first byte is saved before the move because an overlapping move can overwrite it at the
    // source. With n zero, neither address is read.
    uint8_t x1 = n ? *static_cast<const uint8_t *>(src) : 0;
    memmove(dest, src, n);
    if (n) ASSERT_TEXT(x1 == *static_cast<unsigned char *>(dest), "x1 == *(unsigned char *)dest");
    return dest;
}

void mem_fill(void *p, uint8_t byte, size_t n) { memset(p, byte, n); }

// Elements are compared as signed values, so 0xFFFF counts as -1 and stays put for v of 0 or more.
// With v = 3, the values 1, 3, 5, 0xFFFF become 1, 4, 6, 0xFFFF.
void u16_bump_from(uint16_t *array, int n, int16_t v) {
    for (int i = 0; i < n; i++)
        if (int16_t(array[i]) >= v) array[i] = uint16_t(array[i] + 1);
}

int u16_find(const uint16_t *array, uint16_t value, int n) {
    for (int i = 0; i < n; i++)
        if (array[i] == value) return i;
    return -1;
}

// locations is an index into the size table, not a number of keys; one out of range is reported
// and replaced by KEYS128. The grid of 8 by 16 is divided by the cell size, so cells 2 high and 2
// wide give 4 rows and 8 columns.
void overlay_key_grid(int locations, int *rows, int *cols) {
    if (!(locations >= KEYS128 && locations < OVERLAY_SIZES)) {
        ASSERT(locations >= KEYS128 && locations < OVERLAY_SIZES);
        locations = KEYS128;
    }
    *rows = 8 / kbd_size_table[locations].cell_h;
    *cols = 16 / kbd_size_table[locations].cell_w;
}
