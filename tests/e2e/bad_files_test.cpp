// The real program on damaged, missing and hostile start files, and its ending on SIGTERM
// whatever it waits for.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "platform/path.h"
#include "runtime/buffer.h"
#include "tests/e2e/app_fixture.h"
#include "vocabulary/dbase.h"

namespace fs = std::filesystem;

namespace {

// The files of the start user area that hold what the user made.
const char *const kUserFiles[] = {"VOC/SEMBLEX.1", "VOC/SPELL.1",  "VOC/DECTALK",
                                  "VOC/IR",        "VOC/NB.1",     "VOC/ACT.1",
                                  "VOC/ICONTAB.1", "VOC/KEYTAB.1", "VOC/AREA.1"};

std::string slurp(const std::string &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void put(const std::string &p, const std::string &bytes) {
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

struct Faults : AppTest {
    // A first start writes the factory files; forty messages are stored beside them.
    void seed() {
        ASSERT_TRUE(run_and_close("/seed.log")) << sb.read(sb.root() + "/seed.log");
        path_set_data_folder(sb.app_data());
        db_init(1);
        ASSERT_EQ(db_load_user_area(nullptr), 1);
        for (int i = 0; i < 40; i++) {
            uint8_t key[] = {uint8_t(1 + i % 8), uint8_t(1 + i / 8)};
            std::string text = "message " + std::to_string(i);
            ASSERT_EQ(db_store(1, key, 2, reinterpret_cast<const uint8_t *>(text.data()),
                               int(text.size()), nullptr, nullptr, 0),
                      DB_OK);
        }
        db_save_all(0, 0);
        db_free();
        snapshot = sb.root() + "/snapshot";
        fs::create_directories(snapshot);
        fs::copy(sb.app_data(), snapshot + "/data", fs::copy_options::recursive);
        fs::copy(sb.registry_file(), snapshot + "/registry.reg");
    }
    void restore() {
        fs::remove_all(sb.app_data());
        fs::copy(snapshot + "/data", sb.app_data(), fs::copy_options::recursive);
        fs::remove_all(sb.registry_file());
        fs::remove_all(sb.registry_file() + ".bad");
        fs::copy(snapshot + "/registry.reg", sb.registry_file());
    }
    std::string saved(const char *rel) { return slurp(snapshot + "/data/" + rel); }
    // The settings file, holding what a start clears (byte 187's low bits): settings left as
    // the file holds them are not written again, these must be.
    std::string status_to_save() {
        std::string p = sb.app_data() + "/VOC/STATUS.1", b = slurp(p);
        if (b.size() > 187) b[187] = char(b[187] | 0x0F);
        put(p, b);
        return p;
    }

    // Starts the program and waits for its face or a box of its start-up; then SIGTERM. The
    // exit status within 10 s of the signal, or a text saying what went wrong.
    std::string start_then_sigterm(const std::string &log) {
        Process p;
        if (!start(p, log)) return "no start";
        bool seen = false;
        for (int i = 0; i < 300 && !seen && p.running(); i++) {
            // The Welcome box of a first start (a registry without the key) opens before the
            // title names the user area.
            seen = !xc.find_windows("User Area").empty() ||
                   !xc.find_windows("Program Error!").empty() ||
                   !xc.find_windows("Welcome - ").empty();
            if (!seen) e2e_sleep_ms(50);
        }
        if (!seen) return "neither face nor box: " + sb.read(sb.root() + log);
        p.terminate(SIGTERM);
        int rc = p.wait(10000);
        return rc == 0 ? "" : "status " + std::to_string(rc) + ": " + sb.read(sb.root() + log);
    }
    std::string snapshot;
};

// ---- one table of bad start files, for each file read at start

enum Kind { MISSING, FOLDER, DANGLING, DEV_ZERO, FIFO, HUGE, TRUNCATED, RANDOM };
const char *const kKindNames[] = {"missing", "a folder", "a dangling link", "/dev/zero",
                                  "a FIFO",  "100 MB",   "truncated",       "random bytes"};

struct BadStartFile : Faults, ::testing::WithParamInterface<const char *> {
    std::string path() {
        std::string rel = GetParam();
        return rel == "registry" ? sb.registry_file() : sb.app_data() + "/" + rel;
    }
    // Puts the bad file in place; what a content kind wrote there.
    std::string make(Kind k, int seed) {
        std::string p = path(), old = slurp(p);
        fs::remove_all(p);
        fs::create_directories(fs::path(p).parent_path());
        switch (k) {
            case MISSING:
                return "";
            case FOLDER:
                fs::create_directory(p);
                return "";
            case DANGLING:
                fs::create_symlink(p + ".gone", p);
                return "";
            case DEV_ZERO:
                fs::create_symlink("/dev/zero", p);
                return "";
            case FIFO:
                mkfifo(p.c_str(), 0600);
                return "";
            case HUGE:
                put(p, old);
                fs::resize_file(p, 100u << 20);
                return "";
            case TRUNCATED: {
                std::string half = old.empty() ? "x" : old.substr(0, old.size() / 2);
                put(p, half);
                return half;
            }
            case RANDOM: {
                std::mt19937 rng{unsigned(seed)};
                std::string r(3000, '\0');
                for (char &c : r) c = char(rng());
                put(p, r);
                return r;
            }
        }
        return "";
    }
};

}  // namespace

TEST_P(BadStartFile, NeverHangsLosesNoOtherFileAndEndsOnSigterm) {
    seed();
    std::string rel = GetParam();
    for (int k = MISSING; k <= RANDOM; k++) {
        restore();
        std::string what = rel + " as " + kKindNames[k];
        std::string placed = make(Kind(k), k);
        fs::file_type type = fs::symlink_status(path()).type();
        std::string log = "/bad-" + std::to_string(k) + ".log";
        EXPECT_EQ(start_then_sigterm(log), "") << what;
        // The user's other files are as they were.
        for (const char *f : kUserFiles) {
            if (rel != f) {
                EXPECT_EQ(slurp(sb.app_data() + "/" + f), saved(f)) << what << ": " << f;
            }
        }
        // The bad file itself is where it was, or kept aside as ".bad". A file the program
        // read (the settings, KV.INI with whatever lines it holds) is written again whole;
        // the marker slp.flg is removed once seen.
        std::string p = path();
        if (k == MISSING) continue;
        bool content = k == HUGE || k == TRUNCATED || k == RANDOM;
        if (content && (rel == "VOC/STATUS.1" || rel == "VOC/KV.INI")) {
            if (k == HUGE) {
                EXPECT_EQ(fs::file_size(p + ".bad"), 100u << 20) << what;
            }
            std::string now = slurp(p);
            EXPECT_TRUE(rel == "VOC/KV.INI" ? now.rfind("[Globals]\r\n", 0) == 0
                                            : now.size() == 4 * 194)
                << what;
            continue;
        }
        if (content && rel == "slp.flg") {
            EXPECT_FALSE(fs::exists(p)) << what;
            continue;
        }
        bool same = fs::symlink_status(p).type() == type &&
                    (placed.empty() || slurp(p) == placed) &&
                    (k != HUGE || fs::file_size(p) == 100u << 20);
        bool kept = fs::symlink_status(p + ".bad").type() == type &&
                    (placed.empty() || slurp(p + ".bad") == placed);
        EXPECT_TRUE(same || kept) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(StartFiles, BadStartFile,
                         ::testing::Values("VOC/KV.INI", "VOC/STATUS.1", "VOC/SEMBLEX.1",
                                           "VOC/SPELL.1", "VOC/DECTALK", "VOC/IR", "VOC/NB.1",
                                           "VOC/ACT.1", "VOC/ICONTAB.1", "VOC/KEYTAB.1",
                                           "VOC/AREA.1", "VOC/DATA.LOG", "RegKey.txt",
                                           "VoiceDef1.txt", "slp.flg", "VOC/REPORTING.OFF",
                                           "registry"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string n;
                             for (const char *c = info.param; *c; c++)
                                 n += isalnum((unsigned char)*c) ? *c : '_';
                             return n;
                         });

// ---- SIGTERM while the program waits for an answer

TEST_F(Faults, SigtermAnswersAStartUpBoxAndStillSaves) {
    seed();
    struct Case {
        const char *what, *file;
        std::string bytes;  // empty: the file is removed
    } cases[] = {
        {"a password over 15 characters", "VOC/KV.INI",
         "[Globals]\r\nSysLockPassword=sixteen-letters!\r\n"},
        {"a missing key table", "VOC/KEYTAB.1", ""},
        {"an area file larger than its block", "VOC/SEMBLEX.1",
         "\x55" + std::string(1100000, '\0')},
    };
    for (const Case &c : cases) {
        restore();
        std::string p = sb.app_data() + "/" + c.file;
        fs::remove(p);
        if (!c.bytes.empty()) put(p, c.bytes);
        std::string status = status_to_save();
        auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(status, before);

        Process proc;
        ASSERT_TRUE(start(proc, "/box.log"));
        unsigned long box = xc.find_window("Program Error!", 10000);
        ASSERT_NE(box, 0u) << c.what << sb.read(sb.root() + "/box.log");
        xc.save_png(box, e2e_output_dir() + "/faults-start-box.png");
        proc.terminate(SIGTERM);
        EXPECT_EQ(proc.wait(10000), 0) << c.what << sb.read(sb.root() + "/box.log");
        // The power-off went on: the settings were written.
        EXPECT_GT(fs::last_write_time(status), before) << c.what;
        for (const char *f : kUserFiles) {
            if (std::string(c.file) != f) {
                EXPECT_EQ(slurp(sb.app_data() + "/" + f), saved(f)) << c.what;
            }
        }
    }
}

TEST_F(Faults, AFailedSaveAtPowerOffNeverWaitsForAKeyOnSigterm) {
    seed();
    for (bool close_first : {false, true}) {
        restore();
        // VOC is a plain file: nothing under it can be read or written.
        fs::remove_all(sb.app_data() + "/VOC");
        put(sb.app_data() + "/VOC", "not a folder");
        Process p;
        ASSERT_TRUE(start(p, "/save.log"));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u) << sb.read(sb.root() + "/save.log");
        if (close_first) {
            // The area's overlay name cannot be read either, so a start-up report is up: a
            // close request answers it and powers off. Reporting stays off after a start-up
            // report, so the failed save does not wait for a key, and the program ends.
            ASSERT_NE(xc.find_window("Program Error!", 5000), 0u) << sb.read(sb.root() + "/save.log");
            xc.close(w);
            for (int i = 0; i < 100 && p.running(); i++) e2e_sleep_ms(100);
            EXPECT_FALSE(p.running());
        }
        p.terminate(SIGTERM);
        EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/save.log");
        EXPECT_NE(sb.read(sb.root() + "/save.log").find("Program error"), std::string::npos);
        EXPECT_EQ(slurp(sb.app_data() + "/VOC"), "not a folder");
    }
}

TEST_F(Faults, ACloseRequestAnswersAStartUpBoxAndPowersOff) {
    seed();
    restore();
    fs::remove(sb.app_data() + "/VOC/KEYTAB.1");
    std::string status = status_to_save();
    auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(status, before);
    Process p;
    ASSERT_TRUE(start(p, "/close-box.log"));
    ASSERT_NE(xc.find_window("Program Error!", 10000), 0u) << sb.read(sb.root() + "/close-box.log");
    std::vector<unsigned long> face = xc.find_windows("Kelvador ZAVO");
    ASSERT_FALSE(face.empty());
    xc.close(face[0]);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/close-box.log");
    EXPECT_GT(fs::last_write_time(status), before);  // the power-off saved
}

TEST_F(Faults, SigtermWithTheFileMenuOpenEnds) {
    seed();
    restore();
    Process p;
    ASSERT_TRUE(start(p, "/menu.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u);
    e2e_sleep_ms(300);
    xc.click(w, 18, 10);  // "File" on the menu bar
    e2e_sleep_ms(500);
    xc.save_png(w, e2e_output_dir() + "/faults-file-menu.png");
    p.terminate(SIGTERM);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/menu.log");

    // The same with a close request.
    Process q;
    ASSERT_TRUE(start(q, "/menu2.log"));
    w = wait_window();
    ASSERT_NE(w, 0u);
    e2e_sleep_ms(300);
    xc.click(w, 18, 10);
    e2e_sleep_ms(500);
    xc.close(w);
    EXPECT_EQ(q.wait(10000), 0) << sb.read(sb.root() + "/menu2.log");
}

TEST_F(Faults, AStartRemovesTheTempFilesOfInterruptedSavesOnly) {
    seed();
    restore();
    std::string data = sb.app_data(), reg = fs::path(sb.registry_file()).parent_path();
    const std::string stale[] = {data + "/VOC/SEMBLEX.1.tmp-a1B2c3",
                                 data + "/VOC/KV.INI.tmp-ZZZZZZ", data + "/RegKey.txt.tmp-000000",
                                 data + "/VOC/Default/IR.tmp-abcdef",
                                 reg + "/registry.reg.tmp-q9w8e7"};
    const std::string kept[] = {data + "/VOC/SEMBLEX.1.tmp-a1B2", data + "/VOC/notes.tmp-abcdefg",
                                data + "/VOC/SEMBLEX.1.bak"};
    for (const std::string &f : stale) put(f, "half a save");
    for (const std::string &f : kept) put(f, "mine");
    Process p;
    ASSERT_TRUE(start(p, "/temps.log"));
    ASSERT_NE(wait_window(), 0u);
    for (const std::string &f : stale) EXPECT_FALSE(fs::exists(f)) << f;
    for (const std::string &f : kept) EXPECT_EQ(slurp(f), "mine") << f;
    p.terminate(SIGTERM);
    EXPECT_EQ(p.wait(10000), 0);
}

TEST_F(Faults, WithoutASoundCardAlsaSaysOneLinePerDevice) {
    seed();
    restore();
    // ALSA's own configuration alone, as on a machine that may have no card at all.
    put(sb.config_home() + "/alsa/asoundrc", "");
    Process p;
    ASSERT_TRUE(start(p, "/alsa.log"));
    // The face, or the box that says no wave device opened: its window carries the name too.
    ASSERT_NE(xc.find_window("Kelvador ZAVO", 10000), 0u);
    e2e_sleep_ms(1500);
    p.terminate(SIGTERM);
    EXPECT_EQ(p.wait(10000), 0);
    std::string log = sb.read(sb.root() + "/alsa.log");
    int lines = 0;
    for (size_t at = 0; (at = log.find("ALSA", at)) != std::string::npos; at++) lines++;
    EXPECT_LE(lines, 2) << log;  // the PCM and the mixer, once each
    EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
}
