// The BMP writer, the screen capture and how the graphics program is found and started.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "host/Kbd_Olay.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/resources.h"

namespace {

// The tests read and write the value ".BMP" under this key. It holds the graphics program's path
// followed by " ^.BMP", as in "/x/paint ^.BMP".
const char kExtensions[] =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Extensions";
// The question's shared tail. The tests put the application's name, or "default" when none is
// known, in front of it, so the leading space matters.
const char kQuestionEnd[] =
    " graphics program.\n\nDo you want to choose your own graphics program to use?";

// Reads two bytes, low byte first: E7 02 gives 0x02E7, which is 743. The uint8_t casts keep a byte
// of 0x80 or more from being sign-extended into the upper bits. Nothing checks the range here, so
// a caller has to check the string's size before it reads.
uint32_t u16(const std::string &b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
}
// The upper half is already a uint32_t when it is shifted, so a set top bit cannot overflow a
// signed int.
uint32_t u32(const std::string &b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// Makes a picture whose pixels tell where they came from: red is x + 1, green is y + 1 and blue is
// 0x33, so x = 4, y = 2 gives 0x050333. Swapped channels or a wrong row then show up in a
// comparison. From x = 255 on, the red part runs past bit 23, so a comparison by value is meant
// for narrow pictures.
RgbImage image(int w, int h) {
    RgbImage img;
    img.w = w, img.h = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.px.push_back(uint32_t(0x10000 * (x + 1) + 0x100 * (y + 1) + 0x33));
    return img;
}

// Fixture that gives a test its own data folder, registry file and PATH, and puts fakes in place
// of the window, message box, file dialog and process starter. A test scripts the fakes' answers,
// calls the host function, then looks at what the fakes recorded and at the files and registry
// value left behind.
class Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        // The environment, the registry and the hooks set here belong to the whole process, so
        // TearDown has to undo what a later test could trip over.
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.path() + "/share").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        std::filesystem::create_directories(dir.path() + "/bin");
        old_path = getenv("PATH") ? getenv("PATH") : "";
        // Only our own programs: no desktop's xdg-open or xdg-mime.
        setenv("PATH", (dir.path() + "/bin").c_str(), 1);
        // The fakes go in before app_early_init, so that whatever it may ask of the platform
        // reaches them and not a real desktop.
        plat_set_window(&win);
        plat_set_msgbox(&box);
        plat_set_file_dialog(&files);
        plat_set_fake_spawner(&runner);
        app_early_init();
        // A global that the program search sets. It is cleared so that a 1 left by an earlier test
        // is not taken for this test's result.
        bAssocFound = 0;
    }
    // The fakes are members and die with the fixture, so the platform layer must drop its pointers
    // to them here.
    void TearDown() override {
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        plat_set_file_dialog(nullptr);
        plat_set_fake_spawner(nullptr);
        setenv("PATH", old_path.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        // -1 lifts the write limit. Without this, a limit still in force would make the next
        // test's file writes fail.
        file_fail_after_bytes_for_test(-1);
        registry().clear();
    }
    // Writes the file first and sets its mode afterwards, because the program search has to find
    // an executable file. Returns the absolute path, the form in which the tests expect it in the
    // registry and in argv.
    std::string make_executable(const std::string &rel, const std::string &text = "#!/bin/sh\n") {
        dir.write(rel, text);
        chmod((dir.path() + "/" + rel).c_str(), 0755);
        return dir.path() + "/" + rel;
    }
    // A missing value comes back as an empty string, which is how the tables express that nothing
    // was registered.
    std::string registration() {
        std::string v;
        registry().get_string(kExtensions, ".BMP", v);
        return v;
    }
    std::string capture_path() { return dir.path() + "/ScreenCapture/SCREENDUMP.BMP"; }

    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
    FakeFileDialog files;
    FakeSpawner runner;
    std::string old_path;
};

// The writer is given just a name and works out the folder from it: SCREENDUMP.BMP goes to
// ScreenCapture, the overlay name to OverlayBMP.
TEST_F(Capture, HeaderFieldsByOffsetForBothSizesInUse) {
    struct Case {
        int w, h;
        const char *name, *folder;
        // Bytes of pixel data, which is the padded row times the height: 743 x 3 = 2229 is padded
        // to 2232, and 2232 x 578 = 1290096. Likewise 2220 x 315 = 699300.
        uint32_t image;
    } cases[] = {
        {743, 578, "SCREENDUMP.BMP", "ScreenCapture", 1290096},
        {739, 315, "Blank128.BMP", "OverlayBMP", 699300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(dir.path() + "/" + c.folder);
        RgbImage img = image(c.w, c.h);
        ASSERT_EQ(olay_save_bmp_file(c.name, olay_make_bmp_header(img), img), 1);
        std::string b = dir.read(std::string(c.folder) + "/" + c.name);
        // 54 is the 14-byte file header plus the 40-byte info header. The ASSERT stops the test on
        // a short file, before the reads by offset below could run past its end.
        ASSERT_EQ(b.size(), 54u + c.image);
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(u32(b, 2), 54u + c.image);  // bfSize
        EXPECT_EQ(u32(b, 6), 0u);             // reserved
        EXPECT_EQ(u32(b, 10), 54u);           // bfOffBits
        EXPECT_EQ(u32(b, 14), 40u);           // biSize
        EXPECT_EQ(u32(b, 18), uint32_t(c.w));
        // The height is stored as a positive number, which in a BMP means that the bottom row
        // comes first.
        EXPECT_EQ(u32(b, 22), uint32_t(c.h));
        EXPECT_EQ(u16(b, 26), 1u);   // planes
        EXPECT_EQ(u16(b, 28), 24u);  // bits per pixel
        EXPECT_EQ(u32(b, 30), 0u);   // uncompressed
        EXPECT_EQ(u32(b, 34), c.image);
        // In the BMP layout these two fields are the pixels per metre across and down. Both
        // pictures expect the same pair, so the values do not follow from the picture's size.
        EXPECT_EQ(u32(b, 38), 2573u);
        EXPECT_EQ(u32(b, 42), 2183u);
        EXPECT_EQ(u32(b, 46), 0u);  // colours used
        EXPECT_EQ(u32(b, 50), 0u);  // colours important
    }
}

// Every width modulo 4: rows bottom-up, blue, green, red, zero padding.
TEST_F(Capture, PixelRowsAreBottomUpBgrAndPadded) {
    std::filesystem::create_directories(dir.path() + "/OverlayBMP");
    // Widths 1 to 5 give rows of 3, 6, 9, 12 and 15 bytes, hence 1, 2, 3, 0 and 1 bytes of
    // padding.
    for (int w = 1; w <= 5; w++) {
        SCOPED_TRACE(w);
        const int h = 3;
        RgbImage img = image(w, h);
        ASSERT_EQ(olay_save_bmp_file("t.bmp", olay_make_bmp_header(img), img), 1);
        std::string b = dir.read("OverlayBMP/t.bmp");
        // Rounds up to a multiple of 4: for w = 3, 9 + 3 = 12 stays 12, and for w = 5, 15 + 3 = 18
        // becomes 16.
        size_t row = size_t(3 * w + 3) / 4 * 4;
        ASSERT_EQ(b.size(), 54 + row * h);
        EXPECT_EQ(u32(b, 34), row * h);
        for (int y = 0; y < h; y++) {
            // Picture row y is stored as row h - 1 - y. With w = 1 a row is 4 bytes, so the top
            // row, y = 0, starts at 54 + 2 x 4 = 62.
            size_t at = 54 + size_t(h - 1 - y) * row;
            for (int x = 0; x < w; x++) {
                uint32_t p = img.px[size_t(y * w + x)];
                // The casts cut one channel out of the 0xRRGGBB value: the low byte is blue, then
                // come green and red.
                EXPECT_EQ(uint8_t(b[at + 3 * x]), uint8_t(p));
                EXPECT_EQ(uint8_t(b[at + 3 * x + 1]), uint8_t(p >> 8));
                EXPECT_EQ(uint8_t(b[at + 3 * x + 2]), uint8_t(p >> 16));
            }
            for (size_t pad = size_t(3 * w); pad < row; pad++) EXPECT_EQ(b[at + pad], 0);
        }
    }
}

// A save that returns 0 must not have touched the file that was there before. The test goes
// through a refused name, a disk that fills up, a header that does not match the picture and a
// missing folder.
TEST_F(Capture, RefusedNamesAndFailedWritesLeaveTheOldFile) {
    std::filesystem::create_directories(dir.path() + "/OverlayBMP");
    dir.write("OverlayBMP/Mine.BMP", "old overlay");
    RgbImage img = image(739, 315);
    BmpInfoHeader h = olay_make_bmp_header(img);
    // A name may not be empty, be "..", or contain a slash; otherwise the file could land outside
    // its folder.
    for (const char *bad : {"../Mine.BMP", "a/b.BMP", "", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(olay_save_bmp_file(bad, h, img), 0);
    }
    // The disk fills inside the headers, then inside the pixels.
    for (long after : {20L, 54L + 5000L}) {
        SCOPED_TRACE(after);
        // 20 bytes end inside the 54 bytes of headers. 5054 bytes end 5000 into the pixels, which
        // is in the third row of 2220 bytes.
        file_fail_after_bytes_for_test(after);
        EXPECT_EQ(olay_save_bmp_file("Mine.BMP", h, img), 0);
        // The limit is global, so it is lifted before the next write is set up.
        file_fail_after_bytes_for_test(-1);
        EXPECT_EQ(dir.read("OverlayBMP/Mine.BMP"), "old overlay");
    }
    // A header that does not describe the picture is not written either.
    EXPECT_EQ(olay_save_bmp_file("Mine.BMP", olay_make_bmp_header(image(5, 5)), img), 0);
    EXPECT_EQ(dir.read("OverlayBMP/Mine.BMP"), "old overlay");
    // Without its folder nothing is made.
    std::filesystem::remove_all(dir.path() + "/OverlayBMP");
    EXPECT_EQ(olay_save_bmp_file("Mine.BMP", h, img), 0);
}

// Paints a known pattern on the device's screen, captures it and compares the file with the
// display pixel by pixel.
TEST_F(Capture, CaptureIsTheFaceWithItsLastColumnAndRowBlack) {
    {
        // The block ends the ScreenDC's life before the capture starts, so the test no longer
        // holds the screen while the program reads it.
        ScreenDC dc;
        uint32_t *px = dc.px();
        // Red depends on x, green on y, and blue is fixed and not zero. So a black pixel in the
        // file cannot have come from this pattern.
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++)
                px[y * SCREEN_W + x] =
                    uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | 0x5A;
    }
    // The count is taken after the pattern is drawn, so the check below sees just the paints that
    // the capture causes.
    int paints = win.paints;
    ASSERT_EQ(app_screen_capture(), 1);
    EXPECT_GT(win.paints, paints);
    std::string b = dir.read("ScreenCapture/SCREENDUMP.BMP");
    ASSERT_EQ(b.size(), 54u + 1290096u);
    const size_t row = 2232;  // 743 x 3 = 2229, padded
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x++) {
            size_t at = 54 + size_t(SCREEN_H - 1 - y) * row + 3 * size_t(x);
            // Puts the stored blue, green and red back into one 0xRRGGBB value, so that it can be
            // compared with disp_pixel directly.
            uint32_t got = uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 |
                           uint8_t(b[at]);
            // The last column and the last row are expected as 0 although the pattern drew a
            // colour there; the other pixels must match the display.
            uint32_t want = x == SCREEN_W - 1 || y == SCREEN_H - 1 ? 0 : disp_pixel(x, y);
            // ASSERT stops at the first wrong pixel. With EXPECT a shifted picture could report
            // hundreds of thousands of failures.
            ASSERT_EQ(got, want) << x << "," << y;
        }
    }
    char buf[261];
    // The capture records its file as the recent one under id 32721, the id with which the e-mail
    // command offers BMP files.
    ASSERT_NE(reg_get_recent_folder(buf, 32721), nullptr);
    EXPECT_EQ(std::string(buf), capture_path());

    // A folder that cannot be made: no file, 0.
    std::filesystem::remove_all(dir.path() + "/ScreenCapture");
    // A plain file now has the folder's name, so the folder cannot be created. The old folder has
    // to be removed first for this to work.
    dir.write("ScreenCapture", "a file in the way");
    EXPECT_EQ(app_screen_capture(), 0);
}

// How view_screen_print finds its program, as one table.
TEST_F(Capture, ScreenPrintFindsRegisteredPaintOrChosenProgram) {
    // The spaces in folder and file name check that a registered path is cut at " ^.BMP" and not
    // at its first space.
    const std::string spaced = make_executable("my apps/Paint It.sh");
    const std::string other = make_executable("other/draw");
    // Lets one row register its program through %KV_TEST_APPS%. The path is expanded to start the
    // program, while the registry keeps the text as written.
    setenv("KV_TEST_APPS", (dir.path() + "/my apps").c_str(), 1);
    enum Opener { None, Found };
    struct Case {
        const char *what;
        std::string reg;           // ".BMP" value before, empty: none
        Opener opener;             // xdg-open on PATH
        // Empty where no question is expected; a row with a question gives one answer.
        std::vector<int> answers;  // to the question
        std::string chosen;        // the chooser's answer
        bool spawn_ok;
        std::string box;    // the last box's text ("" none, "Q" the question alone)
        std::string run;    // the program started, "" none
        std::string after;  // the ".BMP" value after
        unsigned assoc;
    };
    const std::string opener_path = dir.path() + "/bin/xdg-open";
    const std::string cant_locate =
        "Cannot locate graphics program to display screen print bitmap.";
    // The rows follow the search. A registered program that exists is used without asking.
    // Otherwise, if there is an opener, the question comes: No takes the opener, Yes leads to the
    // chooser. With no opener the chooser comes at once. A program found this way is registered,
    // replacing a stale value; a cancelled chooser registers nothing. A program that fails to
    // start stays registered.
    std::vector<Case> cases = {
        {"valid registration",
         spaced + " ^.BMP",
         Found,
         {},
         "",
         true,
         "",
         spaced,
         spaced + " ^.BMP",
         1},
        {"registration with %",
         "%KV_TEST_APPS%/Paint It.sh  ^.BMP",
         Found,
         {},
         "",
         true,
         "",
         spaced,
         "%KV_TEST_APPS%/Paint It.sh  ^.BMP",
         1},
        {"missing program, No",
         dir.path() + "/gone ^.BMP",
         Found,
         {IDNO},
         "",
         true,
         "Q",
         opener_path,
         opener_path + " ^.BMP",
         1},
        {"none, No", "", Found, {IDNO}, "", true, "Q", opener_path, opener_path + " ^.BMP", 1},
        {"Yes, chosen", "", Found, {IDYES}, other, true, "Q", other, other + " ^.BMP", 1},
        {"Yes, cancelled", "", Found, {IDYES}, "", true, cant_locate, "", "", 0},
        {"no opener, chosen", "", None, {}, other, true, "", other, other + " ^.BMP", 1},
        {"no opener, cancelled", "", None, {}, "", true, cant_locate, "", "", 0},
        {"cannot start",
         spaced + " ^.BMP",
         Found,
         {},
         "",
         false,
         "Cannot open graphics program to display screen print bitmap.",
         spaced,
         spaced + " ^.BMP",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one registry, one bin folder and one set of fakes, so what the row before
        // left in them is cleared first.
        registry().delete_value(kExtensions, ".BMP");
        if (!c.reg.empty()) registry().set_string(kExtensions, ".BMP", c.reg);
        std::filesystem::remove(opener_path);
        if (c.opener == Found) make_executable("bin/xdg-open");
        box.shown.clear();
        box.answers = c.answers;
        // An empty answer stands for a cancelled chooser.
        files.answers = {c.chosen};
        files.open_requests.clear();
        runner.calls.clear();
        runner.result = c.spawn_ok;

        view_screen_print();

        EXPECT_TRUE(std::filesystem::exists(capture_path()));
        if (c.box.empty()) {
            // The text after << is evaluated only when the check fails, so box.shown[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(box.shown.empty()) << box.shown[0].text;
        } else {
            ASSERT_FALSE(box.shown.empty());
            const FakeMsgBox::Shown &first = box.shown[0];
            if (c.box == "Q") {
                EXPECT_EQ(first.text,
                          std::string("Screen print bitmap will be displayed in the default") +
                              kQuestionEnd);
                EXPECT_EQ(first.flags, PMB_YESNO | PMB_ICONINFORMATION);
                EXPECT_EQ(box.shown.size(), 1u);
            } else {
                // The last box is looked at because the question may come before it: "Yes,
                // cancelled" shows the question first and then this message.
                EXPECT_EQ(box.shown.back().text, c.box);
                EXPECT_EQ(box.shown.back().flags, PMB_OK | PMB_ICONINFORMATION);
            }
            EXPECT_EQ(first.caption, "Kelvador ZAVO");
        }
        if (c.run.empty()) {
            EXPECT_TRUE(runner.calls.empty());
        } else {
            ASSERT_EQ(runner.calls.size(), 1u);
            // Exactly two arguments, so neither path was split at its spaces. In "cannot start"
            // the call is recorded as well, although the spawner reports failure.
            EXPECT_EQ(runner.calls[0].argv, (std::vector<std::string>{c.run, capture_path()}));
        }
        EXPECT_EQ(registration(), c.after);
        // Not reset between rows: a row that expects 0 after one that expects 1 shows that the
        // search also clears it.
        EXPECT_EQ(bAssocFound, c.assoc);
    }
    unsetenv("KV_TEST_APPS");
}

TEST_F(Capture, QuestionNamesTheDesktopDefaultApplication) {
    make_executable("bin/xdg-open");
    // Prints the desktop file's name for exactly this query and nothing for another one. PATH
    // holds just the test's bin folder, so the script gets by with commands that the shell has
    // built in.
    make_executable(
        "bin/xdg-mime",
        "#!/bin/sh\n[ \"$*\" = 'query default image/bmp' ] && echo fake-paint.desktop\n");
    // Two names must be passed over: the one in the group before [Desktop Entry] and the German
    // one. The file lies where XDG_DATA_HOME points, under applications.
    dir.write("share/applications/fake-paint.desktop",
              "[Desktop Action New]\nName=Not This\n[Desktop Entry]\nType=Application\n"
              "Name=Fake P\xc3\xa4int\nName[de]=Nicht\n");
    box.answers = {IDNO};
    char buf[PROGRAM_PATH_SIZE];
    EXPECT_EQ(find_paint_program(buf, 1), 1);
    ASSERT_EQ(box.shown.size(), 1u);
    // The name is UTF-8 in the desktop file and one byte per character in the box: C3 A4 becomes
    // E4.
    EXPECT_EQ(
        box.shown[0].text,
        std::string("Screen print bitmap will be displayed in the Fake P\xe4int") + kQuestionEnd);
    // The desktop's application is just named in the question; the program handed back is still
    // the opener.
    EXPECT_EQ(std::string(buf), dir.path() + "/bin/xdg-open");
}

TEST_F(Capture, MenuChooserKeepsOrRecordsTheProgram) {
    const std::string current = make_executable("apps/paint");
    const std::string other = make_executable("apps/other paint");
    make_executable("bin/xdg-open");
    // Nothing set yet: the desktop's opener is set without a dialog.
    EXPECT_EQ(choose_graphics_program(nullptr), 1);
    EXPECT_TRUE(files.open_requests.empty());
    EXPECT_EQ(registration(), dir.path() + "/bin/xdg-open ^.BMP");

    // Cancelling returns 0 and keeps the registered program. Choosing the current program again
    // counts as a choice and returns 1.
    struct Case {
        const char *what;
        std::string answer;
        int result;
        std::string after;
    } cases[] = {
        {"cancelled", "", 0, current},
        {"the current program", current, 1, current},
        {"another program", other, 1, other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        registry().set_string(kExtensions, ".BMP", current + " ^.BMP");
        files.answers = {c.answer};
        files.open_requests.clear();
        EXPECT_EQ(choose_graphics_program(nullptr), c.result);
        ASSERT_EQ(files.open_requests.size(), 1u);
        const OpenFileRequest &r = files.open_requests[0];
        EXPECT_EQ(r.title, "Select a Graphics program");
        ASSERT_EQ(r.filters.size(), 1u);
        EXPECT_EQ(r.filters[0].name, "Graphics Programs");
        EXPECT_TRUE(r.filters[0].executables_only);
        EXPECT_EQ(r.start_folder, "/usr/bin");  // no installation folder recorded
        EXPECT_EQ(registration(), c.after + " ^.BMP");
        // Holds for the cancelled row too, since a usable program is still registered.
        EXPECT_EQ(bAssocFound, 1u);
    }

    // With a buffer the choice is handed back; the installation folder is shown first.
    std::filesystem::create_directories(dir.path() + "/opt/Kelvador");
    // The recorded location ends in ZAVO/bin, but the dialog is expected to start two levels up in
    // opt/Kelvador, the one folder of that path that is on disk.
    registry().set_string("HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\Install",
                          "Location", dir.path() + "/opt/Kelvador/ZAVO/bin");
    files.answers = {current};
    files.open_requests.clear();
    char buf[PROGRAM_PATH_SIZE] = "";
    EXPECT_EQ(choose_graphics_program(buf), 1);
    EXPECT_EQ(std::string(buf), current);
    ASSERT_EQ(files.open_requests.size(), 1u);
    EXPECT_EQ(files.open_requests[0].start_folder, dir.path() + "/opt/Kelvador");
}

}  // namespace
