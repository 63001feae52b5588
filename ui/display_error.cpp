// The in-display error report: drawn over whatever the display shows, with what was behind
// it kept so that F4 can look behind it and the end of the report puts it all back.

#include "language/wpmenu.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/store.h"

namespace {

SaveUnder report_background;  // what is behind the report
SaveUnder report_picture;     // the report itself
Editor *report_hidden = nullptr;
bool report_behind_shown = false;

constexpr int REPORT_X = 60, REPORT_Y = 27;

}  // namespace

void disp_error_report_show(const char *text) {
    report_hidden = nullptr;
    report_behind_shown = false;
    if (!in_menu && !store_menu_active() && crntedit) {
        report_hidden = crntedit;
        crntedit->Hide();
    }
    report_background.Save(REPORT_X, REPORT_Y, 621, 231);
    disp_fill_rect(60, 27, 680, 257, 29);
    draw_double_frame(63, 30, 614, 225, 2, 255);
    Rect r{67, 32, 675, 252};
    {
        // Drawn directly rather than through disp_text: a report about the work-buffer pools
        // must not need a work buffer.
        ScreenDC dc;
        disp_draw_text(dc, 2, text ? text : "", -1, &r, DT_WORDBREAK | DT_NOPREFIX, 255, 29, false);
    }
    disp_invalidate_rect(r);
    // The whole drawn report, outer frame included (its right column and bottom row too).
    report_picture.Save(REPORT_X, REPORT_Y, 621, 231);
}

void disp_error_report_toggle() {
    if (!report_background.held()) return;
    report_behind_shown = !report_behind_shown;
    if (report_behind_shown)
        report_background.Restore(REPORT_X, REPORT_Y, nullptr, 1);
    else
        report_picture.Restore(REPORT_X, REPORT_Y, nullptr, 1);
}

void disp_error_report_close() {
    report_background.Restore(REPORT_X, REPORT_Y, nullptr, 1);
    if (report_hidden) report_hidden->Show();
    report_hidden = nullptr;
    report_behind_shown = false;
    report_background.Clear();
    report_picture.Clear();
}
