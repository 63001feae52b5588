// The zip writer and the hand-off of archives to the mail program.

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "host/Kbd_Olay.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/text.h"

ZipEntry zip_file_list[ZIP_LIST_SIZE];

namespace {

constexpr uint16_t kVersion = 20, kFlags = 2, kDeflate = 8;
// 1980-01-01 00:00:00, the first time DOS dates can hold.
constexpr uint16_t kDosEpochDate = (1 << 5) | 1, kDosEpochTime = 0;

void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
    put16(p, v), put16(p + 2, v >> 16);
}

// A whole file read into memory (the deflate call needs it whole anyway). A file that
// cannot be read reads as empty; one that cannot be stored in a zip without extensions
// (4 GiB or more) is too_big. Read, not mapped: a file another program cuts short while
// it is zipped must not take the program down.
struct FileView {
    std::vector<uint8_t> bytes;
    const uint8_t *data = nullptr;
    size_t size = 0;
    bool too_big = false;
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;
    explicit FileView(const std::string &path) {
        if (file_probe(path, SIZE_MAX) != FileStatus::ok) return;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) > 0xFFFFFFFFu) {
            too_big = true;
            return;
        }
        if (file_read(path, bytes, nullptr, 0xFFFFFFFFu) != FileStatus::ok) {
            bytes.clear();
            return;
        }
        if (!bytes.empty()) data = bytes.data(), size = bytes.size();
    }
};

// The raw deflate stream of the data: zlib's output without its 2-byte header and its
// 4-byte Adler-32 trailer. False when compression fails.
bool raw_deflate(const uint8_t *data, size_t size, std::vector<uint8_t> &out) {
    static const uint8_t kNothing = 0;
    uLongf cap = uLongf(size + 12 + uint64_t(double(size) * 0.001 + 1.0));
    if (cap < compressBound(uLong(size))) cap = compressBound(uLong(size));
    out.resize(cap);
    uLongf len = cap;
    if (compress2(out.data(), &len, data ? data : &kNothing, uLong(size), 9) != Z_OK || len < 6)
        return false;
    out.erase(out.begin() + long(len) - 4, out.end());
    out.erase(out.begin(), out.begin() + 2);
    return true;
}

void error_box(const std::string &zip_path) {
    std::string text = "Error creating " + utf8_to_cp1252(zip_path);
    app_message_box(text.c_str(), app_class_name().c_str(), PMB_OK | PMB_ICONINFORMATION);
}

// Writes the list's archive and hands it to the mail program; a failed archive is said
// and not sent.
void zip_and_send(const std::string &zip_path) {
    if (!zip_write_archive(zip_file_list, zip_path)) {
        error_box(zip_path);
        return;
    }
    // What the mail program makes of it is not ours to report.
    app_run_program({"xdg-email", "--attach", zip_path});
}

std::string email_zips_folder() {
    return path_host("EmailZIPs");
}

}  // namespace

int app_load_mapi() {
    return executable_on_path("xdg-email") ? 0 : 2;
}

void app_unload_mapi() {}

void zip_clear_list(ZipEntry *list) {
    for (int i = 0; i < ZIP_LIST_SIZE; i++) list[i] = ZipEntry();
}

std::string zip_entry_name(const ZipEntry &e) {
    size_t cut = e.path.find_last_of("/\\");
    return utf8_to_cp1252(cut == std::string::npos ? e.path : e.path.substr(cut + 1));
}

int zip_file_dos_time(const std::string &path, uint16_t *date, uint16_t *time) {
    *date = kDosEpochDate, *time = kDosEpochTime;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    struct tm t;
    if (!localtime_r(&st.st_mtime, &t)) return 0;
    int year = t.tm_year + 1900;
    if (year < 1980 || year > 2107) return 0;
    *date = uint16_t((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    *time = uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    return 1;
}

void zip_local_header(const ZipEntry &e, uint8_t h[ZIP_LOCAL_HEADER_SIZE]) {
    memset(h, 0, ZIP_LOCAL_HEADER_SIZE);
    put32(h, 0x04034B50);
    put16(h + 4, kVersion);
    put16(h + 6, kFlags);
    put16(h + 8, kDeflate);
    put16(h + 10, e.dos_time);
    put16(h + 12, e.dos_date);
    put32(h + 14, e.crc);
    put32(h + 18, e.compressed_size);
    put32(h + 22, e.uncompressed_size);
    put16(h + 26, uint32_t(zip_entry_name(e).size()));
}

void zip_central_header(const ZipEntry &e, uint32_t offset, uint8_t h[ZIP_CENTRAL_HEADER_SIZE]) {
    memset(h, 0, ZIP_CENTRAL_HEADER_SIZE);
    put32(h, 0x02014B50);
    put16(h + 4, kVersion);
    put16(h + 6, kVersion);
    put16(h + 8, kFlags);
    put16(h + 10, kDeflate);
    put16(h + 12, e.dos_time);
    put16(h + 14, e.dos_date);
    put32(h + 16, e.crc);
    put32(h + 20, e.compressed_size);
    put32(h + 24, e.uncompressed_size);
    put16(h + 28, uint32_t(zip_entry_name(e).size()));
    put32(h + 42, offset);
}

void zip_end_record(const ZipEntry *list, uint8_t r[ZIP_END_RECORD_SIZE]) {
    uint32_t n = 0, dir_size = 0, dir_offset = 0;
    for (; n < ZIP_LIST_SIZE && !list[n].path.empty(); n++) {
        uint32_t name = uint32_t(zip_entry_name(list[n]).size());
        dir_size += ZIP_CENTRAL_HEADER_SIZE + name;
        dir_offset += ZIP_LOCAL_HEADER_SIZE + name + list[n].compressed_size;
    }
    memset(r, 0, ZIP_END_RECORD_SIZE);
    put32(r, 0x06054B50);
    put16(r + 8, n);
    put16(r + 10, n);
    put32(r + 12, dir_size);
    put32(r + 16, dir_offset);
}

bool zip_write_archive(ZipEntry *list, const std::string &zip_path) {
    path_make_dirs("EmailZIPs");
    // The archive replaces an old one only once whole, so a source that is that old
    // archive is read before it goes.
    AtomicFile out;
    if (!out.open(zip_path)) return false;
    int n = 0;
    uint64_t offset = 0;
    for (; n < ZIP_LIST_SIZE && !list[n].path.empty(); n++) {
        ZipEntry &e = list[n];
        std::vector<uint8_t> packed;
        {
            FileView view(e.path);
            if (view.too_big) return false;
            // The CRC and the data come from one view, so they agree even when the file
            // changes meanwhile. A view is below 4 GiB, so its size fits crc32's length.
            e.crc = uint32_t(crc32(0, view.data, uInt(view.size)));
            e.uncompressed_size = uint32_t(view.size);
            if (!raw_deflate(view.data, view.size, packed) || packed.size() > 0xFFFFFFFFu)
                return false;
        }
        e.compressed_size = uint32_t(packed.size());
        zip_file_dos_time(e.path, &e.dos_date, &e.dos_time);
        std::string name = zip_entry_name(e);
        uint8_t h[ZIP_LOCAL_HEADER_SIZE];
        zip_local_header(e, h);
        if (!out.write(h, sizeof h) || !out.write(name.data(), name.size()) ||
            !out.write(packed.data(), packed.size()))
            return false;
        offset += ZIP_LOCAL_HEADER_SIZE + name.size() + packed.size();
        if (offset > 0xFFFFFFFFu) return false;  // offsets are 32-bit
    }
    uint32_t at = 0;
    for (int i = 0; i < n; i++) {
        std::string name = zip_entry_name(list[i]);
        uint8_t h[ZIP_CENTRAL_HEADER_SIZE];
        zip_central_header(list[i], at, h);
        if (!out.write(h, sizeof h) || !out.write(name.data(), name.size())) return false;
        at += uint32_t(ZIP_LOCAL_HEADER_SIZE + name.size() + list[i].compressed_size);
    }
    uint8_t end[ZIP_END_RECORD_SIZE];
    zip_end_record(list, end);
    return out.write(end, sizeof end) && out.commit();
}

void app_email_file(int id) {
    if (app_load_mapi() != 0) {
        app_unload_mapi();
        return;
    }
    OpenFileRequest req;
    req.title = "Select a file to e-mail";
    const char *pattern = id == 32716 ? "*.qvt" : id == 32721 ? "*.bmp" : "*.rtf";
    const char *label = id == 32716 ? "QVT files " : id == 32721 ? "BMP files" : "RTF files";
    req.filters.push_back({std::string(label) + " (" + pattern + ")", pattern});
    req.filters.push_back({"All Files (*.*)", "*.*"});
    char recent[261];
    struct stat st;
    if (reg_get_recent_folder(recent, id)) {
        std::string file = path_host(recent);
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            req.start_file = file;
            req.start_folder = file.substr(0, file.find_last_of('/') + 1);
        }
    }
    std::string chosen = plat_open_file_dialog(req);
    if (chosen.empty()) return;
    zip_clear_list(zip_file_list);
    zip_file_list[0].path = chosen;
    std::string name = chosen.substr(chosen.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".zip";
    zip_and_send(email_zips_folder() + "/" + name);
    app_unload_mapi();
}

void app_email_overlay() {
    if (app_load_mapi() != 0) {
        app_unload_mapi();
        return;
    }
    const char *chosen = olay_choose_bitmap(2);
    if (!chosen) return;
    std::string bitmap = chosen;
    // Display names come from files: one that is not a plain name cannot name the archive.
    std::string listed = olay_chosen_list_name ? olay_chosen_list_name : "";
    olay_chosen_list_name = nullptr;
    if (!path_is_plain_name(bitmap.c_str())) return;
    if (!path_is_plain_name(listed.c_str())) listed = bitmap;
    zip_clear_list(zip_file_list);
    zip_file_list[0].path = path_host(("OverlayBMP\\" + bitmap + ".BMP").c_str());
    zip_file_list[1].path = path_host((bitmap + "Icons.txt").c_str());
    zip_file_list[2].path = path_host("ReadMeFirst.txt");
    zip_and_send(email_zips_folder() + "/" + cp1252_to_utf8(listed) + "OverlayBMP.zip");
}
