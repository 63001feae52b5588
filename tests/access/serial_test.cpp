#include "access/serial.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/learnir.h"
#include "access/review.h"
#include "access/serial_text.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"
#include "ui/outmenu.h"

namespace {

std::vector<std::string> *g_typed = nullptr;

}  // namespace

// What serial_send_buffer hands the keyboard-emulation interpreter (see CMakeLists.txt).
extern "C" void __real__Z16kbdemu_type_textPKc(const char *text);
extern "C" void __wrap__Z16kbdemu_type_textPKc(const char *text) {
    if (!g_typed) return __real__Z16kbdemu_type_textPKc(text);
    g_typed->emplace_back(text);
}

namespace {

enum { HOST_IBM = 0, HOST_NEWER_MAC = 2, HOST_INTERNAL = 3 };
enum { OUT_RS232 = 0, OUT_USB = 1, OUT_INFRARED = 2, OUT_IRDA = 3 };

struct OutputStream : ::testing::Test {
    void SetUp() override {
        reset_device_screen_for_test(true);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        serial_reset_for_test();
        IrdaLink::Reset();
        g_typed = &typed;
        host(HOST_INTERNAL);
        status.set_bit(133, 4, true);  // Output ON
    }
    void TearDown() override {
        g_typed = nullptr;
        EXPECT_EQ(buf_used_count(BUF8K), 0);
        EXPECT_EQ(buf_used_count(BUF256), 0);
        getnext_reset_for_test();
        menu_reset_for_test();
        plat_set_window(nullptr);
        timer_reset_all_for_test();
    }
    static void host(int type) { status.set(134, 2, 3, unsigned(type)); }
    static void method(int m) { status.set(134, 4, 5, unsigned(m)); }
    // The bytes the interpreter received, joined.
    std::string out() const {
        std::string s;
        for (const std::string &t : typed) s += t;
        return s;
    }
    int send(const std::string &bytes) {
        std::vector<uint8_t> b(bytes.begin(), bytes.end());
        return serial_send_buffer(b.data(), int(b.size()), 0);
    }

    std::vector<std::string> typed;
    FakeWindow win;
    ReportCatcher reports;
};

TEST_F(OutputStream, LineEndsFollowAutoLineFeed) {
    struct Case {
        bool auto_lf;
        std::string in, out;
    };
    const Case cases[] = {
        {true, "A\rB", "A\r\nB"},    {true, "A\r", "A\r\n"},      {true, "A\r\nB", "A\r\nB"},
        {true, "\nA", "\nA"},        {false, "A\r\nB", "A\rB"},   {false, "\nA\n", "\nA\n"},
        {false, "A\r\r\n", "A\r\r"}, {false, "\r\n\r\n", "\r\r"},
    };
    for (const Case &c : cases) {
        typed.clear();
        status.set_bit(133, 7, c.auto_lf);
        EXPECT_EQ(send(c.in), 0);  // INTERNAL answers 0
        EXPECT_EQ(out(), c.out) << "auto LF " << c.auto_lf << " on "
                                << testing::PrintToString(c.in);
    }
}

TEST_F(OutputStream, TheCharacterSetMapsBytes) {
    // 0xAA goes out as 0 (which ends the typed text), 0xF0 as 0x80, in both sets; the ASCII
    // set sends the older devices' codes.
    struct Case {
        bool ansi;
        uint8_t in, out;
    };
    const Case cases[] = {
        {false, 199, 128}, {false, 249, 130},   {false, 223, 223},  {false, 32, 32},
        {false, 172, 170}, {false, 0xF0, 0x80}, {true, 0xF0, 0x80}, {true, 199, 199},
        {true, 249, 249},  {false, 'a', 'a'},
    };
    for (const Case &c : cases) {
        typed.clear();
        status.set_bit(134, 1, c.ansi);
        uint8_t b[3] = {'x', c.in, 'y'};
        serial_send_buffer(b, 3, 0);
        EXPECT_EQ(out(), std::string("x") + char(c.out) + "y") << int(c.in) << " ansi " << c.ansi;
    }
    // The reverse table itself: 170 would go out as 166, but 0xAA never reaches it.
    EXPECT_EQ(serial_reverse_char(170), 166);
    EXPECT_EQ(serial_reverse_char(128), 128);  // no entry gives 128
    for (bool ansi : {false, true}) {
        typed.clear();
        status.set_bit(134, 1, ansi);
        uint8_t b[3] = {'x', 0xAA, 'y'};
        serial_send_buffer(b, 3, 0);
        EXPECT_EQ(out(), "xy");  // the 0 byte cannot be typed
    }
}

TEST_F(OutputStream, RoutingFollowsTheSettings) {
    host(HOST_IBM);
    method(OUT_USB);  // no USB link: on to the closed main port
    EXPECT_EQ(send("abc"), 0);
    method(OUT_RS232);
    EXPECT_EQ(send("abc"), 0);
    method(OUT_INFRARED);  // IR port closed
    EXPECT_EQ(send("abc"), 0);
    EXPECT_TRUE(typed.empty());

    // IrDA: no device; OK keeps trying (-1, Output stays on), Cancel turns Output off.
    method(OUT_IRDA);
    FakeMsgBox box;
    plat_set_msgbox(&box);
    box.answers = {1, 2};
    EXPECT_EQ(send("abc"), -1);
    EXPECT_TRUE(status.bit(133, 4));
    EXPECT_EQ(send("abc"), -1);
    plat_set_msgbox(nullptr);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].text.substr(0, 32), "No compatible IrDA devices found");
    EXPECT_FALSE(status.bit(133, 4));
    EXPECT_EQ(in_menu, 0);
}

TEST_F(OutputStream, ThePoolBufferIsGivenBackInEveryCase) {
    for (int m : {OUT_RS232, OUT_INFRARED}) {
        host(HOST_IBM);
        method(m);
        uint8_t *b = static_cast<uint8_t *>(buf_get(1, 3));
        ASSERT_NE(b, nullptr);
        memcpy(b, "abc", 3);
        EXPECT_EQ(serial_send_buffer(b, 3, 1), 0);
    }
    // TearDown checks that no pool buffer is left.
}

TEST_F(OutputStream, NothingToSendIsAFailedCheck) {
    uint8_t b = 'a';
    EXPECT_EQ(serial_send_buffer(nullptr, 1, 0), 0);
    EXPECT_EQ(serial_send_buffer(&b, 0, 0), 0);
    EXPECT_EQ(reports.reports().size(), 2u);
    EXPECT_TRUE(typed.empty());
}

TEST_F(OutputStream, LongOutputIsSplitWithoutPartingCrLf) {
    // 8193 bytes with CR LF at the middle: with Auto Line Feed on, neither half gains an LF;
    // off, the LF after the CR is dropped once.
    std::string s(4095, 'a');
    s += "\r\n";
    s += std::string(8193 - s.size(), 'b');
    ASSERT_EQ(s.size(), 8193u);
    for (bool auto_lf : {true, false}) {
        typed.clear();
        status.set_bit(133, 7, auto_lf);
        EXPECT_EQ(send(s), 0);
        std::string expect = s;
        if (!auto_lf) expect.erase(4096, 1);
        EXPECT_EQ(out().size(), expect.size()) << "auto LF " << auto_lf;
        EXPECT_TRUE(out() == expect) << "auto LF " << auto_lf;
    }
    // Over 8192 after the line ends: the halves go one by one, each in its own pool buffer.
    std::string crs(4100, '\r');
    status.set_bit(133, 7, true);
    typed.clear();
    EXPECT_EQ(send(crs), 0);
    std::string expect;
    for (int i = 0; i < 4100; i++) expect += "\r\n";
    EXPECT_TRUE(out() == expect) << out().size();
}

TEST_F(OutputStream, SerialTextRunSendsUpToTheNextItem) {
    struct Case {
        int host, ibm;
        bool output_on;
        bool sent;
    };
    const Case cases[] = {
        {HOST_IBM, 1, true, true},       {HOST_INTERNAL, 1, true, true},
        {HOST_NEWER_MAC, 0, true, true}, {HOST_NEWER_MAC, 1, true, false},
        {HOST_IBM, 0, true, false},      {HOST_INTERNAL, 1, false, false},
    };
    for (const Case &c : cases) {
        host(c.host);
        status.set_bit(133, 4, c.output_on);
        uint8_t msg[] = {'H', 'i', 0xA4, 120, 'x', 0xA5, 10, 'A', 'y', 0};
        uint8_t *p = serial_text_run(msg, c.ibm);
        EXPECT_EQ(p, msg + 4);  // after SERIAL MARKER
        p = serial_text_run(p, c.ibm);
        EXPECT_EQ(p, msg + 5);                                // at the item of another function
        EXPECT_EQ(serial_text_run(msg + 8, c.ibm), msg + 9);  // the end
    }
    // Only the INTERNAL cases typed anything (IBM and the MACs go to the closed port).
    EXPECT_EQ(out(), "Hixy");
}

TEST_F(OutputStream, ReviewTextRunAppendsTheTextAndSkipsASerialMarker) {
    TempDataFolder dir;
    snprintf(review_path, sizeof review_path, "VocabReview\\1\\Out.txt");
    std::string long_text(300, 'z');
    std::vector<uint8_t> msg(long_text.begin(), long_text.end());
    msg.insert(msg.end(), {0xA4, 120, 'n', 0xA5, 10, 'A', 0});
    uint8_t *p = review_text_run(msg.data());
    EXPECT_EQ(p, msg.data() + 302);
    EXPECT_EQ(review_text_run(p), msg.data() + 303);  // stops at the next item
    // Nothing while a menu runs or Output is off.
    in_menu = 1;
    review_text_run(msg.data() + 302);
    in_menu = 0;
    status.set_bit(133, 4, false);
    review_text_run(msg.data() + 302);
    std::ifstream f(dir.path() + "/VocabReview/1/Out.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), long_text + "n");
    EXPECT_EQ(review_file_append("more"), 1);
    review_path[0] = 0;
}

TEST(SerialPortTest, AClosedPortTakesNothingAndTheWaitTimesOut) {
    SerialPort port;
    EXPECT_EQ(port.Open("COM2", 57600, 0), 0);
    port.PutByte('a');
    port.PutString("abc");
    EXPECT_EQ(port.m_txIdle, 1);
    EXPECT_EQ(port.IsCtsOn(), 0);
    hs_ignore = 1;
    EXPECT_EQ(serial_main_port.IsCtsOn(), 1);
    EXPECT_EQ(port.IsCtsOn(), 0);
    hs_ignore = 0;
    uint8_t b;
    EXPECT_EQ(port.ReadByte(&b), 0);
}

TEST(SerialPortTest, ReceivedBytesAndFlowControl) {
    reset_device_screen_for_test();
    serial_reset_for_test();
    EXPECT_EQ(serial_rx_empty(), 1);
    for (uint8_t b : {uint8_t(5), uint8_t('a'), uint8_t(0x13), uint8_t(5), uint8_t('b')})
        serial_rx_byte(b);
    EXPECT_EQ(serial_xoff_received, 1);
    EXPECT_EQ(serial_get_byte(10), 'a');  // ENQ skipped, XOFF never stored
    serial_tx_stalled = 1;
    serial_rx_byte(0x11);
    EXPECT_EQ(serial_xoff_received, 0);
    EXPECT_EQ(serial_tx_stalled, 0);
    EXPECT_EQ(serial_get_byte(10), 'b');
    serial_rx_byte('c');
    serial_xoff_received = 1;
    serial_rx_flush();
    EXPECT_EQ(serial_rx_empty(), 1);
    EXPECT_EQ(serial_xoff_received, 0);

    // An empty ring times out on the software timer.
    ASSERT_TRUE(timer_thread_start());
    EXPECT_EQ(serial_get_byte(3), -1);
    // Listening, a cancel key ends the wait with 0.
    serial_listen_mode = 1;
    PushKey(0, 1);
    EXPECT_EQ(serial_get_byte(100), 0);
    serial_listen_mode = 0;
    EXPECT_TRUE(timer_thread_stop());
    io_reset_for_test();
    timer_reset_all_for_test();
}

TEST(SerialPortTest, ResetEmptiesTheRingsAndMirrorsOutput) {
    reset_device_screen_for_test();
    serial_reset_for_test();
    serial_rx_byte('a');
    serial_rx_byte(0x13);
    status.set_bit(133, 4, true);
    serial_reset();
    EXPECT_EQ(serial_rx_empty(), 1);
    EXPECT_EQ(serial_xoff_received, 0);
    EXPECT_EQ(serial_output_mirror, 1);
    EXPECT_EQ(serial_tx_pending(), 0);
}

TEST(SerialPortTest, ABaudIndexBeyondTheTableIsAFailedCheck) {
    ReportCatcher reports;
    serial_set_baud_idx(9, 0);
    EXPECT_TRUE(reports.reports().empty());
    serial_set_baud_idx(10, 0);
    EXPECT_TRUE(reports.saw("baud_idx < sizeof(baud_tab) / sizeof(int)"));
    EXPECT_EQ(baud_tab[8], 57600);
}

}  // namespace
