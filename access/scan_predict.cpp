// The on-screen scan item, the special scan modes (predicted words, activity keys, menu
// rows), predictive selection and the Linear Scan Cutoff.

#include "access/scan.h"
#include "access/scan_engine.h"
#include "access/scan_menu.h"
#include "access/scan_pump.h"
#include "access/scan_restart.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/io_wait.h"
#include "runtime/settings.h"
#include "ui/menu.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/activity_list.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

bool words_on() {
    return status.bit(137, 0);
}
bool predict_in_icon_mode() {
    return status.bit(137, 4);
}
bool icon_prediction_on() {
    return status.get(31, 1, 2) != 0;
}
// True when bit 6 or bit 7 of the setting byte is set.
bool activity_keys_in_use() {
    return status.b[31] >= 64;
}
bool list_mode() {
    return act_dynamic < 0 && status.bit(31, 0);
}
bool auto_restart() {
    return status.bit(41, 5);
}
bool two_stage() {
    unsigned t = scan_technique();
    return (t == 1 || t == 2) && !scan_mode1();
}

// The activity and frame shown on the activity keys.
void shown_frame(int *number, int *frame) {
    if (act_dynamic >= 0) {
        *number = act_dynamic;
        *frame = act_dynamic_frame;
    } else {
        *number = status.u16(168);
        *frame = status.b[170];
    }
}

// The record key is the activity number, high byte first, then the frame and the key. Activity
// 300, frame 2, key 5 is looked up as 1, 44, 2, 5.
bool activity_key_has_record(int key) {
    int number, frame;
    shown_frame(&number, &frame);
    uint8_t k[4] = {uint8_t(number >> 8), uint8_t(number), uint8_t(frame), uint8_t(key)};
    return db_find(ACT_AREA, k, 4) > 0;
}

// The masks hold one byte per column with a bit per row, like the light mask. A key counts if
// either icon or word prediction marks it, and a position off the keys never does.
bool predicted(int row, int col) {
    if (row < 0 || row >= MAX_ROW || col < 0 || col >= MAX_COL) return false;
    return ((icon_predict_mask[col] | wp_key_mask[col]) >> row) & 1;
}

// Counts from the first row shown up to and including the row marked as the page end, or to the
// end of the table if no mark follows.
int menu_page_rows() {
    if (!in_menu || !menutab) return 0;
    int n = 0;
    for (int r = menu_first; r < menu_rows; r++) {
        n++;
        if (menutab[r].style & MS_PAGE_END) break;
    }
    return n;
}

int item_count() {
    switch (scan_method_row()) {
        case 2:
            return 6;
        case 3:
            return 8;
        case 4:
            return menu_page_rows();
        default:
            return 0;
    }
}

// Returns the first allowed item at or after the given one, or -1. It does not wrap; special_step
// does that so it can count the rescan.
int next_allowed(int from) {
    int n = item_count();
    for (int i = from; i < n; i++)
        if (scan_item_allowed(i)) return i;
    return -1;
}

// When this is false every key is open to the scan, and scan_predict_next has only the on-screen
// item to check.
bool search_active() {
    return scan_predictive() && icon_prediction_on() && !scan_toolbox_open() &&
           !wait_any_key_waiting;
}

// In the special modes scan_cur_col holds the item number, not a key column.
void frame_item() {
    scan_highlight_special_item(scan_cur_col);
}

// Ends the scan of a special mode (its items are exhausted or nothing is allowed).
void special_stop() {
    scan_end_special_mode(1);
}

}  // namespace

bool scan_activity_shown() {
    return scan_icon_mode() && (status.bit(31, 7) || (status.bit(31, 6) && act_dynamic >= 0));
}

// Three questions in turn: is the setting on, is there anything on the display to scan, and, with
// prediction on, can any part of it be selected. Menus and the toolbox skip the last one.
int scan_screen_item_available() {
    if (scan_onscreen() == 0) return 0;
    bool shown = scan_activity_shown();
    if (!in_menu) {
        // In this state predicted words do not count, so only the activity keys can make an item.
        if (scan_icon_mode() && !scan_toolbox_open() && !predict_in_icon_mode()) {
            if (!shown) return 0;
        } else if (!(words_on() || (scan_icon_mode() && shown))) {
            return 0;
        }
    }
    if (!scan_predictive() || scan_toolbox_open() || in_menu) return 1;
    if (!shown) return words_on() && wp_shown_count != 0;
    if (!activity_keys_in_use()) return 0;
    if (list_mode()) return act_first_shown >= 0;
    // One key with a record is enough, so the lookups stop at the first hit.
    for (int k = 0; k < 8; k++)
        if (activity_key_has_record(k)) return 1;
    return 0;
}

// Switches from scanning the keys to scanning what is on the display. A request flag is set first,
// then the method is reconfigured and started. When there is nothing to scan, the key scan starts
// again only if automatic restart is on.
void scan_enter_screen_mode() {
    bool automatic = scan_type() == 0;
    if (in_menu) {
        if (notice_up) {
            // A notice has no rows to scan, so entering it presses its key directly.
            scan_press_key(0);
        } else {
            scan_req_menu = 1;
            scan_reconfigure(!automatic);
            scan_request_start();
        }
        if (automatic && scan_start_pending) scan_wait_release = 1;
        return;
    }
    bool shown = scan_activity_shown();
    if (!wp_rect_is_empty() && !shown &&
        (!scan_icon_mode() || scan_toolbox_open() || (predict_in_icon_mode() && act_dynamic < 0))) {
        if (wp_shown_count == 0) {
            if (auto_restart()) scan_request_start();
            return;
        }
        scan_req_words = 1;
    } else if (scan_icon_mode() && activity_keys_in_use()) {
        scan_req_activity = 1;
    } else {
        if (auto_restart()) scan_request_start();
        return;
    }
    scan_reconfigure(!automatic);
    scan_request_start();
    // The press that came here is still held. scan_special_start sees this flag and leaves the
    // step timer off; the release then starts it in scan_special_input.
    if (automatic) scan_wait_release = 1;
}

// Leaves scanning stopped whatever the method was. A caller that wants the scan to go on must ask
// for a start after this call.
void scan_end_special_mode(int flush) {
    int row = scan_method_row();
    if (row >= 2 && row <= 4) {
        io_stop_key_repeat();
        scan_reconfigure(flush);
    }
    scan_stopped = 1;
}

void scan_menu_changed() {
    if (scan_method_row() == 2) scan_reconfigure(1);
}

// With the search off, or for a location outside the 128 keys, everything is allowed. Otherwise
// the location is split back into row and column: 72 is row 4, column 8.
int scan_location_allowed(int location) {
    if (!scan_predictive() || !icon_prediction_on() || scan_toolbox_open() ||
        wait_any_key_waiting || location >= 128 || location < 0)
        return 1;
    if (scan_icon_mode() && keytab[location][KEYREC_SEMBLEX] == 0) {
        int icon = keytab[location][KEYREC_ICON];
        // Keys with an icon flagged this way stay selectable although no mask marks them.
        if (icon < N_ICONS && (icontab[icon][ICONREC_FLAGS] & ICONF_DEP_TARGET)) return 1;
    }
    return predicted(location >> 4, location & 15);
}

int scan_item_allowed(int item) {
    if (in_menu) {
        if (notice_up) return 1;
        if (!menutab) return 0;
        int n = menu_first + item;
        if (item < 0 || n >= menu_rows) return 0;
        // A page end on the row before means that this item belongs to the next page.
        if (item > 0 && (menutab[n - 1].style & MS_PAGE_END)) return 0;
        const DevMenuRow &r = menutab[n];
        // Rows with this style bit are passed over while prediction is on.
        if (scan_predictive() && (r.style & 0x20)) return 0;
        if (r.key) return 1;
        return (r.style & 15) != 15;
    }
    if (!scan_predictive() || wait_any_key_waiting) return 1;
    if (scan_activity_shown()) {
        if (list_mode()) return act_first_shown >= 0 && item < 8;
        return item >= 0 && item < 8 && activity_key_has_record(item);
    }
    if (wp_shown_count == 0 || !words_on()) return 0;
    int slot = item;
    // On later pages cell 0 is always allowed and the words begin at cell 1. With the page
    // starting at 5, item 3 is slot 7.
    if (wp_page_start > 0) {
        if (item == 0) return 1;
        slot = wp_page_start + item - 1;
    }
    if (slot < 0 || slot >= WP_LIST_SLOTS) return 0;
    const WpSlot &s = wp_list[slot];
    if (s.more) return 1;
    if (!s.text[0]) return 0;
    // A word that was given no width on the display cannot be framed, so it is skipped.
    return s.right > s.left;
}

int scan_cell_allowed(int row, int col) {
    // Either coordinate at its end value stands for the on-screen item, which has its own test.
    if (row == MAX_ROW || col == MAX_COL) return scan_screen_item_available();
    return scan_location_allowed(row * 16 + col);
}

// ---- searches ----
namespace {

bool col_scanning() {
    int m = scan_method_row();
    return scan_col_first() && (m == 0 || m == 8);
}

// One beyond the end means nothing was found; the end value itself is the on-screen item. Returns
// 0 so that a search can return it directly.
int past_end(bool cols) {
    if (cols)
        scan_cur_col = MAX_COL + 1;
    else
        scan_cur_row = MAX_ROW + 1;
    return 0;
}

// A quadrant is 4 rows by 8 columns, and one predicted key makes it worth stopping on.
bool quadrant_has(int qr, int qc) {
    for (int r = qr; r < qr + 4; r++)
        for (int c = qc; c < qc + 8; c++)
            if (predicted(r, c)) return true;
    return false;
}

int quadrant_search(int dir) {
    int rpk = scan_rpk(), cpk = scan_cpk();
    bool cols = scan_col_first();
    if (dir == 6) {
        // The quadrants run round the keyboard: top left, top right, bottom right, bottom left.
        // Index 4 is the on-screen item.
        static const int q[4][2] = {{0, 0}, {0, 8}, {4, 8}, {4, 0}};
        int i = 0;
        if (scan_on_item()) i = 4;
        for (int k = 0; k < 4; k++)
            if (q[k][0] == scan_cur_row && q[k][1] == scan_cur_col) i = k;
        // Begins with the present stop and tries all five once, so a scan with a single choice
        // finds that one again. If none qualifies, the position is left unchanged.
        for (int tries = 0; tries < 5; tries++, i = (i + 1) % 5) {
            if (i == 4) {
                if (scan_screen_item_available()) {
                    scan_set_on_item();
                    return 1;
                }
                continue;
            }
            if (quadrant_has(q[i][0], q[i][1])) {
                scan_cur_row = q[i][0];
                scan_cur_col = q[i][1];
                return 1;
            }
        }
        return 0;
    }
    if (dir == 1) {
        if (cols) {
            // Looks for the next column group inside the quadrant. The return stores the position
            // first and then gives 1.
            for (int c = scan_cur_col; c < scan_qcol + 8; c += cpk)
                for (int r = scan_qrow; r < scan_qrow + 4; r++)
                    if (predicted(r, c)) return scan_cur_col = c, 1;
            // Just past the quadrant tells the caller that its groups are used up.
            scan_cur_col = scan_qcol + 8;
            return 0;
        }
        for (int r = scan_cur_row; r < scan_qrow + 4; r += rpk)
            for (int c = scan_qcol; c < scan_qcol + 8; c++)
                if (predicted(r, c)) return scan_cur_row = r, 1;
        scan_cur_row = scan_qrow + 4;
        return 0;
    }
    if (cols) {
        // Within a chosen column the search goes down the rows; when rows are chosen first, it
        // goes along the columns further below.
        for (int r = scan_cur_row; r < scan_qrow + 4; r += rpk)
            if (predicted(r, scan_cur_col)) return scan_cur_row = r, 1;
        scan_cur_row = scan_qrow + 4;
        return 0;
    }
    for (int c = scan_cur_col; c < scan_qcol + 8; c += cpk)
        if (predicted(scan_cur_row, c)) return scan_cur_col = c, 1;
    scan_cur_col = scan_qcol + 8;
    return 0;
}

bool linear_by_columns() {
    unsigned d = scan_direction();
    return d == 1 || d == 3;
}

// Starts with the present cell, so the caller has to step first or it finds the same key again. It
// does not wrap: forward ends at the on-screen item or fails, and backward fails after the first
// key.
int linear_search(int dir) {
    int rpk = scan_rpk(), cpk = scan_cpk();
    bool cols = linear_by_columns();
    int r = scan_cur_row, c = scan_cur_col;
    if (dir != 5) {
        if (r >= MAX_ROW || c >= MAX_COL) r = MAX_ROW;  // past the keys
        while (r < MAX_ROW && c < MAX_COL) {
            if (predicted(r, c)) {
                scan_cur_row = r;
                scan_cur_col = c;
                return 1;
            }
            if (cols) {
                r += rpk;
                if (r >= MAX_ROW) r = 0, c += cpk;
            } else {
                c += cpk;
                if (c >= MAX_COL) c = 0, r += rpk;
            }
        }
        if (scan_screen_item_available()) {
            scan_cur_row = MAX_ROW;
            scan_cur_col = MAX_COL;
            return 1;
        }
        scan_cur_row = MAX_ROW + 1;
        scan_cur_col = MAX_COL + 1;
        return 0;
    }
    // From the item, a backward search begins at the last key: row 7, column 14 for keys of 1 by
    // 2.
    if (r >= MAX_ROW || c >= MAX_COL) {
        r = MAX_ROW - rpk;
        c = MAX_COL - cpk;
    }
    while (r >= 0 && c >= 0) {
        if (predicted(r, c)) {
            scan_cur_row = r;
            scan_cur_col = c;
            return 1;
        }
        if (cols) {
            r -= rpk;
            if (r < 0) r = MAX_ROW - rpk, c -= cpk;
        } else {
            c -= cpk;
            if (c < 0) c = MAX_COL - cpk, r -= rpk;
        }
    }
    scan_cur_row = scan_cur_col = 0;
    return 0;
}

// Needs an index from 0 to the count on entry. Forward it always succeeds, falling back to the
// on-screen entry; backward it may run out of blocks.
int block_search(int dir) {
    const ScanBlockList &l = *scan_blocks;
    auto at = [&](int i) {
        scan_block_index = i;
        scan_cur_row = l.pos[i][0];
        scan_cur_col = l.pos[i][1];
    };
    if (scan_block_index == l.count) return 1;
    if (dir != 5) {
        // A block is judged by its top-left cell alone.
        for (int i = scan_block_index; i < l.count; i++)
            if (predicted(l.pos[i][0], l.pos[i][1])) return at(i), 1;
        at(l.count);
        return 1;
    }
    for (int i = scan_block_index; i >= 0; i--)
        if (predicted(l.pos[i][0], l.pos[i][1])) return at(i), 1;
    // This index has no entry in the list. scan_block_start and scan_block_step test for it before
    // they use a position.
    scan_block_index = l.count + 1;
    return 0;
}

}  // namespace

// Moves the scan to the nearest selectable position, beginning with the present one. Directions 1
// and 4 go down and up the rows, 2 and 5 right and left, and 6 round the quadrants. 1 means the
// position can be used; after 0 it may hold a value off the grid, which some callers test instead
// of the result.
int scan_predict_next(int dir) {
    int m = scan_method_row();
    int rpk = scan_rpk(), cpk = scan_cpk();
    // The on-screen entry of a big-key list is always one step of its cycle.
    if (m == 7) return search_active() ? block_search(dir) : 1;
    if (!search_active()) {
        // Without a search every key is acceptable, so only the on-screen item can be wrong, when
        // nothing is shown.
        if (!scan_on_item()) return 1;
        if (scan_screen_item_available()) return 1;
        if (dir == 1) return past_end(scan_cur_col == MAX_COL);
        if (dir == 4 && scan_cur_row == MAX_ROW) {
            // Going up with no item to stop on, the last row of keys takes its place.
            scan_cur_row = MAX_ROW - rpk;
            return 1;
        }
        return 1;
    }
    if (m == 1 || m == 9) return quadrant_search(dir);
    if (m == 5) return linear_search(dir);
    bool cols = col_scanning();
    switch (dir) {
        case 1:
            if (cols) {
                if (scan_cur_col > MAX_COL) return 0;
                for (int c = scan_cur_col; c < MAX_COL; c += cpk)
                    if (icon_predict_mask[c] | wp_key_mask[c]) return scan_cur_col = c, 1;
                if (scan_screen_item_available()) return scan_cur_col = MAX_COL, 1;
                return past_end(true);
            }
            if (scan_cur_row > MAX_ROW) return 0;
            // Steps by whole keys, so only the top-left cell of each key is tested.
            for (int r = scan_cur_row; r < MAX_ROW; r += rpk)
                for (int c = 0; c < MAX_COL; c += cpk)
                    if (predicted(r, c)) return scan_cur_row = r, 1;
            if (scan_screen_item_available()) return scan_cur_row = MAX_ROW, 1;
            return past_end(false);
        case 2:
            if (scan_on_item()) return scan_screen_item_available();
            if (cols) {
                for (int r = scan_cur_row; r < MAX_ROW; r += rpk)
                    if (predicted(r, scan_cur_col)) return scan_cur_row = r, 1;
                scan_cur_row = MAX_ROW + 1;
                return 0;
            }
            for (int c = scan_cur_col; c < MAX_COL; c += cpk)
                if (predicted(scan_cur_row, c)) return scan_cur_col = c, 1;
            scan_cur_col = MAX_COL;
            return 0;
        case 4: {
            int from = scan_cur_row;
            if (from >= MAX_ROW) {
                if (from == MAX_ROW && scan_screen_item_available()) return 1;
                // Coming from below the keys, or from an item that is not available, the search
                // starts at the last row of keys.
                from = MAX_ROW - rpk;
            }
            for (int r = from; r >= 0; r -= rpk)
                for (int c = 0; c < MAX_COL; c += cpk)
                    if (predicted(r, c)) return scan_cur_row = r, 1;
            // The direction and joystick steps see -1 as off the grid and go back to their
            // previous cell.
            scan_cur_row = -1;
            return 0;
        }
        case 5:
            for (int c = scan_cur_col; c >= 0; c -= cpk)
                if (predicted(scan_cur_row, c)) return scan_cur_col = c, 1;
            scan_cur_col = -1;
            return 0;
        default:
            return 1;
    }
}

int scan_cutoff_enter() {
    int cutoff = int(status.get(45, 1, 7));
    int n = db_count_predicted_keys();
    // With a cutoff of 5, one to five predicted keys change the method; none at all does not,
    // since there would be nothing to scan. A cutoff of 0 turns this off.
    if (cutoff == 0 || n < 1 || n > cutoff) return 0;
    scan_reconfigure(1);
    scan_request_start();
    scan_step_timer_restart(0);
    scan_cutoff_mode = 1;
    return 1;
}

int scan_cutoff_leave() {
    int cutoff = int(status.get(45, 1, 7));
    // The way back, once more keys are predicted than the cutoff allows. As with entering, a
    // caller that gets 1 must stop, because a new method has been requested.
    if (!scan_cutoff_mode || cutoff == 0 || db_predicted_keys <= cutoff) return 0;
    scan_reconfigure(1);
    scan_request_start();
    scan_cutoff_mode = 0;
    return 1;
}

// ---- special modes ----
void scan_special_start() {
    scan_cur_col = 0;
    scan_cur_row = 0;
    int i = next_allowed(0);
    // Nothing can be selected, so no frame is drawn and no timer is set.
    if (i < 0) return;
    scan_cur_col = i;
    unsigned t = scan_technique();
    if (two_stage()) {
        // Phase 8 shows the first item and waits for a press before it moves; the timeout covers
        // the case where none comes.
        scan_phase = 8;
        scan_timeout_start();
    } else if (scan_type() == 0 && t == 1) {
        scan_rescan = scan_rescans();
        if (!scan_wait_release) scan_step_timer_restart(1);
        scan_phase = 2;
    } else {
        scan_phase = 0;
    }
    frame_item();
}

namespace {
void run_advance() {
    if (scan_cur_method->advance) scan_cur_method->advance();
}
void run_select() {
    if (scan_cur_method->select) scan_cur_method->select();
}
}  // namespace

void scan_special_input(int ev) {
    unsigned t = scan_technique();
    bool press = ev >= 0;
    if (t == 2 && !scan_mode1()) {
        if (!press) {
            scan_cancel_timer();
            scan_timeout_start();
            return;
        }
        scan_timeout_free();
        // Switches above the low two bits step and the low two select: 4 advances, 1 selects.
        if (ev & ~3) {
            run_advance();
            if (scan_cur_col >= item_count())
                scan_restart();
            else
                scan_step_timer_restart(1);
        } else {
            const ScanMethod *before = scan_cur_method;
            scan_cancel_timer();
            scan_wait_release = 0;
            run_select();
            // If the selection ended the mode, a different method is now current and must not be
            // restarted from here.
            if (scan_cur_method == before) scan_restart();
        }
        return;
    }
    if (scan_type() == 0 && t == 1) {
        if (!press) {
            scan_release_handling();
            if (scan_phase == 2) scan_step_timer_restart(1);
            return;
        }
        switch (scan_phase) {
            case 8:
                scan_timeout_free();
                scan_rescan = scan_rescans();
                scan_phase = 2;
                frame_item();
                scan_cancel_timer();
                scan_wait_release = 1;
                break;
            // A press while items are moving picks the framed one, which then has to last through
            // the acceptance wait.
            case 2:
                scan_cancel_timer();
                scan_phase = 3;
                scan_selection_done = 0;
                scan_timer_restart(2);
                scan_wait_release = 1;
                break;
            case 3:
                scan_stop_timer(&scan_timer2);
                scan_end_special_mode(0);
                // Ending the mode may have changed the current method, so this starts the new one.
                // Its timer is then cancelled to hold it still until the release.
                if (scan_cur_method->start) scan_cur_method->start();
                scan_cancel_timer();
                scan_wait_release = 1;
                break;
            case 0:
                scan_request_start();
                break;
            default:
                break;
        }
        return;
    }
    bool held_auto = (t == 2 || t == 4) && scan_type() == 0;
    bool manual_select = scan_manual() && t != 1;
    if (press) {
        scan_timeout_free();
        if (manual_select && ev == 1) {
            scan_cancel_timer();
            frame_item();
            scan_phase = 3;
            scan_timer_restart(2);
        } else if (scan_phase == 3 && !held_auto) {
            scan_stop_timer(&scan_timer2);
            scan_cur_row = scan_cur_col = 0;
            scan_end_special_mode(0);
            scan_request_start();
            // The press that rejected the item is posted again, so the key scan that takes over
            // can act on it.
            if (t == 1 || t == 2) scan_repost_switch(ev);
        } else {
            scan_phase = 2;
            scan_key_level = 1;
            scan_stop_timer(&scan_timer2);
            scan_step_timer_restart(1);
            // Cleared on each press and set by the first advance, which lets the release tell a
            // short press from one that was held through a step.
            scan_special_ran = 0;
        }
        return;
    }
    // Once a held press has made a step the scan runs on by itself, so the release changes
    // nothing.
    if ((held_auto && scan_special_ran) || scan_phase != 2) return;
    scan_cancel_timer();
    if (t == 1 && !scan_mode1()) scan_timeout_start();
    frame_item();
    // With manual selection the item waits for the select switch and not for the timer.
    if (!manual_select) {
        scan_phase = 3;
        scan_timer_restart(2);
    }
}

namespace {
// Steps to the next allowed item of a special mode; false when the mode ended.
bool special_step() {
    int i = next_allowed(scan_cur_col + 1);
    if (i < 0) {
        scan_cur_col = 0;
        // Running off the last item costs one rescan; with none left the mode ends.
        if (scan_rescan <= 0) {
            special_stop();
            return false;
        }
        scan_rescan--;
        i = next_allowed(0);
        // The items can change while they are being scanned, so even a search from the first one
        // may find nothing.
        if (i < 0) {
            special_stop();
            return false;
        }
    }
    scan_cur_col = i;
    frame_item();
    scan_step_timer_restart(1);
    return true;
}

// Sends the key release now instead of waiting for the switch, since the mode may be about to
// change. Clearing the flag marks the key as no longer down.
void release_now(int code) {
    if (scan_key_outstanding && scan_wait_release) {
        KeyPress(code | 0x8000);
        scan_key_outstanding = 0;
    }
}
}  // namespace

void scan_word_advance() {
    scan_special_ran = 1;
    // The word list may have emptied since the last step.
    if (wp_shown_count == 0) {
        special_stop();
        return;
    }
    special_step();
}

void scan_activity_advance() {
    scan_special_ran = 1;
    if (!scan_activity_shown()) {
        special_stop();
        return;
    }
    special_step();
}

void scan_menu_advance() {
    scan_special_ran = 1;
    // A notice gets one framed step; the advance after that ends the mode and clears the mark for
    // the next notice.
    if (!in_menu || scan_notice_framed) {
        scan_notice_framed = 0;
        special_stop();
        return;
    }
    if (notice_up) {
        scan_highlight_screen();
        scan_notice_framed = 1;
        scan_step_timer_restart(1);
        return;
    }
    special_step();
}

void scan_word_select() {
    int i = scan_cur_col;
    if (i < 0 || i > 5 || !scan_item_allowed(i)) {
        special_stop();
        return;
    }
    int slot = wp_page_start > 0 ? (i == 0 ? -1 : wp_page_start + i - 1) : i;
    // Worked out before the key press, which can change the page and the list it is read from. A
    // cell that turns the page keeps the scan among the words, any other ends it.
    bool turns =
        (wp_page_start > 0 && i == 0) || (slot >= 0 && slot < WP_LIST_SLOTS && wp_list[slot].more);
    // Word cells have codes 224 to 229, so item 3 sends 227.
    scan_press_key(224 + i);
    if (!turns) special_stop();
    if (auto_restart()) scan_request_start();
}

void scan_activity_select() {
    int i = scan_cur_col;
    scan_press_key(160 + i);
    release_now(160 + i);
    // In list mode the activity keys stay in use after a selection. Otherwise the message on the
    // key decides.
    bool stays = list_mode();
    if (!stays) {
        int number, frame;
        shown_frame(&number, &frame);
        uint8_t *msg = nullptr;
        if (act_read_key(number, frame, i, &msg, nullptr, nullptr, nullptr) > 0 && msg) {
            // The walker reports each item in the reader's globals: keep the executor's.
            int keep_fn = fn_code, keep_char = cur_char;
            uint8_t *p = msg;
            // Walks the items of the message until one of the three functions is found, the text
            // ends or the item is marked as continued. The guard limits the walk to 4096 items.
            for (int guard = 0; p && *p && guard < 4096; guard++) {
                int cont = 0;
                p = msg_next_item(p, &cont);
                if (fn_code == 78 || fn_code == 43 || fn_code == 44) {
                    stays = true;
                    break;
                }
                if (cont) break;
            }
            fn_code = keep_fn;
            cur_char = keep_char;
        }
        // The message buffer is released here on every path that received one.
        if (msg) buf_free(&msg);
    }
    // The mode is ended before the start is requested, because ending it sets the stopped flag.
    if (!stays) special_stop();
    if (stays || auto_restart()) scan_request_start();
}

void scan_menu_select() {
    // Menu rows have codes from 128 up, counted from the top of the page; a notice takes code 0
    // whatever the item.
    int code = notice_up ? 0 : 128 + scan_cur_col;
    scan_press_key(code);
    release_now(code);
    if (auto_restart())
        scan_request_start();
    else
        scan_restart();
}
