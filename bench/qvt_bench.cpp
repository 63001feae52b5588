// A timed driver for memory transfer: the save and the load of a full device (six areas of
// messages, activities, notebooks, recordings and imported icons), and the record coding
// alone beside a plain copy of the same bytes through the same file layer. Run by hand from
// the build folder (it reads ../data or data for the dictionary files).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "ui/display.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"
#include "vocabulary/user_area.h"

namespace fs = std::filesystem;

namespace {

// The steady clock cannot be set back or forward while the program runs, so the spans measured
// from t0 are never negative. The result keeps fractions of a second.
double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Parent folders are made first, because the callers name files in folders such as Notebooks/3
// that may not exist yet.
void write(const std::string &root, const std::string &rel, const std::string &bytes) {
    fs::path p = fs::path(root) / rel;
    fs::create_directories(p.parent_path());
    file_write_atomic(p.string(), bytes.data(), bytes.size());
}

// One user area filled: area 1 messages (some long), key assignments, activities,
// notebooks and recordings.
void fill_area(const std::string &root, int area, std::mt19937 &rng) {
    // Every message below is a prefix of this one text. The longest takes 600 bytes, well inside
    // the 8000.
    std::string text(8000, 0);
    for (char &c : text) c = char('a' + rng() % 26);
    for (int i = 0; i < 4000; i++) {
        uint8_t key[3] = {uint8_t(rng() % 128), uint8_t(rng() % 128), uint8_t(rng() % 128)};
        // Every 50th message is 600 bytes, 80 of the 4000; the others are 20 to 79 bytes.
        int len = i % 50 == 0 ? 600 : 20 + int(rng() % 60);
        db_store(COMM_AREA, key, 3, reinterpret_cast<const uint8_t *>(text.data()), len, nullptr,
                 nullptr, 0);
    }
    for (int i = 0; i < 300; i++) {
        // The index is split over two bytes that stay below 128, so the 300 keys are distinct: i =
        // 299 gives {2, 43}.
        uint8_t key[2] = {0, uint8_t(i % 128)};
        key[0] = uint8_t(i / 128);
        db_store(SPELL_AREA, key, 2, reinterpret_cast<const uint8_t *>(text.data()), 40, nullptr,
                 nullptr, 0);
    }
    for (int a = 0; a < 20; a++)
        for (int k = 0; k < 64; k++) {
            // Key number k becomes a pair of digits from 0 to 7, so k = 10 gives 1, 2 and k = 63
            // gives 7, 7.
            uint8_t key[4] = {0, uint8_t(a), uint8_t(k / 8), uint8_t(k % 8)};
            db_store(ACT_AREA, key, 4, reinterpret_cast<const uint8_t *>(text.data()), 30, "Label",
                     "ICON", 0);
        }
    for (int n = 0; n < 5; n++) {
        uint8_t rec[NB_RECORD_SIZE] = {};
        std::string name = "book" + std::to_string(n);
        nbrec::set_u16(rec, nbrec::SIZE, NB_RECORD_SIZE);
        // This length must match the 50000 bytes written to the notebook's text file below.
        nbrec::set_i32(rec, nbrec::TEXTLEN, 50000);
        rec[nbrec::TYPE] = NB_TYPE_NOTEBOOK;
        nbrec::set_name(rec, name.c_str());
        nb_build_index(0);
        nb_create_record(rec);
        write(root, "Notebooks/" + std::to_string(area) + "/" + name + ".nbk.txt",
              std::string(50000, 'n'));
    }
    for (int n = 0; n < 3; n++)
        write(root, "RSP/" + std::to_string(area) + "/M0" + std::to_string(n) + "01.WAV",
              std::string(200000, char(n)));
}

// No window system delivers ticks here, so each pump runs the timers once and returns without
// waiting. That leaves wake with nothing to interrupt.
struct TickPump : PumpBackend {
    void pump(bool) override { timer_interrupt(); }
    void wake() override {}
};

}  // namespace

int main() {
    std::string tmpl = (fs::temp_directory_path() / "kvqvt-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so root may be copied from tmpl only after this call.
    if (!mkdtemp(tmpl.data())) return 1;
    const std::string root = tmpl;
    path_set_data_folder(root);
    fs::create_directories(root + "/VOC");
    // The dictionary folder is found relative to the working directory. If neither place holds the
    // files, copy_file throws before anything is timed.
    const char *src = access("../data/VOC/WP_DICT.ENG", 0) == 0 ? "../data/VOC/" : "data/VOC/";
    for (const char *f : {"WP_DICT.ENG", "WP_REC.ENG"})
        fs::copy_file(std::string(src) + f, root + "/VOC/" + f, fs::copy_options::overwrite_existing);

    s_idThreadMain = plat_thread_id();
    plat_set_main_thread(s_idThreadMain);
    buf_init_guards();
    settings_factory_defaults(0);
    init_screen();
    db_init(1);
    wp_dict_init(1);
    TickPump pump;
    plat_set_pump(&pump);
    FakeFileDialog dialog;
    plat_set_file_dialog(&dialog);

    // The fixed seed gives the same data in each run, so that timings can be compared.
    std::mt19937 rng(11);
    for (int a = 1; a <= 6; a++) {
        // db_store is given no user area number, so the area must be current before it is filled;
        // fill_area uses its number only for folder names.
        if (a != globals.Area.value) area_switch(a, 0, 0);
        fill_area(root, a, rng);
    }
    for (int i = 0; i < 20; i++) {
        std::string name = "IMP" + std::to_string(i);
        write(root, std::string("Icons/I/M/") + name + ".TVN", std::string(3000, 'i'));
    }
    area_switch(1, 0, 0);

    const std::string file = root + "/device.qvt";
    // The answer is put in place before the clock starts, and again before the load.
    dialog.answers = {file};
    auto t0 = std::chrono::steady_clock::now();
    qvt_save(0);
    double save_s = seconds_since(t0);
    std::error_code ec;
    // With ec given, a missing file does not throw; the size then comes out as -1 in the printout.
    long size = long(fs::file_size(file, ec));

    qvt_option = 2;
    dialog.answers = {file};
    t0 = std::chrono::steady_clock::now();
    int loaded = qvt_load(0, 0);
    double load_s = seconds_since(t0);
    printf("whole device: %ld bytes in the file\n", size);
    printf("  save %7.3f s  (%6.1f MB/s of file)\n", save_s, double(size) / 1e6 / save_s);
    printf("  load %7.3f s  (%6.1f MB/s of file)%s\n", load_s, double(size) / 1e6 / load_s,
           loaded ? "" : "  FAILED");

    // The coding alone: 20 MB of data bytes as 'm' records of 250 bytes, against the same
    // bytes written plainly through the atomic file writer, then read back both ways.
    std::string data(20u << 20, 0);
    for (char &c : data) c = char(rng());
    const std::string coded = root + "/coded.qvt", plain = root + "/plain.bin";
    t0 = std::chrono::steady_clock::now();
    qvt_open_output(coded);
    const uint8_t key[3] = {1, 2, 3};
    // The 20971520 bytes make 83886 whole records; the last 20 bytes are left out of the coded
    // file but are in the plain one.
    for (size_t at = 0; at + 250 <= data.size(); at += 250)
        qvt_send_vocab('m', key, 3, reinterpret_cast<const uint8_t *>(data.data()) + at, 250);
    // Closing is part of the timed span, so work left until then counts as writing.
    qvt_close(1);
    double enc_s = seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    file_write_atomic(plain, data.data(), data.size());
    double copy_s = seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    qvt_open_input(coded);
    // The loop stops at the first result other than 1, and the printed count shows how far it
    // came.
    long records = 0;
    while (qvt_get_record() == 1) records++;
    qvt_close_input();
    double dec_s = seconds_since(t0);
    t0 = std::chrono::steady_clock::now();
    std::vector<uint8_t> back;
    file_read_all(plain, back);
    double read_s = seconds_since(t0);
    // These are decimal megabytes: the 20 MB buffer counts as 20.97 and prints as 21.
    double mb = double(data.size()) / 1e6;
    printf("record coding of %.0f MB of data (%ld records):\n", mb, records);
    printf("  write records %6.1f MB/s   plain write %7.1f MB/s\n", mb / enc_s, mb / copy_s);
    printf("  read records  %6.1f MB/s   plain read  %7.1f MB/s\n", mb / dec_s, mb / read_s);

    // The dialog and the pump are locals of main, so they are unregistered before they go out of
    // scope.
    plat_set_file_dialog(nullptr);
    plat_set_pump(nullptr);
    fs::remove_all(root, ec);
    return 0;
}
