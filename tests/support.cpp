/*
 * Collects error reports and provides throwaway data folders for the tests. While a ReportCatcher
 * lives, a hook sends each report to stderr and into one list that all catchers share, so a new
 * catcher empties it first. A TempDataFolder redirects the program's data folder to a new
 * directory and points it back to "." at its end, so two should not overlap. The remaining
 * functions choose the picture folder and copy factory overlay files into a data folder.
 */
#include "tests/support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/path.h"
#include "runtime/assert.h"

namespace {
std::mutex g_mu;
std::vector<Report> g_reports;
void record(const char *e, const char *f, const char *l) {
    fprintf(stderr, "[report] %s (%s:%s)\n", e, f, l);
    std::lock_guard<std::mutex> g(g_mu);
    g_reports.push_back({e, f, l});
}
}  // namespace

ReportCatcher::ReportCatcher() {
    clear();
    error_screen_set_hook_for_test(record);
}
ReportCatcher::~ReportCatcher() {
    error_screen_set_hook_for_test(nullptr);
}
const std::vector<Report> &ReportCatcher::reports() const {
    return g_reports;
}
bool ReportCatcher::saw(const std::string &expr) const {
    std::lock_guard<std::mutex> g(g_mu);
    for (const Report &r : g_reports)
        if (r.expr == expr) return true;
    return false;
}
void ReportCatcher::clear() {
    std::lock_guard<std::mutex> g(g_mu);
    g_reports.clear();
}

TempDataFolder::TempDataFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so it needs the string's own writable
    // characters.
    char *p = mkdtemp(tmpl.data());
    path_ = p ? p : "/tmp";
    path_set_data_folder(path_);
}

TempDataFolder::~TempDataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    path_set_data_folder(".");
}

void TempDataFolder::write(const std::string &rel, const std::string &bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the bytes can be read
    // back once write returns.
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string TempDataFolder::read(const std::string &rel) const {
    // A missing file reads as an empty string; exists tells the two apart.
    std::ifstream f(std::filesystem::path(path_) / rel, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool TempDataFolder::exists(const std::string &rel) const {
    return std::filesystem::exists(std::filesystem::path(path_) / rel);
}

std::string test_output_dir() {
    const char *env = getenv("KV_TEST_OUTPUT");
    // An empty variable counts as unset.
    std::string dir = env && *env ? env : std::string(KV_TEST_OUTPUT_DEFAULT);
    std::filesystem::create_directories(dir);
    return dir;
}

void seed_factory_overlay(const TempDataFolder &data) {
    auto source = [](const std::string &rel) {
        std::ifstream in(std::string(KV_SOURCE_DIR) + "/data/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // Each of the six OVERLAY files holds just the name of the bitmap, which is copied once for
    // all of them.
    for (int n = 1; n <= 6; n++) data.write("VOC/OVERLAY." + std::to_string(n), "Blank128.BMP");
    for (const char *f : {"OverlayBMP/Blank128.BMP", "OverlayBMP/toolbox.bmp", "Blank128Icons.txt"})
        data.write(f, source(f));
}
