// Screen capture and the e-mail of the capture on the real window: the registered graphics
// program and the mail program are scripts that record how they were started.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include "platform/png.h"
#include "tests/e2e/app_fixture.h"

namespace {

// The casts to uint8_t stop a char above 0x7F from sign-extending into the high bits. The low byte
// comes first, so bytes 34 12 give 0x1234. The caller must make sure that at + 1 lies inside b.
uint32_t u16(const std::string &b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
}
uint32_t u32(const std::string &b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

struct CaptureEmail : AppTest {
    std::string bin() { return sb.root() + "/bin"; }
    // A script that writes its arguments, one a line, to <bin>/<name>.args.
    void recorder(const std::string &name) {
        std::filesystem::create_directories(bin());
        std::string file = bin() + "/" + name;
        // The script writes to a .tmp file and renames it at the end, so wait_args, which polls
        // for the .args name, cannot read a half-written list.
        std::ofstream(file)
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n";
        chmod(file.c_str(), 0755);
    }
    std::vector<std::string> wait_args(const std::string &name, int ms) {
        std::string file = bin() + "/" + name + ".args";
        // Polls every 100 ms, so 10000 allows 100 rounds. On a timeout the file does not open and
        // the result is empty, which fails the caller's comparison and prints the log.
        for (int i = 0; i < ms / 100 && !std::filesystem::exists(file); i++) e2e_sleep_ms(100);
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    bool start_with_path(Process &p, const std::string &log) {
        std::vector<std::string> env = sb.env(x.display());
        // The scripts' folder goes in front of the old PATH, so the recorded xdg-email is found
        // before an installed one while the scripts still find mv.
        for (std::string &e : env)
            if (e.rfind("PATH=", 0) == 0) e = "PATH=" + bin() + ":" + e.substr(5);
        return p.start({KV_APP_BINARY}, env, sb.app_data(), sb.root() + log);
    }
    // The face below the menu bar, as the window shows it.
    XImageRgb face(unsigned long w) {
        XImageRgb img = xc.capture(w), out;
        if (img.w != 743 || img.h < 578) return out;
        out.w = 743, out.h = 578;
        // Whatever height exceeds the 578 rows of the face is the menu bar above it.
        int top = img.h - 578;
        for (int y = 0; y < 578; y++)
            for (int x = 0; x < 743; x++) out.px.push_back(img.at(x, top + y));
        return out;
    }
};

// The pixels of a 24-bit bottom-up BMP as 0xRRGGBB rows, top first.
std::vector<uint32_t> bmp_pixels(const std::string &b, int w, int h) {
    std::vector<uint32_t> px;
    // BMP rows are padded to a multiple of four bytes: 743 pixels take 2229 bytes, rounded up to
    // 2232.
    size_t row = size_t(3 * w + 3) / 4 * 4;
    for (int y = 0; y < h; y++) {
        // The pixels follow 54 bytes of headers, with the bottom row first, so y = 0 reads the
        // last row stored. Each pixel is stored blue, green, red.
        size_t at = 54 + size_t(h - 1 - y) * row;
        for (int x = 0; x < w; x++, at += 3)
            px.push_back(uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 |
                         uint8_t(b[at]));
    }
    return px;
}

// Leaves out the last row and column, which are black in the capture; the test checks those
// separately.
int mismatches(const std::vector<uint32_t> &bmp, const XImageRgb &f) {
    int n = 0;
    for (int y = 0; y < 577; y++)
        for (int x = 0; x < 742; x++)
            if (bmp[size_t(y) * 743 + x] != f.at(x, y)) n++;
    return n;
}

// The single entry of a zip archive, raw-inflated; its name in *name.
std::string only_entry(const std::string &b, std::string *name) {
    // 30 bytes is the fixed part of a local file header and 22 the smallest end record. Every
    // failure returns an empty string.
    if (b.size() < 30 + 22 || u32(b, 0) != 0x04034B50u) return "";
    uint32_t clen = u32(b, 18), ulen = u32(b, 22), nlen = u16(b, 26);
    *name = b.substr(30, nlen);
    // The data is taken to begin right after the name, so this holds only for an entry without an
    // extra field.
    std::string packed = b.substr(30 + nlen, clen), out(ulen, 0);
    z_stream z{};
    // Negative window bits select raw deflate, as zip entries carry no zlib header.
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef *>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(ulen);
    int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // Z_STREAM_END shows that the whole stream fitted into ulen bytes; the header's CRC at offset
    // 14 then confirms the content.
    if (r != Z_STREAM_END ||
        crc32(0, reinterpret_cast<const Bytef *>(out.data()), ulen) != u32(b, 14))
        return "";
    return out;
}

}  // namespace

TEST_F(CaptureEmail, CtrlGCapturesTheFaceAndEmailZipsIt) {
    recorder("paint");
    recorder("xdg-email");
    {
        // Appends, so the settings already in the registry file stay.
        std::ofstream reg(sb.registry_file(), std::ios::app);
        reg << "\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Extensions]\n"
            << "\".BMP\"=\"" << bin() << "/paint ^.BMP\"\n";
    }
    Process p;
    ASSERT_TRUE(start_with_path(p, "/capture.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/capture.log");
    e2e_sleep_ms(1500);

    xc.key(w, "g", {"Control_L"});
    std::string capture = sb.app_data() + "/ScreenCapture/SCREENDUMP.BMP";
    std::vector<std::string> args = wait_args("paint", 10000);
    ASSERT_EQ(args, std::vector<std::string>{capture}) << sb.read(sb.root() + "/capture.log");
    std::string bmp = sb.read(capture);
    // 2232 bytes times 578 rows is 1290096. This must hold before bmp_pixels indexes the data, as
    // it does no bounds checks.
    ASSERT_EQ(bmp.size(), 54u + 1290096u);
    std::vector<uint32_t> px = bmp_pixels(bmp, 743, 578);
    EXPECT_TRUE(png_write_rgb(e2e_output_dir() + "/screen-capture.png", 743, 578, px.data()));
    for (int x = 0; x < 743; x++) EXPECT_EQ(px[577 * 743 + x], 0u) << x;
    for (int y = 0; y < 578; y++) EXPECT_EQ(px[size_t(y) * 743 + 742], 0u) << y;
    // The caret blinks: the window matches the capture in one of its phases.
    int best = -1;
    for (int i = 0; i < 30 && best != 0; i++) {
        XImageRgb f = face(w);
        ASSERT_EQ(f.w, 743);
        int n = mismatches(px, f);
        // Keeps the smallest difference over up to 30 captures; a perfect match ends the loop.
        if (best < 0 || n < best) best = n;
        if (n) e2e_sleep_ms(100);
    }
    EXPECT_EQ(best, 0);

    // Tools > Email > Screen Capture File, the capture offered first: Return sends it.
    xc.key(w, "t", {"Alt_L"});
    e2e_sleep_ms(300);
    xc.key(w, "e");
    e2e_sleep_ms(300);
    xc.key(w, "s");
    unsigned long d = xc.find_window("Select a file to e-mail", 5000);
    ASSERT_NE(d, 0u) << sb.read(sb.root() + "/capture.log");
    e2e_sleep_ms(800);
    EXPECT_TRUE(xc.save_png(d, e2e_output_dir() + "/email-dialog.png"));
    xc.key(d, "Return");
    std::string zip = sb.app_data() + "/EmailZIPs/SCREENDUMP.zip";
    args = wait_args("xdg-email", 10000);
    ASSERT_EQ(args, (std::vector<std::string>{"--attach", zip}))
        << sb.read(sb.root() + "/capture.log");
    std::string name;
    // A failed unzip cannot pass here: it gives an empty string, and bmp is known to be full size.
    EXPECT_EQ(only_entry(sb.read(zip), &name), bmp);
    EXPECT_EQ(name, "SCREENDUMP.BMP");

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/capture.log");
}
