// Vocabulary dumps on the real window: Dump All writes the seven text files, Load All
// rebuilds the user area from them, and after a restart the area gives its texts again and
// dumps the same files.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/activity.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

constexpr int K1 = 0x12, K2 = 0x25, K3 = 0x33, K4 = 0x44;

// Window x of the middle of a key's column: the low nibble of k is the column. K2 = 0x25 is column
// 5, so 3 + 230 + 23 = 256.
int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
// Face y of a key: the high nibble of k is the row, so 0x25 in row 2 gives 264 + 78 + 20 = 362.
// The caller adds face_top(), as x needs no offset but y does.
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

// The order matters: the test picks files by index, 0, 3, 5 and 6 among them, so a new name in the
// middle would shift its checks.
const char *const kFiles[] = {"KEYTAB.txt",      "ICONTAB.txt", "DepIcons.txt",
                              "CoreVocab.txt",   "DepSeq.txt",  "ActivitiesVocab.txt",
                              "DynActsVocab.txt"};

struct VocabDumps : AppTest {
    // The box whose title holds caption.
    unsigned long box_window(const std::string &caption, int ms) {
        // Polls about every 100 ms, so ms = 8000 gives 80 tries before 0 is returned.
        for (int i = 0; i < ms / 100; i++) {
            for (unsigned long c : xc.find_windows("")) {
                int x, y, ww, hh;
                if (!xc.geometry(c, &x, &y, &ww, &hh)) continue;
                std::string t = xc.title(c);
                // The title has to contain the caption, not equal it, and the width below 700
                // keeps out the program's main window, which is 743 wide.
                if (t.find(caption) != std::string::npos && ww > 50 && ww < 700 && hh > 40)
                    return c;
            }
            e2e_sleep_ms(100);
        }
        return 0;
    }
    // Waits for the next box, answers it with a key and waits until it has gone.
    bool answer(const std::string &caption, const std::string &key = "Return",
                std::initializer_list<std::string> mods = {}) {
        // Boxes are told apart by caption alone, so the old one must be gone before the next
        // search, or a caption that fits both would find it again. False means no box came within
        // 8 s, or it was still there after about 5 s of polling.
        unsigned long b = box_window(caption, 8000);
        if (!b) return false;
        e2e_sleep_ms(250);
        xc.key(b, key, mods);
        for (int i = 0; i < 50; i++) {
            bool there = false;
            for (unsigned long c : xc.find_windows("")) there |= c == b;
            if (!there) return true;
            e2e_sleep_ms(100);
        }
        return false;
    }
    void menu(unsigned long w, std::initializer_list<const char *> rows) {
        // Each popup opens its first submenu by itself after a moment; the next row is
        // typed once that has settled.
        xc.key(w, "v", {"Alt_L"});
        e2e_sleep_ms(600);
        for (const char *r : rows) {
            xc.key(w, r);
            e2e_sleep_ms(600);
        }
    }
    void dump_all(unsigned long w) {
        menu(w, {"b", "d", "l"});
        // The captions stand in the order the boxes are awaited, and each is closed with Return
        // before the next is looked for. A missing box is reported by its caption and the loop
        // goes on.
        for (const char *c : {"Dump Icons", "Dump Keys", "Dump Dynamic Activities",
                              "Dump Core Vocabulary", "Dump Activities", "Dump All"})
            EXPECT_TRUE(answer(c)) << c;
    }
    std::string dump(const std::string &area, const char *name) {
        return sb.read(sb.app_data() + "/VocabReview/" + area + "/" + name);
    }
    std::string area_of(unsigned long w) {
        std::string t = xc.title(w);
        // The searched text is 11 characters long, so the one character after it is taken: "User
        // Area: 3 - Area 3" gives "3". Without it the result is "?".
        size_t at = t.find("User Area: ");
        return at == std::string::npos ? "?" : t.substr(at + 11, 1);
    }
    static void put(int area, const std::vector<uint8_t> &key, const std::string &msg,
                    const char *label = nullptr, const char *icon = nullptr) {
        // Clears whatever the key held, so the store starts from an absent entry. A failed
        // ASSERT_EQ here leaves only put(), not the test that called it.
        db_delete(area, key.data(), int(key.size()));
        ASSERT_EQ(db_store(area, key.data(), int(key.size()),
                           reinterpret_cast<const uint8_t *>(msg.data()), int(msg.size()), label,
                           icon, 0),
                  DB_OK);
    }
};

TEST_F(VocabDumps, DumpAllLoadAllAndARestartKeepTheArea) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    // The fixture: a sequence, a LONG_FUNC key, a message with a function item, an activity
    // and a link to it.
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {K1, K2, K3, K4}), 1);
    put(COMM_AREA, {K1, K2}, "Hello there");
    // The two bytes A4 2C are the function item; CoreVocab.txt is expected to spell it as
    // MORE-ITEMS between the bytes AB and BB.
    put(COMM_AREA, {K2, K1}, std::string("more \xA4\x2C items"));
    keytab[K3][KEYREC_SEMBLEX] = LONG_FUNC;
    put(SPELL_AREA, {0, K3}, "long assignment");
    act_delete(3000);
    ASSERT_EQ(act_create("Fixture", "", 3000), DB_OK);
    // The key begins with the activity's number, high byte first: 0x0B * 256 + 0xB8 = 2816 + 184 =
    // 3000.
    put(ACT_AREA, {0x0B, 0xB8, 0, 0}, "in the activity", "key one", "");
    // The link's message is the same two number bytes, with the length given explicitly.
    put(ACT_AREA, {'L', K4}, std::string("\x0B\xB8", 2));
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    std::string area = area_of(w);
    e2e_sleep_ms(1500);
    dump_all(w);
    // Kept in memory because the dump after the restart goes to the same folder and names.
    std::string first[7];
    for (int i = 0; i < 7; i++) {
        first[i] = dump(area, kFiles[i]);
        EXPECT_FALSE(first[i].empty()) << kFiles[i];
    }
    EXPECT_NE(first[3].find("Hello there\t"), std::string::npos);
    EXPECT_NE(first[3].find("more \xAB"
                            "MORE-ITEMS\xBB items\t"),
              std::string::npos);
    EXPECT_NE(first[0].find("\t254\tlong assignment\t"), std::string::npos);
    EXPECT_NE(first[5].find("in the activity\t"), std::string::npos);
    EXPECT_NE(first[6].find("3000\tFixture\t"), std::string::npos);

    menu(w, {"b", "l", "l"});
    // "Load All" is awaited twice: here as the opening question, answered with Alt+N, and last in
    // the list below as the closing box.
    EXPECT_TRUE(answer("Load All", "n", {"Alt_L"}));  // no memory transfer first
    EXPECT_TRUE(answer("Erase vocabulary"));
    for (const char *c : {"Load Core Keys", "Load Core Icons", "Load Activities",
                          "Load Dynamic Activities", "Load Core Vocabulary", "Load All"})
        EXPECT_TRUE(answer(c)) << c;
    e2e_sleep_ms(500);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/vocab-load-all.png"));
    xc.close(w);
    // The first process must have ended before the next starts, so that the second one works from
    // what was left on disk.
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");

    Process q;
    ASSERT_TRUE(start(q, "/3.log"));
    w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/3.log");
    int top = face_top(w);
    e2e_sleep_ms(1500);
    // Load All ends with the toolbox toggled open; the TOOLS button closes it.
    xc.click(w, 30, top + 105);
    e2e_sleep_ms(800);
    XImageRgb img = xc.capture(w);
    // Measured after the toolbox has closed and before the clicks, so the growth counted below
    // comes from the K1 K2 sequence.
    int ink_before = text_ink(img, top);
    xc.click(w, key_x(K1), top + key_y(K1));
    e2e_sleep_ms(400);
    xc.click(w, key_x(K2), top + key_y(K2));
    for (int i = 0; i < 100; i++) {
        e2e_sleep_ms(50);
        img = xc.capture(w);
        if (text_ink(img, top) > ink_before + 150) break;
    }
    EXPECT_GT(text_ink(img, top), ink_before + 150) << "no text reached the text window";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/vocab-after-restart.png"));

    dump_all(w);
    // These four are compared whole with the first dump; the other three were only checked for not
    // being empty.
    for (int i : {0, 3, 5, 6}) EXPECT_EQ(dump(area, kFiles[i]), first[i]) << kFiles[i];
    xc.close(w);
    EXPECT_EQ(q.wait(10000), 0) << sb.read(sb.root() + "/3.log");
}

}  // namespace
