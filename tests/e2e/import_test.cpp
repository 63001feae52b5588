// Imports from older devices on the real window: a Dornivox 32 file and a Halvrin file of
// three sections loaded through the TRANSFER MEMORY MENU's second page; after the program
// ends, the user areas' files hold what the files brought.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/path.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/user_area.h"

namespace {

namespace fs = std::filesystem;
using B = std::vector<uint8_t>;

// One record line: letter, upper-case hex pairs, the check byte, CR LF.
std::string line(char letter, const B &data) {
    static const char *hex = "0123456789ABCDEF";
    std::string s(1, letter);
    unsigned sum = 0;
    for (uint8_t b : data) {
        s += hex[b >> 4];
        s += hex[b & 15];
        sum += b;
    }
    uint8_t check = uint8_t(255 - (sum & 255));
    s += hex[check >> 4];
    s += hex[check & 15];
    return s + "\r\n";
}

B message(const B &key, const std::string &text) {
    B out{uint8_t(key.size())};
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

B section(const std::string &name) {
    B out{uint8_t(name.size())};
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

struct Imports : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        // Typed into the file chooser key by key: lower-case letters, digits, '/' and '.'.
        out = "/tmp/kvimport" + std::to_string(getpid());
        fs::create_directories(out);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(out, ec);
    }
    void write(const std::string &path, const std::string &text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    void type(unsigned long w, const std::string &text) {
        for (char c : text) {
            std::string sym = c == '/' ? "slash" : c == '.' ? "period" : std::string(1, c);
            xc.key(w, sym);
            e2e_sleep_ms(30);
        }
    }
    // Runs the program, opens the second page of the TRANSFER MEMORY MENU, takes its row of
    // that key, answers Yes and the chooser of that title with the file, and closes after the
    // final message.
    void import(const char *row_key, const std::string &title, const std::string &file,
                const char *shot) {
        ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
        Process p;
        ASSERT_TRUE(start(p, "/2.log"));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
        e2e_sleep_ms(800);
        xc.key(w, "t", {"Alt_L"});  // Tools > Memory Transfer (QVT)
        e2e_sleep_ms(300);
        xc.key(w, "m");
        e2e_sleep_ms(800);
        for (const char *k : {"7", row_key, "8"}) {  // More Items, the row, Yes
            xc.key(w, k);
            e2e_sleep_ms(500);
        }
        unsigned long d = xc.find_window(title, 10000);
        ASSERT_NE(d, 0u) << sb.read(sb.root() + "/2.log");
        e2e_sleep_ms(800);
        type(d, file);
        e2e_sleep_ms(300);
        xc.key(d, "Return");
        e2e_sleep_ms(4000);
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/" + shot));
        for (const char *k : {"8", "9"}) {  // the message's OK, the menu's Cancel
            xc.key(w, k);
            e2e_sleep_ms(500);
        }
        xc.close(w);
        EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
    }
    // Loads user area n of the program's data folder into this process.
    void load_area(int n) {
        path_set_data_folder(sb.app_data());
        db_free();
        db_init(1);
        globals.Area.value = n;
        ASSERT_EQ(db_load_user_area(nullptr), 1);
    }
    std::string name_of(int n) {
        char name[AREA_NAME_LEN + 1];
        area_get_name(n, name);
        return name;
    }
    std::string read(int area, const B &key) {
        uint8_t *buf = nullptr;
        int n = db_read(area, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr);
        std::string s = n > 0 ? std::string(reinterpret_cast<char *>(buf), size_t(n)) : "";
        if (buf) buf_free(&buf);
        return s;
    }
    std::string out;
};

TEST_F(Imports, Dornivox32FileLandsInUserArea2) {
    const std::string file = out + "/dornivox32.qvt";
    // 'm': a skipped byte, key length 2, the key, data length 4, "caf" and 130 (249 here)
    write(file, line('A', {0, 2}) + line('m', {0, 2, 10, 11, 4, 'c', 'a', 'f', 130}) + "END");
    import("2", "Select an QVT File", file, "import-dornivox.png");
    load_area(2);
    EXPECT_EQ(name_of(2), "Dornivox 32");
    EXPECT_EQ(status.get(9, 0, 2), 3u);
    EXPECT_EQ(read(COMM_AREA, {10, 11}), "caf\xF9");
    db_free();
}

TEST_F(Imports, HalvrinSectionsLandInTheirUserAreas) {
    const std::string file = out + "/halvrin.qvt";
    std::string f = "V150";
    const char *names[] = {"Home", "Work", "Play"};
    for (int n = 0; n < 3; n++)
        f += line('A', section(names[n])) + line('M', message({uint8_t(n + 1)}, names[n]));
    write(file, f + "end");
    import("3", "Select a Halvrin QVT File", file, "import-halvrin.png");
    for (int n = 1; n <= 3; n++) {
        load_area(n);
        EXPECT_EQ(name_of(n), names[n - 1]);
        EXPECT_EQ(read(COMM_AREA, {uint8_t(n)}), names[n - 1]);
    }
    db_free();
}

}  // namespace
