// Linear, big-key block, two-switch direction, joystick and head-pointer select scanning.

#include <cstdlib>

#include "access/headptr.h"
#include "access/scan.h"
#include "access/scan_engine.h"
#include "access/scan_menu.h"
#include "access/scan_pump.h"
#include "access/scan_restart.h"
#include "runtime/io.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "speech/audp_scan.h"

namespace {

// The direction follows the switch pressed last, so handlers that compare old and new direction
// must do so before they store the new switch.
bool backwards() {
    return scan_last_switch == 2;
}
bool prompts_on() {
    return status.bit(135, 4);
}
bool by_columns() {
    unsigned d = scan_direction();
    return d == 1 || d == 3;
}
// The one switch of 1 SWITCH, whatever bits it posts.
int switch_value(int ev) {
    return scan_technique() == 2 ? ev : 1;
}

// Either coordinate at its end value means the on-screen item, which has no key lights and is
// framed on the display.
void light_key_or_item() {
    if (scan_cur_row == MAX_ROW || scan_cur_col == MAX_COL)
        scan_highlight_screen();
    else
        scan_light_block(scan_cur_row, scan_cur_col, scan_rpk(), scan_cpk());
}

// A wrap of the cycle; false when the scan has stopped.
bool count_wrap() {
    // With scan_rescan at 2, two wraps pass and the third restarts the scan. On false the caller
    // must return at once, because scan_restart has already taken over.
    if (scan_rescan <= 0) {
        scan_restart();
        return false;
    }
    scan_rescan--;
    return true;
}

// A press that selected at once: its release must not start the acceptance wait.
int g_selected_by_press = 0;

// Ends a manual step. The acceptance timer runs from the release, but while speech is playing only
// a flag is set, so the wait does not run during the prompt.
void step_release() {
    if (audp_speaking.load())
        scan_select_deferred = 1;
    else
        scan_timer_restart(2);
}

}  // namespace

// ---- linear ----
void scan_linear_start() {
    if (scan_cutoff_leave()) return;
    // Row and column must reach their end values together: (8, 16) is the on-screen item, whereas
    // (8, 4) is no position at all and sends the scan back to the origin.
    bool outside = scan_cur_row < 0 || scan_cur_col < 0 ||
                   (scan_cur_row >= MAX_ROW) != (scan_cur_col >= MAX_COL) ||
                   scan_cur_row > MAX_ROW || scan_cur_col > MAX_COL;
    // A reversal and step scanning (type 2) carry on from the present cell; other starts begin at
    // the first key.
    if (!(scan_jump || scan_type() == 2) || outside) scan_cur_row = scan_cur_col = 0;
    scan_key_level = 1;
    // Going backward from the first key reaches the on-screen item at once and that counts as a
    // wrap, so one more is granted to make up for it.
    scan_rescan = scan_rescans() + (backwards() ? 1 : 0);
    // Phase 0 waits for a press, 2 is scanning and 3 is the acceptance wait. Type 1 starts in 0
    // because it moves only while the switch is held.
    scan_phase = scan_type() == 1 ? 0 : 2;
    if (!scan_predict_next(backwards() ? 5 : 2)) {
        scan_rescan = -1;
        scan_light_block(0, 0, 0, 0);
        return;
    }
    if (scan_cur_row == MAX_ROW) {
        // With no predictive search running, scan_predict_next accepts the item position even when
        // no item is shown, so this is checked again here.
        if (scan_screen_item_available())
            scan_highlight_screen();
        else
            scan_light_block(0, 0, 0, 0);
    } else {
        light_key_or_item();
    }
    if (scan_type() == 0) scan_step_timer_restart(1);
}

// Moves one key along the minor axis and carries into the major one. With keys of 1 row by 2
// columns scanned by rows, (0, 14) goes to (1, 0) and (7, 14) goes to the on-screen item (8, 16).
void scan_linear_step() {
    if (scan_cutoff_leave()) return;
    int rpk = scan_rpk(), cpk = scan_cpk();
    bool cols = by_columns();
    int &major = cols ? scan_cur_col : scan_cur_row;
    int &minor = cols ? scan_cur_row : scan_cur_col;
    int minor_end = cols ? MAX_ROW : MAX_COL, major_end = cols ? MAX_COL : MAX_ROW;
    int minor_step = cols ? rpk : cpk, major_step = cols ? cpk : rpk;
    bool on_item = scan_cur_row == MAX_ROW;
    if (!backwards()) {
        if (on_item) {
            scan_cur_row = scan_cur_col = 0;
            // Forward, the wrap is counted on leaving the item; backward it is counted on reaching
            // it. Either way a full cycle costs one rescan.
            if (!count_wrap()) return;
        } else {
            minor += minor_step;
            if (minor >= minor_end) {
                minor = 0;
                major += major_step;
            }
            if (major >= major_end) {
                scan_cur_row = MAX_ROW;
                scan_cur_col = MAX_COL;
            }
        }
    } else if (on_item) {
        scan_cur_row = MAX_ROW - rpk;
        scan_cur_col = MAX_COL - cpk;
    } else {
        minor -= minor_step;
        if (minor < 0) {
            minor = minor_end - minor_step;
            major -= major_step;
        }
        if (major < 0) {
            scan_cur_row = MAX_ROW;
            scan_cur_col = MAX_COL;
            if (!count_wrap()) return;
        }
    }
    // The cell just computed is only where the search begins: with prediction on it may move
    // further to the next predicted key, and it fails when none is left.
    if (!scan_predict_next(backwards() ? 5 : 2)) {
        scan_restart();
        return;
    }
    light_key_or_item();
    if (scan_type() == 2)
        scan_beep();
    else
        scan_step_timer_restart(1);
}

void scan_linear_input(int ev) {
    unsigned type = scan_type();
    if (ev >= 0) {
        int v = switch_value(ev);
        scan_jump = 0;
        // Pressing the switch for the other direction is a reversal: it keeps the position and
        // renews the rescans. backwards() still reports the old direction here because
        // scan_last_switch is stored below.
        if ((v == 2 && !backwards()) || (v == 4 && backwards())) {
            scan_jump = 1;
            scan_rescan = scan_rescans();
        }
        scan_last_switch = v;
        if (type == 0) {
            if (scan_phase == 0 || scan_jump) {
                scan_linear_start();
                // scan_linear_start has just set the step timer. It is cancelled so that the scan
                // stays on the first key until the release, which sets it again.
                scan_cancel_timer();
                scan_wait_release = 1;
            } else if (scan_phase == 3) {
                // A press during the acceptance wait rejects the key and starts the scan over.
                scan_stop_timer(&scan_timer2);
                scan_linear_start();
                scan_cancel_timer();
                scan_wait_release = 1;
            } else if (scan_phase == 2) {
                scan_cancel_timer();
                if (scan_cur_row == MAX_ROW) {
                    // The on-screen item is entered straight away, without the acceptance wait
                    // that keys get.
                    scan_enter_screen_mode();
                } else {
                    scan_phase = 3;
                    scan_selection_done = 0;
                    scan_timer_restart(2);
                    scan_wait_release = 1;
                }
            }
        } else if (type == 1) {
            if (scan_phase == 0 || scan_phase == 3) {
                scan_stop_timer(&scan_timer2);
                scan_phase = 2;
                // Prediction may have changed since the scan was set up, so the cell is checked
                // again before it is lit.
                if (!scan_predict_next(backwards() ? 5 : 2)) {
                    scan_request_start();
                    return;
                }
                light_key_or_item();
                scan_step_timer_restart(1);
            }
        } else {
            g_selected_by_press = 0;
            // With two switches in step scanning, one selects at once and the other steps. The
            // flag makes the release of the selecting press do nothing further.
            if (scan_technique() == 2 && (v == 1 || v == 8)) {
                g_selected_by_press = 1;
                scan_select_lit_key();
                return;
            }
            scan_stop_timer(&scan_timer2);
            scan_linear_start();
            // When this flag is set the press only shows the starting cell; later presses move on
            // by one.
            if (scan_linear_first_step)
                scan_linear_first_step = 0;
            else
                scan_linear_step();
            if (prompts_on()) audp_prompt_pending = 1;
        }
        return;
    }
    if (type == 0) {
        if (!scan_wait_release) return;
        scan_release_handling();
        if (scan_phase == 2) scan_step_timer_restart(1);
    } else if (type == 1) {
        if (scan_release_handling()) return;
        // Letting go ends the movement: a key begins its acceptance wait, and the on-screen item
        // is entered directly.
        if (scan_phase == 2 || !scan_jump) {
            scan_cancel_timer();
            if (scan_cur_row == MAX_ROW) {
                scan_enter_screen_mode();
                scan_timeout_free();
            } else {
                light_key_or_item();
                scan_phase = 3;
                scan_timer_restart(2);
            }
        }
    } else {
        if (scan_release_handling()) return;
        if (g_selected_by_press) {
            g_selected_by_press = 0;
            return;
        }
        // The second switch does the selecting here, so no acceptance wait may start after a step.
        if (scan_technique() == 2 && scan_manual()) return;
        step_release();
    }
}

// ---- big-key blocks ----
namespace {
// The index is stored even when out of range, but the cell changes only for 0 to count, so the
// position table is never read past its closing entry.
void set_block(int i) {
    scan_block_index = i;
    if (i >= 0 && i <= scan_block_count) {
        scan_cur_row = scan_blocks->pos[i][0];
        scan_cur_col = scan_blocks->pos[i][1];
    }
}
void light_block_entry() {
    if (scan_block_index == scan_block_count)
        scan_highlight_screen();
    else
        scan_light_block(scan_cur_row, scan_cur_col, scan_rpk(), scan_cpk());
}
}  // namespace

void scan_block_start() {
    scan_key_level = 1;
    if (prompts_on()) scan_select_deferred = 0;
    int dir = backwards() ? 5 : 1;
    if (scan_block_index < 0 || scan_block_index > scan_block_count) scan_block_index = 0;
    set_block(scan_block_index);
    // A search can report that nothing was found through an index above the count, so the index is
    // tested as well as the result.
    bool found = scan_predict_next(dir) && scan_block_index <= scan_block_count;
    // A forward search looks only from the present block to the end; one more try from block 0
    // covers the blocks before it.
    if (!found && dir == 1) {
        set_block(0);
        found = scan_predict_next(dir) && scan_block_index <= scan_block_count;
    }
    if (!found) {
        scan_rescan = -1;
        scan_light_block(0, 0, 0, 0);
        return;
    }
    // The search may have moved the index, so row and column are loaded again from the list.
    set_block(scan_block_index);
    scan_rescan = scan_rescans();
    if (scan_type() == 0) {
        scan_step_timer_restart(1);
        scan_phase = 2;
    }
    light_block_entry();
}

void scan_block_step() {
    bool back = backwards();
    bool automatic = scan_type() == 0;
    // The cycle has count + 1 stops. With four blocks the indexes are 0 to 4, and a forward step
    // from 4, the on-screen item, wraps to 0.
    int i = scan_block_index + (back ? -1 : 1);
    bool wrapped = false;
    if (i > scan_block_count) {
        i = 0;
        wrapped = true;
    } else if (i < 0) {
        i = scan_block_count;
        wrapped = true;
    }
    // Only automatic scanning uses up rescans; a user who steps by hand may go round as often as
    // needed.
    if (wrapped && automatic && !count_wrap()) return;
    set_block(i);
    if (!scan_predict_next(back ? 5 : 1) || scan_block_index > scan_block_count) {
        scan_restart();
        return;
    }
    set_block(scan_block_index);
    light_block_entry();
    scan_beep();
    if (scan_type() != 2) scan_step_timer_restart(0);
}

void scan_block_list_select() {
    if (scan_block_index == scan_block_count) {
        // With no item to enter, the press is ignored and the scan stays where it is.
        if (scan_screen_item_available()) scan_enter_screen_mode();
        return;
    }
    if (!scan_location_allowed(scan_cur_row * 16 + scan_cur_col)) return;
    // The location is row times 16 plus column: the block at row 4, column 8 presses location 72.
    scan_press_key(scan_cur_row * 16 + scan_cur_col);
    scan_restart();
}

void scan_block_input(int ev) {
    unsigned type = scan_type();
    bool two = scan_technique() == 2;
    if (ev >= 0) {
        scan_last_switch = two && (ev & 2) ? 2 : 1;
        if (type == 0) {
            if (scan_phase == 0) {
                // A failed backward search leaves the index at count + 1, which must not be used
                // to read the list.
                if (scan_block_index > scan_block_count) scan_block_index = 0;
                set_block(scan_block_index);
                light_block_entry();
                scan_request_start();
            } else if (scan_phase == 2) {
                scan_cancel_timer();
                scan_phase = 3;
                scan_timer_restart(2);
            } else if (scan_phase == 3) {
                scan_stop_timer(&scan_timer2);
                scan_request_start();
            }
        } else if (type == 1) {
            if (scan_phase == 3) scan_stop_timer(&scan_timer2);
            scan_block_start();
            scan_step_timer_restart(1);
            scan_phase = 2;
        } else {
            g_selected_by_press = 0;
            if (two && (ev & 2)) {
                g_selected_by_press = 1;
                scan_block_list_select();
                return;
            }
            scan_stop_timer(&scan_timer2);
            // The start checks the present block and renews the rescans, then the step moves on
            // from it.
            scan_block_start();
            scan_block_step();
            if (prompts_on()) audp_prompt_pending = 1;
        }
        return;
    }
    if (scan_release_handling()) return;
    if (type == 1) {
        if (scan_phase == 2) {
            scan_cancel_timer();
            scan_phase = 3;
            scan_timer_restart(2);
        }
    } else if (type == 2 && !two) {
        // With one switch, pausing is the only way to select, so the release starts the acceptance
        // wait. With two, the other switch selects.
        step_release();
    } else if (type == 2) {
        g_selected_by_press = 0;
    }
}

// ---- two-switch direction ----
void scan_direction_start() {
    scan_first_block(0);
}

void scan_direction_step() {
    // A cutoff reconfigures the scan, so the rest of this step would act on the wrong method.
    if (scan_cutoff_enter()) return;
    // Marks that a step has run since the last press; scan_direction_input reads it on release.
    scan_auto_flag = 1;
    int rpk = scan_rpk(), cpk = scan_cpk();
    int pr = scan_cur_row, pc = scan_cur_col;
    bool wrapped = false;
    int dir;
    if (scan_phase == 2) {
        if (!scan_row_back) {
            scan_cur_row += rpk;
            // Without an on-screen item, row 8 is pushed to 9 so that the next test wraps it to
            // row 0.
            if (scan_cur_row == MAX_ROW && !scan_screen_item_available()) scan_cur_row++;
            if (scan_cur_row > MAX_ROW) scan_cur_row = 0, wrapped = true;
            dir = 1;
        } else {
            scan_cur_row -= rpk;
            if (scan_cur_row < 0) {
                scan_cur_row = scan_screen_item_available() ? MAX_ROW : MAX_ROW - rpk;
                wrapped = true;
            }
            dir = 4;
        }
    } else {
        if (!scan_col_back) {
            scan_cur_col += cpk;
            if (scan_cur_col > MAX_COL - 1) scan_cur_col = 0, wrapped = true;
            dir = 2;
        } else {
            scan_cur_col -= cpk;
            if (scan_cur_col < 0) scan_cur_col = MAX_COL - cpk, wrapped = true;
            dir = 5;
        }
    }
    if (wrapped && scan_type() == 0 && !count_wrap()) return;
    scan_predict_next(dir);
    // The result of the search is ignored because a failure shows as a position off the grid. The
    // scan then stays on the previous cell if that is still allowed, and restarts if not.
    if (scan_cur_row < 0 || scan_cur_row > MAX_ROW || scan_cur_col < 0 || scan_cur_col >= MAX_COL) {
        if (!scan_cell_allowed(pr, pc)) {
            scan_restart();
            return;
        }
        scan_cur_row = pr;
        scan_cur_col = pc;
    }
    if (scan_cur_row == MAX_ROW)
        scan_highlight_screen();
    else
        scan_light_block(scan_cur_row, scan_cur_col, rpk, cpk);
    scan_step_timer_restart(1);
}

void scan_block_select() {
    if (scan_cell_allowed(scan_cur_row, scan_cur_col)) {
        if (scan_cur_row == MAX_ROW)
            scan_enter_screen_mode();
        else
            scan_press_key(scan_cur_row * 16 + scan_cur_col);
    }
    // While the switch is still down the restart is left to its release, handled in
    // scan_direction_input.
    if (!scan_wait_release) scan_restart();
}

void scan_direction_input(int ev) {
    if (ev >= 0) {
        if (ev == 1 && scan_manual()) {
            scan_cancel_timer();
            scan_selection_done = 0;
            // Set before the selection, as scan_block_select reads it to decide whether to restart
            // now.
            scan_wait_release = 1;
            scan_block_select();
            return;
        }
        if (scan_cur_row == MAX_ROW)
            scan_highlight_screen();
        else
            scan_light_block(scan_cur_row, scan_cur_col, scan_rpk(), scan_cpk());
        // When switch 1 is not needed for selecting it works as the row switch.
        int v = ev == 1 ? 2 : ev;
        if (v == 2)
            scan_row_back ^= 1;
        else
            scan_col_back ^= 1;
        // The switch value doubles as the phase: 2 makes scan_direction_step move by rows, other
        // values by columns.
        scan_phase = v;
        scan_stop_timer(&scan_timer2);
        if (scan_type() == 0) scan_auto_flag = 0;
        scan_rescan = scan_rescans();
        scan_step_timer_restart(1);
        return;
    }
    // Releases arrive as negated switch bits, so -1 gives 1.
    int bits = -ev & 0x7FFF;
    if (bits == 1 && scan_wait_release) {
        scan_release_handling();
        scan_restart();
        return;
    }
    // In automatic scanning a release after the first step lets the scan run on. A shorter press
    // falls through, stops the movement and begins the acceptance wait.
    if (scan_type() == 0 && scan_auto_flag) return;
    if (scan_rescan >= 0) {
        scan_cancel_timer();
        if (!scan_manual()) scan_timer_restart(2);
    }
}

// ---- joystick ----
void scan_joystick_start() {
    scan_first_block(1);
}

void scan_joystick_input(int ev) {
    int held = scan_switches_held();
    if (ev >= 0) {
        scan_stopped = 0;
        if ((ev & 1) && scan_manual()) {
            scan_cancel_timer();
            scan_selection_done = 0;
            scan_wait_release = 1;
            scan_phase = 0;
            scan_timer_restart(2);
        } else if ((ev & 0x1E) && ev == held) {
            scan_stop_timer(&scan_timer2);
            // Tells the next step to read the direction from the switches instead of repeating the
            // old one.
            scan_jump = 1;
            scan_rescan = scan_rescans();
            scan_step_timer_restart(0);
        }
        return;
    }
    int bits = -ev & 0x7FFF;
    if (scan_wait_release && (bits & 1)) {
        // Read before scan_release_handling so that it shows whether a key was down when the
        // release came.
        bool sent = scan_key_outstanding && scan_last_key >= 0;
        scan_release_handling();
        if (sent) scan_restart();
        return;
    }
    // Another switch is still closed, so the movement is not over yet.
    if (held) return;
    if (scan_type() == 0) {
        if (scan_jump) {
            scan_cancel_timer();
            if (!scan_manual() && !scan_stopped) scan_timer_restart(2);
        }
    } else {
        scan_cancel_timer();
        if (!scan_manual()) scan_timer_restart(2);
    }
}

void scan_joystick_step() {
    int held = scan_switches_held();
    // An automatic scan keeps its old direction if the stick was let go before this step; other
    // types take the released state and stop moving.
    if (scan_jump && (scan_type() != 0 || held)) {
        scan_phase = held & 0x1E;
        scan_jump = 0;
    }
    int d = scan_phase;
    int rpk = scan_rpk(), cpk = scan_cpk();
    int pr = scan_cur_row, pc = scan_cur_col;
    bool automatic = scan_type() == 0;
    bool ok = true;
    auto wrap = [&]() {
        if (automatic) {
            if (scan_rescan <= 0)
                ok = false;
            else
                scan_rescan--;
        }
    };
    int moved = 0;
    // Bits 2 and 4 move up and down, 8 and 16 left and right; one of each pair together gives a
    // diagonal.
    if (d & 2) {
        scan_cur_row -= rpk;
        if (scan_cur_row < 0) scan_cur_row = MAX_ROW, wrap();
        scan_predict_next(4);
    } else if (d & 4) {
        scan_cur_row += rpk;
        if (scan_cur_row > MAX_ROW) scan_cur_row = 0, wrap();
        scan_predict_next(1);
    }
    if (d & 6) moved = std::abs(scan_cur_row - pr);
    // A vertical search can skip rows, and a diagonal must then cross as many keys sideways. With
    // keys of 1 by 2, going from row 1 to row 3 gives 2 keys, so the column moves by 4.
    int keys = (d & 6) ? ((moved + 8) % 8) / rpk : 1;
    // The on-screen item fills row 8 as one target, so there is nothing to move across.
    if ((d & 8) && scan_cur_row < MAX_ROW) {
        scan_cur_col -= keys * cpk;
        if (scan_cur_col < 0) scan_cur_col = (scan_cur_col + MAX_COL) % MAX_COL, wrap();
        scan_predict_next(5);
    } else if ((d & 16) && scan_cur_row < MAX_ROW) {
        scan_cur_col += keys * cpk;
        if (scan_cur_col >= MAX_COL) scan_cur_col %= MAX_COL, wrap();
        scan_predict_next(2);
    }
    bool inside = scan_cur_row >= 0 && scan_cur_row <= MAX_ROW && scan_cur_col >= 0 &&
                  scan_cur_col < MAX_COL &&
                  (scan_cur_row < MAX_ROW || scan_screen_item_available());
    // A search that ran off the grid puts the scan back on the cell it came from, if that may
    // still be selected.
    if (!inside && scan_cell_allowed(pr, pc)) {
        scan_cur_row = pr;
        scan_cur_col = pc;
        inside = true;
    }
    if (!ok || !inside || scan_rescan < 0) {
        scan_restart();
        return;
    }
    if (scan_cur_row == MAX_ROW)
        scan_highlight_screen();
    else
        scan_light_block(scan_cur_row, scan_cur_col, rpk, cpk);
    scan_step_timer_restart(1);
}

// ---- head pointer select ----
void scan_headptr_input(int ev) {
    // The cell pressed is kept until the release, so the same key is let go even if the pointer
    // has moved meanwhile. -1 means no key is down.
    static int remembered = -1;
    if (!scan_manual()) return;
    if (ev >= 0) {
        remembered = headptr_cell();
        if (remembered >= 0) headptr_select(remembered);
    } else if (remembered >= 0) {
        KeyPress(remembered | 0x8000);
        remembered = -1;
    }
}
