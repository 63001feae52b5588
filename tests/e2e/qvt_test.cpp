// Memory transfer on the real window: the whole device saved to a .qvt file through the
// TRANSFER MEMORY MENU (function 14 on a key), loaded into a fresh program through the Tools
// menu, and saved again there: the two files are the same.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

namespace fs = std::filesystem;

constexpr int KEY = 0x12;  // row 1, column 2
constexpr int FN_TRANSFER_MENU = 14;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Qvt : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        // Typed into the file choosers key by key: lower-case letters, digits, '/' and '.'.
        out = "/tmp/kvqvt" + std::to_string(getpid());
        fs::create_directories(out);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(out, ec);
    }
    void type(unsigned long w, const std::string &text) {
        for (char c : text) {
            std::string sym = c == '/' ? "slash" : c == '.' ? "period" : std::string(1, c);
            xc.key(w, sym);
            e2e_sleep_ms(30);
        }
    }
    void keys(unsigned long w, std::initializer_list<const char *> list, int pause = 400) {
        for (const char *k : list) {
            xc.key(w, k);
            e2e_sleep_ms(pause);
        }
    }
    // Answers the chooser of that title with a path.
    bool choose(const std::string &title, const std::string &path) {
        unsigned long d = xc.find_window(title, 10000);
        if (!d) return false;
        e2e_sleep_ms(800);
        type(d, path);
        e2e_sleep_ms(300);
        xc.key(d, "Return");
        return true;
    }
    // Waits until a file exists with a size that no longer changes.
    bool wait_file(const std::string &path, int ms) {
        long last = -1;
        for (int t = 0; t < ms; t += 200) {
            std::error_code ec;
            long size = fs::exists(path) ? long(fs::file_size(path, ec)) : -1;
            if (size > 0 && size == last) return true;
            last = size;
            e2e_sleep_ms(200);
        }
        return false;
    }
    std::string out;
};

TEST_F(Qvt, SavedDeviceLoadsIntoAFreshProgramAndSavesTheSameFile) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {KEY}), 1);
    keytab[KEY][KEYREC_SEMBLEX] = FN_TRANSFER_MENU;
    const uint8_t seq[] = {5, 6};
    const char msg[] = "moved by memory transfer";
    ASSERT_EQ(db_store(COMM_AREA, seq, 2, reinterpret_cast<const uint8_t *>(msg),
                       int(sizeof msg - 1), nullptr, nullptr, 0),
              DB_OK);
    db_save_all(0, 0);
    db_free();

    const std::string first = out + "/first.qvt", second = out + "/second.qvt";
    {
        Process p;
        ASSERT_TRUE(start(p, "/save.log"));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u) << sb.read(sb.root() + "/save.log");
        int top = face_top(w);
        e2e_sleep_ms(800);
        xc.click(w, key_x(KEY), top + key_y(KEY));
        e2e_sleep_ms(800);
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/qvt-menu.png"));
        xc.key(w, "2");  // "Save Entire Device Contents"
        ASSERT_TRUE(choose("Enter an QVT File Name", first)) << sb.read(sb.root() + "/save.log");
        ASSERT_TRUE(wait_file(first, 20000)) << sb.read(sb.root() + "/save.log");
        e2e_sleep_ms(800);
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/qvt-saved.png"));
        keys(w, {"8", "9"});  // the message's OK, the menu's Cancel
        xc.close(w);
        EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/save.log");
    }
    const std::string saved = slurp(first);
    ASSERT_EQ(saved.substr(0, 17), "v112 6 Kelvador\r\n");
    EXPECT_NE(saved.find("6D6F766564206279206D656D6F7279"), std::string::npos);  // the message

    Sandbox fresh;
    Process p;
    ASSERT_TRUE(p.start({KV_APP_BINARY}, fresh.env(x.display()), fresh.app_data(),
                        fresh.root() + "/load.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << fresh.read(fresh.root() + "/load.log");
    e2e_sleep_ms(800);
    // Tools > Memory Transfer (QVT).
    xc.key(w, "t", {"Alt_L"});
    e2e_sleep_ms(300);
    xc.key(w, "m");
    e2e_sleep_ms(800);
    keys(w, {"1", "8"});  // "Load Entire Device Contents", Yes
    ASSERT_TRUE(choose("Select an QVT File", first)) << fresh.read(fresh.root() + "/load.log");
    // "Memory Transfer Complete." on the device screen, its OK key 8; then the Reminder box.
    unsigned long reminder = 0;
    for (int i = 0; i < 8 && !reminder; i++) {
        e2e_sleep_ms(2500);
        if (i == 0) EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/qvt-load-complete.png"));
        reminder = xc.find_window("Reminder", 500);
        if (!reminder) xc.key(w, "8");
    }
    if (!reminder) reminder = xc.find_window("Reminder", 10000);
    ASSERT_NE(reminder, 0u) << fresh.read(fresh.root() + "/load.log");
    e2e_sleep_ms(500);
    xc.key(reminder, "Return");
    e2e_sleep_ms(800);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/qvt-loaded.png"));
    xc.key(w, "2");
    ASSERT_TRUE(choose("Enter an QVT File Name", second)) << fresh.read(fresh.root() + "/load.log");
    ASSERT_TRUE(wait_file(second, 20000)) << fresh.read(fresh.root() + "/load.log");
    e2e_sleep_ms(500);
    keys(w, {"8", "9"});
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << fresh.read(fresh.root() + "/load.log");
    const std::string again = slurp(second);
    EXPECT_EQ(again.size(), saved.size());
    EXPECT_TRUE(again == saved) << "the second save differs from the first";
}

}  // namespace
