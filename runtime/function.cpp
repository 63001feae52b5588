// The function dispatcher: the one place where a function code becomes an action, with the
// name table, the character classes and the system-lock list.

#include "runtime/function.h"

#include <cstring>

#include "access/headptr_disable.h"
#include "access/learnir.h"
#include "access/learnir_fn.h"
#include "access/mouse.h"
#include "access/qvt.h"
#include "access/scan.h"
#include "access/scan_menu.h"
#include "access/scan_restart.h"
#include "access/scan_wait.h"
#include "access/serial_text.h"
#include "language/word_forms.h"
#include "language/wp_caret.h"
#include "language/wp_list.h"
#include "language/wpmenu.h"
#include "runtime/Datalog.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/exec_pending.h"
#include "runtime/getnext.h"
#include "runtime/getnext_split.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/io_wait.h"
#include "runtime/kbdcom.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/settings_menu.h"
#include "runtime/speak_word.h"
#include "runtime/status.h"
#include "runtime/toolbox.h"
#include "speech/Speech.h"
#include "speech/mseq.h"
#include "speech/songs.h"
#include "speech/spch_say.h"
#include "ui/Editor.h"
#include "ui/Editor_cmds.h"
#include "ui/calculator.h"
#include "ui/debug.h"
#include "ui/debug_menu.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/notebook.h"
#include "ui/notebook_fn.h"
#include "ui/phone_card.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/dbase.h"
#include "vocabulary/overlay_assign.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_menu.h"
#include "vocabulary/user_area_menu.h"

namespace {
// Turns the function code in fn_code, with its parameters in fn_p1 and fn_p2, into one action.
// do_function is the way in: it cancels the status message, refuses locked codes, drops edit_mode
// to character steps and hands the code to a switch that calls the module concerned. Functions
// that read on in the executing message, or set it aside, do so through its current pointer and
// read position, which have to be saved or moved on for execution to resume in the right place.
// Settings live as bits in status, while shift_pending and menu_alt_once are one-shot modifiers
// shared with the rest of the program.
const char kUnknown[] = "UNKNOWN";
}  // namespace

// clang-format off
uint8_t char_class[256] = {
    1, 0, 0, 2, 0, 2, 2, 2, 0, 1, 1, 2, 2, 1, 2, 2,  // 0
    2, 2, 2, 2, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0,  // 16
    1, 0, 2, 2, 2, 2, 2, 2, 0, 0, 2, 2, 2, 0, 0, 2,  // 32
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 2, 0, 0, 0,  // 48
    2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 2, 2,  // 64
    2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 2, 2, 2, 2, 2, 2,  // 80
    2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 96
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2,  // 112
    1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2,  // 128
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 144
    2, 2, 2, 2, 4, 4, 4, 0, 0, 0, 2, 2, 2, 2, 2, 2,  // 160
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 0, 0,  // 176
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 192
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 208
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 224
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 240
};

// Indexed by function code, with 256 entries so that any byte value is a valid index. An entry of
// kUnknown only means the code has no name: 66, 76 and 87 have none, yet run_code opens a menu for
// each of them.
const char *fn_names[256] = {
    /*   0 */ kUnknown,
    /*   1 */ kUnknown,
    /*   2 */ kUnknown,
    /*   3 */ "DATE DISPLAY",
    /*   4 */ kUnknown,
    /*   5 */ "OUTPUT MENU",
    /*   6 */ "SYSTEM-FUNCTION MENU",
    /*   7 */ "SELECTION-TECHNIQUE MENU",
    /*   8 */ kUnknown,
    /*   9 */ "CALCULATOR",
    /*  10 */ "SPEECH MENU",
    /*  11 */ "FEEDBACK MENU",
    /*  12 */ "REVIEW-VOCABULARY MENU",
    /*  13 */ kUnknown,
    /*  14 */ "TRANSFER-MEMORY MENU",
    /*  15 */ "USER-AREA MENU",
    /*  16 */ "RANDOM CHOICE",
    /*  17 */ "ROLL DICE",
    /*  18 */ "ZOL-MARKER",
    /*  19 */ "ASSIGN-KEY MENU",
    /*  20 */ "ACTIVATE KEY",
    /*  21 */ "MAINTENANCE-MENU",
    /*  22 */ kUnknown,
    /*  23 */ "START-SCAN",
    /*  24 */ "AUDITORY-PROMPT MENU",
    /*  25 */ "WORD PREDICTION-MENU",
    /*  26 */ kUnknown,
    /*  27 */ kUnknown,
    /*  28 */ "WAIT ANY KEY",
    /*  29 */ "SING",
    /*  30 */ kUnknown,
    /*  31 */ kUnknown,
    /*  32 */ kUnknown,
    /*  33 */ "EAR VOLUME DOWN",
    /*  34 */ "EAR VOLUME UP",
    /*  35 */ "SPEAKER VOLUME-DOWN",
    /*  36 */ "SPEAKER VOLUME-UP",
    /*  37 */ "AUDITORY-PROMPTS ON",
    /*  38 */ "AUDITORY-PROMPTS OFF",
    /*  39 */ "AUDITORY-PROMPTS ON/OFF",
    /*  40 */ kUnknown,
    /*  41 */ kUnknown,
    /*  42 */ "ACTIVITY-MENU",
    /*  43 */ "CHOOSE-ACTIVITY",
    /*  44 */ "MORE-ITEMS",
    /*  45 */ kUnknown,
    /*  46 */ kUnknown,
    /*  47 */ "BACKLIGHT-INTENSITY UP",
    /*  48 */ "BACKLIGHT-INTENSITY DOWN",
    /*  49 */ "VOICE",
    /*  50 */ "EDIT MODE",
    /*  51 */ "UP",
    /*  52 */ "LEFT",
    /*  53 */ "RIGHT",
    /*  54 */ "DOWN",
    /*  55 */ "DELETE-CHARACTER",
    /*  56 */ "DELETE WORD",
    /*  57 */ "DELETE-LAST SELECTION",
    /*  58 */ "CLEAR DISPLAY",
    /*  59 */ kUnknown,
    /*  60 */ "BLOCK MARK",
    /*  61 */ kUnknown,
    /*  62 */ kUnknown,
    /*  63 */ "PLURAL",
    /*  64 */ "IR SETUP MENU",
    /*  65 */ "IR COMMAND",
    /*  66 */ kUnknown,
    /*  67 */ "SERIAL ON",
    /*  68 */ "SERIAL OFF",
    /*  69 */ "SERIAL ON/OFF",
    /*  70 */ "INTERNATIONAL CHARACTERS",
    /*  71 */ "EDIT CORE",
    /*  72 */ "SETTINGS MENU",
    /*  73 */ "SETTINGS 1",
    /*  74 */ "SETTINGS 2",
    /*  75 */ "SETTINGS 3",
    /*  76 */ kUnknown,
    /*  77 */ kUnknown,
    /*  78 */ "SET ACTIVITY",
    /*  79 */ "ERASE CORE",
    /*  80 */ "SPEECH ON/OFF",
    /*  81 */ "SPEAK-LAST SELECTION",
    /*  82 */ "SPEAK DISPLAY",
    /*  83 */ "SPEAK SENTENCE",
    /*  84 */ "SPEECH ON",
    /*  85 */ "SPEECH OFF",
    /*  86 */ kUnknown,
    /*  87 */ kUnknown,
    /*  88 */ kUnknown,
    /*  89 */ kUnknown,
    /*  90 */ "SPEAK NEXT WORD",
    /*  91 */ "SPEAK NEXT-SENTENCE",
    /*  92 */ "SPEAK ALL",
    /*  93 */ "SPEAK NOTEBOOK",
    /*  94 */ "SPEAK TIME",
    /*  95 */ "SPEAK WORD",
    /*  96 */ "DISABLE HEADPTR",
    /*  97 */ "SPEAK DATE",
    /*  98 */ "SAVE CHANGES",
    /*  99 */ kUnknown,
    /* 100 */ "RESET DEFAULT",
    /* 101 */ "PAGE UP",
    /* 102 */ "PAGE DOWN",
    /* 103 */ "HOME",
    /* 104 */ "END",
    /* 105 */ "BEEP ON",
    /* 106 */ "BEEP OFF",
    /* 107 */ "BEEP ON/OFF",
    /* 108 */ "MORPH NOUN",
    /* 109 */ "MORPH VERB",
    /* 110 */ "MORPH ADJECTIVE",
    /* 111 */ "MORPH ADVERB",
    /* 112 */ "Cancel",
    /* 113 */ "SMBSERT",
    /* 114 */ "STORE CORE",
    /* 115 */ "INSERT TOOL",
    /* 116 */ "TEXT MARKER",
    /* 117 */ "SPEECH MARKER",
    /* 118 */ "TEXT/SPEECH-MARKER",
    /* 119 */ "SETUP-KEY",
    /* 120 */ "SERIAL MARKER",
    /* 121 */ "FIND/REPLACE",
    /* 122 */ kUnknown,
    /* 123 */ kUnknown,
    /* 124 */ "CUT BLOCK",
    /* 125 */ "COPY BLOCK",
    /* 126 */ "PASTE BLOCK",
    /* 127 */ "EDIT MENU",
    /* 128 */ kUnknown,
    /* 129 */ "OK",
    /* 130 */ "SHIFT",
    /* 131 */ "CTRL",
    /* 132 */ "SPELL SEMBLEX",
    /* 133 */ "GO TO SPELL",
    /* 134 */ "GO TO SEMBLEX",
    /* 135 */ "CAPS ON",
    /* 136 */ "CAPS OFF",
    /* 137 */ "CAPS LOCK",
    /* 138 */ "DELETE ICON",
    /* 139 */ "ICON",
    /* 140 */ "EXIT THEME",
    /* 141 */ kUnknown,
    /* 142 */ "SET 1 ICON THEME",
    /* 143 */ "SET 2 ICON THEME",
    /* 144 */ "THEMES MENU",
    /* 145 */ "PICK 1 ICON THEME",
    /* 146 */ "PICK 2 ICON THEME",
    /* 147 */ "POWER OFF",
    /* 148 */ "CALL",
    /* 149 */ "TOOLBOX ON/OFF",
    /* 150 */ "OPEN TOOLBOX",
    /* 151 */ "CLOSE TOOLBOX",
    /* 152 */ "GO TO COMPUTER",
    /* 153 */ "IBM MARKER",
    /* 154 */ "MAC MARKER",
    /* 155 */ "MOUSE MOVE",
    /* 156 */ "MOUSE SET",
    /* 157 */ "SAVE NOTEBOOK",
    /* 158 */ "MOUSE BUTTON",
    /* 159 */ "MP3-PLAYER-MENU",
    /* 160 */ "HIDE/SHOW NOTEBOOK",
    /* 161 */ "OPEN NOTEBOOK",
    /* 162 */ "CLOSE NOTEBOOK",
    /* 163 */ "NOTEBOOK MENU",
    /* 164 */ kUnknown,
    /* 165 */ "FNFLG_MASK/FNFLG1",
    /* 166 */ "FNFLG2",
    /* 167 */ "FNFLG3",
    /* 168 */ "TIME DISPLAY",
    /* 169 */ "HIDE TEXT AREA",
    /* 170 */ "HIDE KELVADOR",
    /* 171 */ "SHOW KELVADOR",
    /* 172 */ "HIDE/SHOW KELVADOR",
    /* 173 */ "RUN PROGRAM",
    /* 174 */ "CONTRAST DOWN",
    /* 175 */ "CONTRAST UP",
    /* 176 */ "FILE-ORGANIZER",
    /* 177 */ "MP3-PLAY-DRIVE",
    /* 178 */ "MP3-PLAY-PLAYLIST",
    /* 179 */ "MP3-PLAY-FILE",
    /* 180 */ "MP3-STOP",
    /* 181 */ "MP3-PREVIOUS",
    /* 182 */ "MP3-NEXT",
    /* 183 */ "MP3-PLAY/PAUSE",
    /* 184 */ "PHONE-SEND-TEXT-MESSAGE",
    /* 185 */ "PHONE-TEXT-MESSAGES",
    /* 186 */ "PHONE-DIAL-PAD",
    /* 187 */ kUnknown,
    /* 188 */ "PHONE-DIAL-NUMBER",
    /* 189 */ "PHONE-SEND/END",
    /* 190 */ kUnknown,
    /* 191 */ kUnknown,
    /* 192 */ kUnknown,
    /* 193 */ kUnknown,
    /* 194 */ kUnknown,
    /* 195 */ kUnknown,
    /* 196 */ kUnknown,
    /* 197 */ kUnknown,
    /* 198 */ kUnknown,
    /* 199 */ kUnknown,
    /* 200 */ kUnknown,
    /* 201 */ kUnknown,
    /* 202 */ kUnknown,
    /* 203 */ kUnknown,
    /* 204 */ kUnknown,
    /* 205 */ kUnknown,
    /* 206 */ kUnknown,
    /* 207 */ kUnknown,
    /* 208 */ kUnknown,
    /* 209 */ kUnknown,
    /* 210 */ kUnknown,
    /* 211 */ kUnknown,
    /* 212 */ kUnknown,
    /* 213 */ kUnknown,
    /* 214 */ kUnknown,
    /* 215 */ kUnknown,
    /* 216 */ kUnknown,
    /* 217 */ kUnknown,
    /* 218 */ kUnknown,
    /* 219 */ kUnknown,
    /* 220 */ kUnknown,
    /* 221 */ kUnknown,
    /* 222 */ kUnknown,
    /* 223 */ kUnknown,
    /* 224 */ kUnknown,
    /* 225 */ kUnknown,
    /* 226 */ kUnknown,
    /* 227 */ kUnknown,
    /* 228 */ kUnknown,
    /* 229 */ kUnknown,
    /* 230 */ kUnknown,
    /* 231 */ kUnknown,
    /* 232 */ kUnknown,
    /* 233 */ kUnknown,
    /* 234 */ kUnknown,
    /* 235 */ kUnknown,
    /* 236 */ kUnknown,
    /* 237 */ kUnknown,
    /* 238 */ kUnknown,
    /* 239 */ kUnknown,
    /* 240 */ kUnknown,
    /* 241 */ kUnknown,
    /* 242 */ kUnknown,
    /* 243 */ kUnknown,
    /* 244 */ kUnknown,
    /* 245 */ kUnknown,
    /* 246 */ kUnknown,
    /* 247 */ kUnknown,
    /* 248 */ kUnknown,
    /* 249 */ kUnknown,
    /* 250 */ kUnknown,
    /* 251 */ kUnknown,
    /* 252 */ kUnknown,
    /* 253 */ kUnknown,
    /* 254 */ kUnknown,
    /* 255 */ kUnknown,
};
// clang-format on

const uint8_t fn_lock_list[21] = {12, 114, 19, 15, 24, 11, 7,  10, 5,  14, 115,
                                  71, 72,  73, 74, 75, 79, 64, 25, 42, 0};

// 1 from code 113 until code 112. It guards the two pointers below, which have meaning only while
// it is set.
int sx_mode = 0;
// The message that was executing when code 113 ran. It is held here while sx_mode is 1 and given
// back by insert_sequence_end; nullptr when no message was executing.
uint8_t *sx_buf = nullptr;
// The read position inside sx_buf at that moment. It points into the same buffer, so it is cleared
// and not freed on its own.
uint8_t *sx_out = nullptr;

// Returns 1 when code is in fn_lock_list. All 21 entries are compared, the closing 0 included, so
// code 0 counts as locked as well.
int fn_is_locked(int code) {
    // Tested as an occurrence in the zero-terminated string: the terminator matches code 0.
    for (int i = 0; i < 21; i++)
        if (fn_lock_list[i] == code) return 1;
    return 0;
}

namespace {

// The values of edit_mode, the step of the cursor functions. In cursor_move the word step makes up
// and down go by pages, and the sentence step makes them jump to the start or end of the text.
enum { EM_CHARACTER = 0, EM_WORD = 1, EM_SENTENCE = 2 };

// A low battery counts only while the device is not charging, so plugging it in lifts the limits
// that saving and power-off put on a low battery.
bool battery_low() {
    return KbdStatus::IsLow() && !KbdStatus::IsCharging();
}

// An open notebook: settings bytes 166-167, bits 2-13.
bool notebook_open() {
    // The shift drops bits 0 and 1 and the mask keeps the next 12. A word of 3 therefore gives 0,
    // no open notebook, while a word of 20 gives 5, an open one.
    return ((status.u16(166) >> 2) & 0xFFF) != 0;
}

// CTRL pending taken: cleared, and the modifier light shows it.
bool take_ctrl() {
    // Asking uses the modifier up, so a caller must ask once and act on the answer. Without a
    // pending CTRL nothing changes and the light is left alone.
    if (!menu_alt_once) return false;
    menu_alt_once = 0;
    io_blink_indicator();
    return true;
}

// Handles codes without an action of their own: those outside 3..189 and the gaps in the switch.
void default_branch() {
    io_beep();
    // Code 0 only beeps. Any other code must be marked as a function in char_class, otherwise the
    // assertion reports it. The mask keeps the index inside the 256 entries.
    if (fn_code != 0 && !(char_class[fn_code & 0xFF] & CC_ISFUNC))
        AssertFail("isfunc(fn_code)", __FILE__, __LINE__);
}

// Runs codes 51..54 and 101..104 on the current editor and leaves word prediction the caret
// position from before and whether it changed. The mode matters for 51..54 only; the other four
// have one fixed meaning. Without an editor nothing happens, the prediction list included.
void cursor_move(int code, int mode) {
    Editor *e = crntedit;
    if (!e) return;
    int before = e->m_iCaretLoc;
    wp_caret_before = before;
    wp_list_reset(1);
    switch (code) {
        // The step picks the call: with EM_WORD code 51 goes up a page, with EM_SENTENCE to the
        // start of the text, otherwise up one line. Code 54 mirrors it downwards.
        case 51:
            mode == EM_WORD       ? e->PageUp()
            : mode == EM_SENTENCE ? e->TextStart()
                                  : e->LineUp();
            break;
        case 54:
            mode == EM_WORD       ? e->PageDown()
            : mode == EM_SENTENCE ? e->TextEnd()
                                  : e->LineDown();
            break;
        case 52:
            mode == EM_WORD       ? e->WordLeft()
            : mode == EM_SENTENCE ? e->SentenceLeft()
                                  : e->SelectLeft();
            break;
        case 53:
            mode == EM_WORD       ? e->WordRight()
            : mode == EM_SENTENCE ? e->SentenceRight()
                                  : e->SelectRight();
            break;
        case 101:
            e->PageUp();
            break;
        case 102:
            e->PageDown();
            break;
        case 103:
            e->Home();
            break;
        case 104:
            e->End();
            break;
    }
    // The positions are compared because a move can have no effect, for instance at the edge of
    // the text; the caret then counts as not moved.
    wp_caret_moved = e->m_iCaretLoc != before;
}

// Codes 55 and 56 act on the editor passed in. Every other code goes to delete_last_selection,
// which finds its own target, and leaves m_iMark as it is because the mark tells where the last
// message began.
void run_deletion(int code, Editor *e) {
    // Once the user edits by hand, DELETE-LAST SELECTION no longer deletes from where the
    // last message began.
    if (code == 55 || code == 56) e->m_iMark = -1;
    if (code == 55)
        e->DeleteChar();
    else if (code == 56)
        e->DeleteWord();
    else
        delete_last_selection();
}

// Runs codes 55..57 and tells word prediction when the text before the caret may have changed.
// Without an editor only 57 still does something, as it needs none passed to it.
void delete_with_prediction(int code) {
    Editor *e = crntedit;
    if (!e) {
        if (code == 57) delete_last_selection();
        return;
    }
    Editor_ClearPendingInsert(e);
    // With this status bit off no caret tracking is needed, so the deletion runs alone.
    if (!status.bit(137, 0)) {
        run_deletion(code, e);
        return;
    }
    int before = e->m_iCaretLoc;
    wp_caret_before = before;
    if (code == 55) {
        // The selection has to be measured before the deletion, since it is gone afterwards.
        // Removing a selection can leave the caret where it was, so a comparison of caret
        // positions alone would miss the change.
        wp_caret_moved = e->SelLength();
        run_deletion(code, e);
        // With no selection the caret tells: deleting one character at position 5 and ending at 4
        // counts as a change, ending at 5 does not.
        if (!wp_caret_moved) wp_caret_moved = e->m_iCaretLoc != before;
    } else {
        run_deletion(code, e);
        wp_caret_moved = e->m_iCaretLoc != before;
    }
    // Unlike cursor_move, which resets the list before each move, a deletion that changed nothing
    // leaves the list standing.
    if (wp_caret_moved) wp_list_reset(1);
}

// Empties the current editor, sending its visible text to the serial output first when both status
// bits ask for it. The sending comes first because the text is gone after ClearDisplay. Only the
// workspace is sent, not another editor that happens to be current.
void clear_display() {
    Editor *e = crntedit;
    // Delayed serial output sends what the workspace shows before it goes.
    if (e && e == workspace && status.bit(133, 4) && status.bit(133, 5) && e->m_pText) {
        // from is included and to is not, so to - from is the number of bytes sent. An empty
        // range, or one that runs past the text length, sends nothing.
        int from = e->FirstVisibleLineStart();
        int to = e->LastVisibleLineEnd();
        if (from >= 0 && to > from && to <= e->m_iTextLen)
            serial_send_buffer(reinterpret_cast<uint8_t *>(e->m_pText + from), to - from, 0);
    }
    status_msg_cancel();
    if (e) {
        Editor_ClearPendingInsert(e);
        int before = e->m_iCaretLoc;
        e->ClearDisplay();
        if (status.bit(137, 0) && e->m_iCaretLoc != before) {
            wp_caret_before = before;
            wp_caret_moved = 1;
            wp_list_reset(1);
        }
    }
    // Reached without an editor as well, so the icon sequence is cleared in either case.
    smblx_clear(1, 1);
}

// Sets the executing message aside and starts the state that code 112 ends. A second call before
// that beeps and keeps the message already held, which would otherwise be overwritten and lost.
void insert_sequence_start() {
    if (sx_mode) {
        io_beep();
        return;
    }
    // Both pointers must be read before msg_set_current clears them.
    sx_buf = msg_current();
    sx_out = msg_read_pos();
    // With no current message left, the buffer belongs to sx_buf alone. The pending output is
    // dropped too, so nothing of the message set aside runs later in this turn.
    msg_set_current(nullptr, nullptr);
    msg_clear_pending();
    sx_mode = 1;
}

// Ends the state and frees the held message; it is not resumed. Without a preceding
// insert_sequence_start it does nothing, so a stray code 112 has no effect.
void insert_sequence_end() {
    if (!sx_mode) return;
    sx_mode = 0;
    if (sx_buf) buf_free(&sx_buf);
    sx_out = nullptr;
}

// ROLL DICE takes its count as 0x40 + n (the tools list) or as n (the token parser).
int dice_count() {
    // The two ranges do not overlap, so the value itself tells its form: 0x43 and 3 both give 3.
    // Values in neither range, such as 0, 7 or 0x40, give -1, and the caller beeps.
    if (fn_p1 >= 0x41 && fn_p1 <= 0x46) return fn_p1 - 0x40;
    if (fn_p1 >= 1 && fn_p1 <= 6) return fn_p1;
    return -1;
}

// Works in two stages told apart by fn_prev, the code of the function before. The first 140 clears
// with smblx_clear(0, 1); a 140 straight after it also zeroes the theme field in status byte 9 and
// clears with (1, 1). Any other function that runs in between starts again at the first stage,
// while one refused by the system lock does not, as fn_prev is then left alone.
void exit_theme(int interactive) {
    if (fn_prev == 140) {
        status.set(9, 3, 4, 0);
        smblx_clear(1, 1);
        if (interactive) show_status_msg(prompt_text(223));
    } else {
        smblx_clear(0, 1);
        if (interactive) show_status_msg(prompt_text(224));
    }
    io_refresh_lights();
}

// MOUSE SET needs the host screen size of the computer type first.
bool mouse_screen_known() {
    // Type 3 needs no size. Type 0 has its two dimensions at 179 and 181, the remaining types at
    // 183 and 185, and both must be nonzero: a single known dimension is not enough.
    unsigned type = status.get(134, 2, 3);
    if (type == 3) return true;
    if (type == 0) return status.u16(179) != 0 && status.u16(181) != 0;
    return status.u16(183) != 0 && status.u16(185) != 0;
}

// Run from a stored message or a modal loop, SETTINGS 1..3 still asks and takes the copy
// over on Yes, as when the user starts it.
void use_saved_settings(int n, int) {
    // n is 1..3, and anything but a Yes leaves the settings untouched.
    if (use_settings(n, 1) != 1) return;
    // Tested before settings_use_saved runs, so it is the value from before the saved copy is
    // taken over that decides on the reset.
    if (status.get(134, 4, 5) == 3) IrdaLink::Reset();
    settings_use_saved(&saved_settings[n - 1]);
}

// Lets a text reader consume what follows the marker in the executing message. Code 120 has its
// own reader; 153 and 154 share one and differ only in its flag. Outside a message there is
// nothing to read and the call returns at once.
void run_text_marker(int code) {
    uint8_t *pos = msg_read_pos();
    if (!msg_current() || !pos) return;
    pos = code == 120 ? review_text_run(pos) : serial_text_run(pos, code == 153);
    // The position the reader returns is stored back, so execution goes on after the text it
    // consumed and does not run that text a second time as ordinary items.
    msg_set_read_pos(pos);
}

// Expects a code in 3..189, which do_function checks. saved_mode is the cursor step from before
// do_function reset edit_mode; a case that leaves edit_mode alone therefore drops the step back to
// characters.
void run_code(int code, int interactive, int saved_mode) {
    switch (code) {
        case 3:
            edit_datetime_insert(3);
            break;
        case 5:
            // A pending CTRL turns the function into a shortcut that switches off the bit SERIAL
            // ON sets, and the menu stays closed.
            if (take_ctrl())
                status.set_bit(133, 4, false);
            else
                out_menu();
            break;
        case 6:
            system_menus();
            break;
        case 7:
            selection_technique_menu();
            break;
        case 9:
            calc_open();
            break;
        case 10:
            spch_menu(1);
            break;
        case 11:
            feedback_menu();
            break;
        case 12:
            review_menu();
            break;
        case 14:
            if (!RandomKeysMarker) qvt_menu();
            break;
        case 15:
            user_area_menu();
            break;
        case 16: {
            int a = activity_from_params(fn_p1, fn_p2);
            if (a < 0) {
                io_beep();
            } else {
                // The pointers are kept in locals while random_choice runs with no current
                // message, then put back, so the outer message goes on from the same item.
                uint8_t *msg = msg_current();
                uint8_t *pos = msg_read_pos();
                msg_set_current(nullptr, nullptr);
                random_choice(a);
                msg_set_current(msg, pos);
            }
            // Cleared after the beep as well, so these parameters do not linger for code that
            // looks at them next.
            fn_p1 = fn_p2 = 0;
            break;
        }
        case 17: {
            int n = dice_count();
            if (n < 0)
                io_beep();
            else
                roll_dice(n);
            break;
        }
        case 18:
            datalog_key_text();
            break;
        case 19:
            ovl_assign_dispatch(-1);
            break;
        case 20:
            // The parameter counts keys from 1 and unget_key from 0: 1 gives key 0 and 128 gives
            // key 127. A missing parameter, 0, is refused with a beep.
            if (fn_p1 >= 1 && fn_p1 <= 128)
                unget_key(fn_p1 - 1);
            else
                io_beep();
            fn_p1 = fn_p2 = 0;
            break;
        case 21:
            if (RandomKeysMarker) break;
            // Both modifiers must be pending for the debug menu, and both are used up. With only
            // one of them the maintenance menu opens and that modifier stays pending.
            if (menu_alt_once && shift_pending) {
                menu_alt_once = 0;
                shift_pending = 0;
                io_blink_indicator();
                debug_menu();
            } else {
                maintenance_menu();
            }
            break;
        case 23:
            // take_ctrl stands first so that CTRL is used up whatever the status bit says. With
            // CTRL the scan starts only if the bit is set; without CTRL it starts regardless.
            if (take_ctrl() && !status.bit(41, 5)) break;
            scan_request_start();
            break;
        case 24:
            audp_menu();
            break;
        case 25:
            wpmenu_open();
            break;
        case 28:
            // The returned key is not used: here it only ends the wait.
            wait_any_key();
            break;
        case 29:
            // Songs are numbered from 0x40, so 0x40 is song 0 and 0x40 + NUMSONGS is the first
            // value refused.
            if (fn_p1 >= 0x40 && fn_p1 < 0x40 + NUMSONGS)
                song_sing(fn_p1 - 0x40);
            else
                io_beep();
            break;
        // The volume steps take no argument on this screen's side; interactive is not needed.
        case 33:
            ear_volume_down();
            break;
        case 34:
            ear_volume_up();
            break;
        case 35:
            speaker_volume_down();
            break;
        case 36:
            speaker_volume_up();
            break;
        case 37:
            status.set_bit(135, 4, true);
            break;
        case 38:
            status.set_bit(135, 4, false);
            break;
        case 39:
            status.set_bit(135, 4, !status.bit(135, 4));
            break;
        case 42:
            act_menu();
            break;
        case 43:
            act_choose_activity();
            break;
        case 44:
            act_more_items();
            break;
        case 47:
            globals.Brightness.Set(globals.Brightness.value + 1, 1);
            io_get_brightness();
            break;
        case 48:
            globals.Brightness.Set(globals.Brightness.value - 1, 1);
            io_get_brightness();
            break;
        case 49:
            if (fn_p1 >= VOICE_PARAM_BASE && fn_p1 < VOICE_PARAM_BASE + VOICE_NAMES)
                spch_voice_letter(fn_p1 - VOICE_PARAM_BASE);
            else
                io_beep();
            break;
        case 50:
            // do_function has already set edit_mode to characters. Without putting the old step
            // back, each press would cycle from the character step and get no further than the one
            // after it.
            edit_mode = saved_mode;
            edit_mode_cycle();
            break;
        case 51:
        case 52:
        case 53:
        case 54:
            // Put back so that the chosen step survives a run of cursor keys; most other functions
            // let it fall back to characters.
            edit_mode = saved_mode;
            cursor_move(code, saved_mode);
            break;
        case 55:
        case 56:
        case 57:
            delete_with_prediction(code);
            break;
        case 58:
            clear_display();
            break;
        case 60:
            if (crntedit) crntedit->BlockMark();
            break;
        case 63:
            morph_word();
            break;
        case 64:
            learnir_setup_menu();
            break;
        case 65:
            learnir_send_command(1);
            break;
        case 66:
            act_create_menu();
            break;
        case 67:
            // With CTRL only the flag for the message being executed changes, and that flag is
            // reset between messages. Without CTRL the stored setting changes and stays. Code 68
            // is the counterpart.
            if (take_ctrl())
                msg_host_output = 1;
            else
                status.set_bit(133, 4, true);
            break;
        case 68:
            if (take_ctrl())
                msg_host_output = 0;
            else
                status.set_bit(133, 4, false);
            break;
        case 69:
            status.set_bit(133, 4, !status.bit(133, 4));
            break;
        case 70:
            break;
        case 71:
            store_menu(1, nullptr, -1);
            break;
        case 72:
            settings_menu();
            break;
        case 73:
        case 74:
        case 75:
            // Codes 73, 74 and 75 give the saved sets 1, 2 and 3.
            use_saved_settings(code - 72, interactive);
            break;
        case 76:
            toolbox_menu();
            break;
        case 78: {
            int a = activity_from_params(fn_p1, fn_p2);
            if (a < 0)
                io_beep();
            else
                act_set_activity(a, 0);
            break;
        }
        case 79:
            store_erase(0);
            break;
        case 80:
            spch_toggle();
            break;
        case 81:
            spch_say_selection();
            break;
        case 82:
            spch_say_visible_text();
            break;
        case 83:
            spch_say_sentence(83);
            break;
        case 84:
            spch_on();
            break;
        case 85:
            spch_off();
            break;
        case 87:
            act_dyn_menu();
            break;
        case 90:
            speak_word(90);
            break;
        case 91:
            spch_say_sentence(91);
            break;
        case 92:
            spch_say_all_text();
            break;
        case 93: {
            int id = nb_key_to_id(fn_p1, fn_p2);
            // Both parameters must be at least 0x40 and the resulting id at least 2. Code 161
            // applies the same test before it opens a notebook.
            if (fn_p1 < 0x40 || fn_p2 < 0x40 || id < 2)
                io_beep();
            else
                nb_speak(id);
            break;
        }
        case 94:
            speak_time_date(2);
            break;
        case 95:
            speak_word(95);
            break;
        case 96:
            disable_headptr();
            break;
        case 97:
            speak_time_date(3);
            break;
        case 98:
            // Nothing is written on a low battery unless the device is charging; the beep tells
            // the user that the save did not happen.
            if (battery_low()) {
                io_beep();
                break;
            }
            if (notebook_open()) nb_save(1);
            db_save_all(0, 1);
            break;
        case 100:
            break;
        case 101:
        case 102:
        case 103:
        case 104:
            // These four ignore the cursor step, and since edit_mode is not put back they also end
            // a word or sentence step.
            cursor_move(code, EM_CHARACTER);
            break;
        case 105:
            status.set_bit(28, 1, true);
            break;
        case 106:
            status.set_bit(28, 1, false);
            break;
        case 107:
            status.set_bit(28, 1, !status.bit(28, 1));
            break;
        case 108:
            lang_noun_form(nullptr, fn_p1);
            break;
        case 109:
            lang_verb_form(nullptr, fn_p1, fn_p2, 0);
            break;
        case 110:
            lang_adjective_form(nullptr, fn_p1, fn_p2, 0, 0);
            break;
        case 111:
            break;
        case 112:
            insert_sequence_end();
            break;
        case 113:
            insert_sequence_start();
            break;
        case 114:
            store_menu(0, nullptr, -1);
            break;
        case 116:
            // Codes 116, 117 and 118 choose where the text after them goes: display without
            // speech, speech without display, or both. Speech and host output are copied from the
            // settings rather than set to 1, so a marker cannot switch on an output the user has
            // turned off.
            msg_speak = 0;
            msg_display = 1;
            msg_host_output = status.bit(133, 4);
            break;
        case 117:
            msg_display = 0;
            msg_host_output = 0;
            msg_speak = status.bit(9, 6);
            break;
        case 118:
            msg_speak = status.bit(9, 6);
            msg_display = 1;
            msg_host_output = status.bit(133, 4);
            break;
        case 119:
            // Skipped when do_function is called with interactive 0.
            if (interactive) setup_key();
            break;
        case 120:
            msg_host_output = status.bit(133, 4);
            run_text_marker(code);
            break;
        case 121:
            // The editor is published only for as long as the menu runs and cleared afterwards, so
            // no pointer to it is left behind.
            edit_target = crntedit;
            find_replace_menu();
            edit_target = nullptr;
            break;
        case 124:
            if (crntedit) Editor_Cut(crntedit);
            break;
        case 125:
            if (crntedit) Editor_Copy(crntedit);
            break;
        case 126:
            if (crntedit) Editor_Paste(crntedit);
            break;
        case 127:
            edit_mode = saved_mode;
            edit_menu();
            break;
        case 129:
            break;
        case 130:
            // A toggle, so a second press takes back a shift that has not been used yet. Code 131
            // does the same for CTRL.
            shift_pending = !shift_pending;
            io_blink_indicator();
            break;
        case 131:
            menu_alt_once = !menu_alt_once;
            io_blink_indicator();
            break;
        case 132:
            smblx_mode_toggle();
            break;
        case 133:
            smblx_mode_spell(1);
            break;
        case 134:
            smblx_mode_semblex(1);
            break;
        case 135:
        case 136:
        case 137:
            // 135 switches the bit on, 136 off, and 137 inverts it. A pending one-shot shift is
            // dropped in all three cases, so it does not combine with the new caps state.
            status.set_bit(10, 4, code == 135 ? true : code == 136 ? false : !status.bit(10, 4));
            shift_pending = 0;
            io_blink_indicator();
            break;
        case 138:
            smblx_backspace(0);
            break;
        case 139:
            if (fn_p1 >= 1 && fn_p1 <= 128) {
                // Starts as nullptr so that the test after smblx_key can tell whether a message
                // buffer came back that has to be freed.
                uint8_t *msg = nullptr;
                smblx_key(fn_p1 - 1, -1, &msg, 0, 1);
                if (msg) buf_free(&msg);  // given back unexecuted
            } else {
                io_beep();
            }
            break;
        case 140:
            exit_theme(interactive);
            break;
        case 142:
            smblx_set_theme(1);
            break;
        case 143:
            smblx_set_theme(2);
            break;
        case 144:
            theme_menu();
            break;
        case 145:
        case 146:
            // 145 and 146 stand for themes 1 and 2. The theme is set only after a pick with a
            // positive result, so a pick that yields none leaves the current theme alone.
            if (smblx_pick_theme(code - 144, 0) > 0) smblx_set_theme(code - 144);
            break;
        case 147: {
            if (RandomKeysMarker) break;
            // Read once, so that closing the notebook and the third argument of PowerOff follow
            // the same answer even if the battery state changes in between. On a low battery the
            // notebook is not closed and that argument is 0.
            bool low = battery_low();
            if (!low) nb_close_for_power_off(1);
            PowerOff(0, 0, low ? 0 : 1, 1, 0);
            break;
        }
        case 148:
            break;
        case 149:
            toggle_toolbox();
            break;
        case 150:
            open_toolbox();
            break;
        case 151:
            close_toolbox();
            break;
        case 152:
            smblx_mode_computer(1);
            break;
        case 153:
        case 154:
            msg_host_output = status.bit(133, 4);
            run_text_marker(code);
            break;
        case 155: {
            int dx = 0, dy = 0;
            if (fn_p1 < 1 || fn_p1 > NUM_MOUSE_MOVES)
                io_beep();
            else if (mouse_action(fn_p1, &dx, &dy))
                mouse_move(dx, dy);
            break;
        }
        case 156: {
            int dx = 0, dy = 0;
            if (fn_p1 < 1 || fn_p1 > NUM_MOUSE_SETS || !mouse_screen_known())
                io_beep();
            else
                mouse_action(24 + fn_p1, &dx, &dy);
            break;
        }
        case 157:
            nb_save(1);
            break;
        case 158:
            if (fn_p1 >= 1 && fn_p1 <= MOUSE_BUTTON_CMDS)
                mouse_button(fn_p1 - 1);
            else
                io_beep();
            break;
        case 159:
            mp3_menu();
            break;
        case 160:
            nb_toggle_view();
            break;
        case 161: {
            int id = nb_key_to_id(fn_p1, fn_p2);
            if (fn_p1 < 0x40 || fn_p2 < 0x40 || id < 2) {
                io_beep();
                break;
            }
            // The notebook that is open is closed before the new one opens, and only once the id
            // has passed the test, so a bad id leaves it open.
            if (notebook_open()) nb_close_current();
            nb_open(id, 1, 1);
            break;
        }
        case 162:
            nb_close_current();
            break;
        case 163:
            nb_menu();
            break;
        case 168:
            edit_datetime_insert(2);
            break;
        case 169:
        case 170:
        case 171:
        case 172:
        case 173:
            break;
        case 174:
            // Contrast is held within 0..10 by this test and the one for code 175. At the limit
            // neither the value nor the screen is touched.
            if (globals.Contrast.value > 0) {
                globals.Contrast.Set(globals.Contrast.value - 1, 1);
                io_set_contrast();
            }
            break;
        case 175:
            if (globals.Contrast.value < 10) {
                globals.Contrast.Set(globals.Contrast.value + 1, 1);
                io_set_contrast();
            }
            break;
        case 176:
            file_organizer();
            break;
        case 177:
        case 178:
        case 179:
            break;
        case 180:
            menu_alt_once = 0;
            io_blink_indicator();
            break;
        case 181:
        case 182:
        case 183:
            break;
        case 184:
            phone_menu(0);
            break;
        case 185:
            phone_text_messages();
            break;
        case 186:
            phone_dial_menu();
            break;
        case 188: {
            // The number is read off the message and handed to the phone card (none on the PC).
            char number[261];
            read_paren_arg(number);
            phone_card().Dial(number);
            break;
        }
        case 189:
            phone_card().SendEnd();
            break;
        default:
            default_branch();
            break;
    }
}

}  // namespace

// Runs the function in fn_code. interactive 0 suppresses the locked notice, the exit-theme
// messages and code 119. The status message is cancelled before the function runs, so a message
// the function itself shows stays up.
void do_function(int interactive) {
    status_msg_cancel();
    // The lock takes effect only with both the global value and the status bit set. A refused code
    // returns before edit_mode and fn_prev are touched, as if it had not been given.
    if (globals.SystemLock.value != 0 && status.bit(10, 3) && fn_is_locked(fn_code)) {
        if (interactive) system_locked_msg();
        return;
    }
    // Saved before the reset, since the cursor and edit functions need the old step to carry on
    // with it.
    int saved_mode = edit_mode;
    edit_mode = EM_CHARACTER;
    // A local copy for the range test and the call, independent of what the action does to the
    // global.
    int code = fn_code;
    if (code >= 3 && code <= 189)
        run_code(code, interactive, saved_mode);
    else
        default_branch();
    // Set after the action, because exit_theme has to see the code of the function before it. It
    // takes fn_code as it stands now, which need not equal code if the action changed it.
    fn_prev = fn_code;
}

// Holds up the executing message until a key or a switch arrives, keeping the idle work going.
// Returns the key, or a negative value when a switch ended the wait or no message is executing.
int wait_any_key() {
    if (!msg_current()) return -1;
    status_line_refresh();
    // Flushed before the wait, so the text gathered so far does not sit unspoken until the key
    // comes.
    spch_flush(1);
    if (scan_method_active()) {
        scan_restart();
        // A key the scanner is still holding goes to KeyPress before the loop starts; a negative
        // value means it holds none.
        int held = scan_take_held_key();
        if (held >= 0) KeyPress(held | 0x8000);
    }
    // Scanning is marked as not running during the wait and gets its former value back afterwards,
    // so a scan that was off is not turned on.
    int running = scan_running;
    scan_running = 0;
    wait_any_key_waiting = 1;
    int key = ReadKey(0);
    while (key < 0) {
        // A switch ends the loop with key still negative, so the caller gets no key number for it.
        if (scan_get_switch() >= 0) break;
        IdlePump();
        key = ReadKey(0);
    }
    wait_any_key_waiting = 0;
    scan_running = running;
    scan_selection_done = 1;
    return key;
}

// Takes a parenthesised argument at the read position. For (555) buf becomes 555 with a closing
// zero, the position moves past the closing parenthesis and the result is 1. Without an opening
// parenthesis it returns 0 and the position stays where it was; buf is written only on success.
int read_paren_arg(char *buf) {
    uint8_t *p = msg_read_pos();
    if (!msg_current() || !p || *p != '(') return 0;
    p++;
    msg_set_read_pos(p);
    // The index reaches 260 at most, so buf needs 261 bytes: up to 260 characters and the zero.
    // The first closing parenthesis ends the argument, so nested ones are not matched, and an
    // empty pair gives an empty string.
    for (int i = 0; i <= 260 && p[i]; i++) {
        if (p[i] == ')') {
            memcpy(buf, p, size_t(i));
            buf[i] = 0;
            msg_set_read_pos(p + i + 1);
            return 1;
        }
    }
    return 0;
}

void function_reset_for_test() {
    // With sx_mode at 0 a following insert_sequence_end does nothing, the same as at program
    // start.
    sx_mode = 0;
    sx_buf = nullptr;
    sx_out = nullptr;
}
