#include "host/quorvel_mixer.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/mixer.h"

namespace {

// A control of 88 steps whose channels stand apart: any conversion through the 0..65535
// scale on the way back, or one value for all channels, shows.
struct MixerRestore : ::testing::Test {
    void SetUp() override {
        mixer_close();  // forget a mixer looked for before
        m.min = 0, m.max = 87;
        m.channels = {50, 31};
        plat_set_mixer(&m);
    }
    void TearDown() override {
        mixer_close();
        plat_set_mixer(nullptr);
    }
    FakeMixer m;
};

}  // namespace

TEST_F(MixerRestore, TheRawValuesOfEveryChannelComeBackExactly) {
    mixer_open();
    for (int level : {10, 3, 20, 0, 7}) mixer_set_volume(level);
    EXPECT_NE(m.channels, (std::vector<long>{50, 31}));  // the levels did change it
    mixer_close();
    EXPECT_EQ(m.channels, (std::vector<long>{50, 31}));
    EXPECT_EQ(m.closes, 1);
    // A second close writes nothing more.
    m.channels = {1, 2};
    mixer_close();
    EXPECT_EQ(m.channels, (std::vector<long>{1, 2}));
}
