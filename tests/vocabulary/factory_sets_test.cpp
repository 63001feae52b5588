// The factory vocabulary sets the build writes: each loads into a user area, every key (or
// theme and word key) completes to its word, and its overlay picture is a 739 x 315 BMP
// (written to test-output as PNG to be looked at).

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/png.h"
#include "runtime/crt.h"
#include "tests/vocabulary/user_area_fixture.h"
#include "vocabulary/overlay.h"

namespace fs = std::filesystem;

namespace {

struct FactorySets : UserAreas {};

TEST_F(FactorySets, EachSetLoadsCompletesItsKeysAndHasItsPicture) {
    // For each set, loads it into user area 1, checks the settings and every stored sequence
    // against the key table, then decodes the overlay picture named by OVERLAY.1.
    struct Case {
        const char *folder, *picture, *name;
        int size, keys;
        bool sequenced;
    } cases[] = {
        {"Coralis1", "Coralis1", "Coralis 128 Single Hit", 1, 128, false},
        {"Coralis2", "Coralis2", "Coralis 128 Sequenced", 1, 120, true},
        {"32Loc1", "32Loc1", "32 Location Single Hit", 3, 32, false},
        {"32Loc2", "32Loc2", "32 Location Sequenced", 3, 28, true},
        {"DemoVOC\\Starter", "Starter", "Starter Demo", 3, 32, false},
    };
    std::error_code ec;
    // Copies the built sets into the test's own folder, where the loader looks for them and where
    // the files it writes can do no harm to the originals.
    fs::copy(KV_FACTORY_DIR, dir.path(), fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    for (const Case &c : cases) {
        ASSERT_EQ(ovl_load_blank(c.folder, c.size, 1), 1) << c.folder;
        EXPECT_STREQ(area_name, c.name);
        EXPECT_EQ(status.get(9, 0, 2), unsigned(c.size)) << c.folder;
        EXPECT_FALSE(status.bit(10, 3)) << "toolbox";
        EXPECT_EQ(status.get(10, 1, 2), unsigned(MODE_SEMBLEX));
        // Every stored sequence is made of key icons of the set's size and holds its label.
        int rows, cols;
        // Icons are numbered on a grid of 8 rows by 16 columns: the high four bits are the row,
        // the low four the column. A smaller overlay uses every n-th position; with 4 rows and 8
        // columns both steps are 2, so icon 0x22 fits and 0x12 does not.
        overlay_key_grid(c.size, &rows, &cols);
        int complete = 0;
        for (const Bytes &k : keys(COMM_AREA)) {
            ASSERT_EQ(k.size(), c.sequenced ? 2u : 1u) << c.folder;
            for (uint8_t icon : k) {
                EXPECT_EQ(keytab[icon][KEYREC_ICON], icon) << c.folder;
                EXPECT_EQ((icon >> 4) % (8 / rows), 0) << c.folder;
                EXPECT_EQ((icon & 15) % (16 / cols), 0) << c.folder;
            }
            if (c.sequenced) EXPECT_EQ(k[0] & 15, 0) << "a theme key of the first column";
            uint8_t *msg = nullptr;
            char label[DB_MAX_LABEL + 1] = "";
            int n = db_read(COMM_AREA, k.data(), int(k.size()), &msg, label, nullptr, nullptr);
            ASSERT_GT(n, 0);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(msg), size_t(n)), label);
            buf_free(&msg);
            complete++;
        }
        EXPECT_EQ(complete, c.keys) << c.folder;
        std::string overlay = dir.read("VOC/OVERLAY.1");
        EXPECT_EQ(overlay, std::string(c.picture) + ".BMP");
        std::vector<uint8_t> bmp;
        ASSERT_TRUE(file_read_all(dir.path() + "/OverlayBMP/" + overlay, bmp));
        // The fixed BMP headers take 54 bytes, so this must hold before the fields at 10, 18 and
        // 22 are read.
        ASSERT_GT(bmp.size(), 54u);
        auto u32 = [&](size_t at) {
            // The top byte is widened to unsigned before the shift by 24, which could overflow a
            // signed int.
            return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
                            uint32_t(bmp[at + 3]) << 24);
        };
        ASSERT_EQ(u32(18), 739u);
        ASSERT_EQ(u32(22), 315u);
        // Bottom-up rows of 739 * 3 bytes padded to 2220.
        std::vector<uint32_t> px(739 * 315);
        size_t off = u32(10);
        // Bounds the loop below: with this size no row can reach past the end of the buffer.
        ASSERT_EQ(bmp.size(), off + 2220u * 315u);
        for (int y = 0; y < 315; y++)
            for (int x = 0; x < 739; x++) {
                // The first row in the file is the bottom one, so picture row 0 is read from file
                // row 314. The bytes of a pixel come as blue, green, red and are packed as
                // 0xRRGGBB.
                const uint8_t *p = &bmp[off + size_t(314 - y) * 2220 + size_t(x) * 3];
                px[size_t(y * 739 + x)] = uint32_t(p[2] << 16 | p[1] << 8 | p[0]);
            }
        EXPECT_TRUE(
            png_write_rgb(test_output_dir() + "/set-" + c.picture + ".png", 739, 315, px.data()));
    }
}

}  // namespace
