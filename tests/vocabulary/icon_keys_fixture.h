#pragma once
// A database fixture with the device around it: a fresh screen on this thread, the input
// side reset, icon-sequence entry with every key active, and key k carrying icon k named
// "I<k>".

#include <cstdio>

#include "platform/thread.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/timers.h"
#include "tests/support.h"
#include "tests/vocabulary/db_fixture.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/smblx.h"

struct IconKeysFixture : DbFixture {
    void SetUp() override {
        DbFixture::SetUp();
        seed_factory_overlay(dir);
        s_idThreadMain = plat_thread_id();
        plat_set_main_thread(s_idThreadMain);
        timer_reset_all_for_test();
        disp_reset_for_test();
        led_state_saved = 0;
        init_screen();
        exec_reset_for_test();
        io_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        smblx_reset_for_test();
        status.set(10, 1, 2, MODE_SEMBLEX);
        for (int c = 0; c < 16; c++) status.b[12 + c] = 0xFF;  // every key active
        for (int k = 0; k < N_KEYS; k++) {
            keytab[k][KEYREC_ICON] = uint8_t(k);
            icontab[k][ICONREC_KEY] = uint8_t(k);
            icontab[k][ICONREC_BASE] = NO_BASE_ICON;
            snprintf(reinterpret_cast<char *>(&icontab[k][ICONREC_NAME]), ICON_NAME_SIZE, "I%d", k);
        }
    }
    void TearDown() override {
        for (const Report &r : reports.reports()) ADD_FAILURE() << "report: " << r.expr;
        smblx_reset_for_test();
        exec_reset_for_test();
        editor_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        io_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        DbFixture::TearDown();
    }
};
