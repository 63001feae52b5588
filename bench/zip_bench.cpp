// A timed driver for the zip writer: 20 MB of .qvt-like hex lines and 20 MB of random
// bytes, each packed alone. Prints MB/s and the archive sizes. Run by hand.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <sys/stat.h>

#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/path.h"

namespace {

constexpr size_t kSize = 20u << 20;

std::string hex_lines(size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::mt19937 rng(42);
    std::string s;
    s.reserve(n);
    while (s.size() < n) {
        // A record type, a length, then the record's bytes in hex.
        s += "R";
        for (int i = 0; i < 60; i++) s += digits[rng() % (i < 8 ? 4 : 16)];
        s += "\r\n";
    }
    s.resize(n);
    return s;
}

std::string random_bytes(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, 0);
    for (char &c : s) c = char(rng());
    return s;
}

void run(const std::string &folder, const char *what, const std::string &data) {
    std::string src = folder + "/" + what;
    file_write_atomic(src, data.data(), data.size());
    ZipEntry list[ZIP_LIST_SIZE];
    list[0].path = src;
    std::string zip = folder + "/EmailZIPs/" + what + ".zip";
    auto t0 = std::chrono::steady_clock::now();
    bool ok = zip_write_archive(list, zip);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    struct stat st {};
    stat(zip.c_str(), &st);
    printf("%-8s %s %6.1f MB/s  %10zu -> %10lld bytes\n", what, ok ? "ok  " : "FAIL",
           double(data.size()) / 1e6 / s, data.size(), (long long)st.st_size);
}

}  // namespace

int main() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvzip-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    path_set_data_folder(tmpl);
    run(tmpl, "hex.qvt", hex_lines(kSize));
    run(tmpl, "random", random_bytes(kSize));
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
