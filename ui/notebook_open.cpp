// The open notebook: opening it into the notebook editor, the change check, saving (and
// naming UNTITLED on its first save), closing, switching windows, speaking and printing.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/serial_text.h"
#include "language/wp_list.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/dbase.h"
#include "vocabulary/store.h"
#include "vocabulary/store_text.h"

// Keeps one notebook open in the editor and moves its text between the disk, the editor and the
// database record. The status word at offset 166 holds the open id and the window shown; nb_locked
// and nb_saved_checksum hold its lock and the mark of its unchanged text. nb_open sets all of
// these, nb_save compares the editor with them before it writes, and closing runs nb_save before
// it clears the id. Speaking works from the stored file, printing from the editor.
int nb_locked = 0;
uint64_t nb_saved_checksum = 0;

namespace {

enum {
    P_DISK_ERROR = 303,
    P_SPELL_UNTITLED = 973,
    P_NONE_OPEN = 977,
    P_EXISTS = 979,
    P_REPLACE_EXISTING = 980,
    P_IS_LOCKED = 981,
    P_CHANGED = 982,
    P_NONE_AVAILABLE = 983,
    P_UNTITLED = 1018,
    P_SPELL_NEW = 972,
    P_SPELL_NOTEBOOK = 1023,
};
constexpr int WIN_NOTEBOOK = 1, WIN_WORKSPACE = 2;
constexpr int FN_OK_CODE = 129;
// The longest status message.
constexpr int MAX_STAT_MSG = 256;

int current_area() {
    return globals.Area.value;
}

// A box inside a menu, else the status line; a beep first.
void say_error(int prompt_id, bool box) {
    io_beep();
    if (box)
        msgbox_id(MSGBOX_OK, prompt_id);
    else
        show_status_msg_id(prompt_id);
}

// The notebook editor takes text as its whole content: caret at the end, no selection.
void editor_take_text(const uint8_t *text, size_t n) {
    if (!notebook) return;
    // The terminator goes to index n, which can equal m_iMaxLen, so m_pText needs room for
    // m_iMaxLen + 1 bytes.
    if (n > size_t(notebook->m_iMaxLen)) n = size_t(notebook->m_iMaxLen);
    if (n) memcpy(notebook->m_pText, text, n);
    notebook->m_pText[n] = 0;
    notebook->SetTextFromBuffer();
    // A NUL inside the file ends the text the editor holds.
}

// The device text entry for a notebook name: 1 with the name in buf (13 + 1 bytes).
int enter_name(char *buf, int *len, const char *prompt) {
    return store_enter_text(NB_NAME_TYPED, buf, len, FN_OK_CODE, prompt, 0, 0, 1, 1);
}

}  // namespace

// ---- mode word, lock and change check ----

uint16_t nb_mode_word() {
    return status.u16(166);
}

int nb_open_id() {
    return (nb_mode_word() >> 2) & 0xFFF;
}

// The top two bits belong to neither value and are carried over. Notebook 5 in window 1 gives (5
// << 2) | 1 = 21, and nb_open_id gets the 5 back from 21 >> 2. Id 0 means nothing is open.
void nb_set_mode(int window, int id) {
    uint16_t w = nb_mode_word();
    status.set_u16(166, uint16_t((w & 0xC000) | ((id & 0xFFF) << 2) | (window & 3)));
}

// FNV-1a over the text and then the four bytes of its length, lowest first. 0 is kept for "nothing
// open", so a hash of 0 becomes 1.
uint64_t nb_checksum() {
    if (!nb_open_id() || !notebook) return 0;
    uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < notebook->m_iTextLen; i++) {
        h ^= uint8_t(notebook->m_pText[i]);
        h *= 1099511628211ull;
    }
    for (int i = 0; i < 4; i++) {
        h ^= uint8_t(uint32_t(notebook->m_iTextLen) >> (8 * i));
        h *= 1099511628211ull;
    }
    return h ? h : 1;
}

// UNTITLED has no record to compare with, so there a set lock counts as the change. A record that
// cannot be read counts as unchanged.
int nb_lock_changed() {
    int id = nb_open_id();
    if (id == NB_UNTITLED) return nb_locked ? 1 : 0;
    uint8_t rec[NB_RECORD_SIZE];
    if (id < 2 || !nb_get_record(rec, id)) return 0;
    return (rec[nbrec::LOCKED] != 0) != (nb_locked != 0);
}

int nb_check_locked(int id) {
    int locked;
    // The open notebook's lock may have changed since its record was stored, so memory decides for
    // it and the record for the others.
    if (id == NB_UNTITLED || id == nb_open_id()) {
        locked = nb_locked;
    } else {
        uint8_t rec[NB_RECORD_SIZE];
        locked = nb_get_record(rec, id) && rec[nbrec::LOCKED];
    }
    if (!locked) return 0;
    char name[NB_NAME_FIELD + 1];
    nb_get_name(id, name, sizeof name);
    char text[MAX_STAT_MSG + 1];
    snprintf(text, sizeof text, prompt_text(P_IS_LOCKED), name);
    io_beep();
    show_status_msg(text);
    return 1;
}

void nb_msg_not_open() {
    say_error(P_NONE_OPEN, in_menu != 0);
}

void nb_msg_none_available() {
    say_error(P_NONE_AVAILABLE, in_menu && !store_menu_active());
}

// ---- open ----

int nb_open(int id, int how, int show) {
    // Returns 0 for an id out of range or without a file name, else 1, even when the text cannot
    // be read and the notebook opens empty. With how 1 the loaded text of a named notebook becomes
    // the baseline of the change check; with how 2 the lock in memory stays if the file opens.
    if (id < 1 || id > MAX_NOTEBOOKS) return 0;
    uint8_t rec[NB_RECORD_SIZE] = {};
    std::string path;
    if (id == NB_UNTITLED) {
        const char *p = nb_file_name(prompt_text(P_UNTITLED), NB_TYPE_NOTEBOOK, current_area());
        if (p) path = p;
        nb_locked = 0;
        if (notebook) notebook->m_iCaretLoc = 0;
    } else {
        const char *p = nullptr;
        if (nb_get_record(rec, id))
            p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], current_area());
        if (!p) {
            hide_notebook();
            return 0;
        }
        path = p;
    }
    // The id must be set before the steps below: nb_toggle_view refuses to work with nothing open,
    // and nb_checksum would answer 0.
    nb_set_mode(nb_mode_word() & 3, id);

    if (show && notebook && workspace) {
        if (crntedit != workspace) {
            in_menu = 0;
            wp_list_reset(1);
            if (crntedit == notebook) nb_set_mode(WIN_NOTEBOOK, id);
        } else if (in_menu || queued_fn) {
            // nb_toggle_view returns at once inside a menu, so the switch is made by hand here.
            swap_hide_counts();
            crntedit = notebook;
            in_menu = 0;
            nb_set_mode(WIN_NOTEBOOK, id);
        } else {
            nb_toggle_view();
        }
    }

    // No return lies between this and edit_hold_end; an early exit added here would have to end
    // the hold itself.
    edit_hold_take();
    std::vector<uint8_t> data;
    bool opened = false;
    if (!path.empty()) {
        std::string host = path_host(path.c_str());
        FileStatus st = file_read(host, data);
        opened = st == FileStatus::ok;
        // A text that is there but cannot be read must not be replaced unseen by a save.
        if (st == FileStatus::refused) file_note_refused(host);
    }
    if (!opened) {
        editor_take_text(nullptr, 0);
        if (notebook) notebook->m_iCaretLoc = 0;
        nb_locked = 0;
    } else if (notebook) {
        // Never more than the record says, the file holds or the editor takes.
        size_t n = std::min(data.size(), size_t(std::max(0, nbrec::i32(rec, nbrec::TEXTLEN))));
        editor_take_text(data.data(), n);
        // Read back because the editor may hold less than it was given. Saved positions are held
        // to this length: caret 500 in a text of 120 bytes becomes 120.
        int len = notebook->m_iTextLen;
        auto clamp = [len](int v) { return v < 0 ? 0 : (v > len ? len : v); };
        int anchor = nbrec::i32(rec, nbrec::ANCHOR), end = nbrec::i32(rec, nbrec::SELEND);
        // nb_save writes 0 to both when nothing was selected. A selection from the start still
        // shows by its end, as with anchor 0 and end 8.
        if (anchor || end) {
            notebook->m_bBlockMark = 1;
            notebook->SetSel(clamp(anchor), clamp(end));
        } else {
            notebook->SetSel(clamp(nbrec::i32(rec, nbrec::CARET)),
                             clamp(nbrec::i32(rec, nbrec::CARET)));
        }
        int top = nbrec::i32(rec, nbrec::TOP);
        if (top < 0 || top >= notebook->m_iLineCount) top = 0;
        notebook->ScrollToCaret(top);
        if (how != 2) nb_locked = rec[nbrec::LOCKED] ? 1 : 0;
    }
    // A baseline of 0 matches no open text, so the next unforced nb_save asks about UNTITLED even
    // if nobody typed.
    nb_saved_checksum = (id >= 2 && how == 1) ? nb_checksum() : 0;
    edit_hold_end();
    return 1;
}

// ---- save ----

int nb_save(int force) {
    // Returns 1 when the notebook was saved, had no change or the user declined, and 0 when
    // nothing is open, the naming was cancelled or a step failed. A nonzero force skips the change
    // check and its question.
    int id = nb_open_id();
    if (!id || !notebook) {
        nb_msg_not_open();
        return 0;
    }
    nb_build_index(0);
    int anchor = 0, caret = 0;
    notebook->GetSel(anchor, caret, 0);
    uint8_t rec[NB_RECORD_SIZE] = {};
    if (id >= 2 && !nb_get_record(rec, id)) return 0;
    nbrec::set_u16(rec, nbrec::SIZE, NB_RECORD_SIZE);
    nbrec::set_u16(rec, nbrec::AREA, current_area());
    nbrec::set_i32(rec, nbrec::TOP, notebook->m_iFirstLine);
    nbrec::set_i32(rec, nbrec::CARET, caret);
    bool sel = anchor != caret || notebook->m_bBlockMark;
    nbrec::set_i32(rec, nbrec::ANCHOR, sel && anchor >= 0 ? anchor : 0);
    nbrec::set_i32(rec, nbrec::SELEND, sel ? caret : 0);
    nbrec::set_i32(rec, nbrec::TEXTLEN, notebook->m_iTextLen);
    rec[nbrec::LOCKED] = nb_locked ? 1 : 0;

    uint64_t sum = nb_checksum(), before = nb_saved_checksum;
    // The baseline moves before the question, so a declined text is not asked about again until it
    // changes. Each failure below puts the old value back, and a changed text goes on counting as
    // unsaved.
    nb_saved_checksum = sum;
    if (!force) {
        // A changed lock alone is saved without a question.
        if (sum == before && !nb_lock_changed()) return 1;
        if (sum != before && msgbox_id(MSGBOX_YESNO, P_CHANGED) != 6) return 1;
    }

    std::string path, old_path;
    int save_id = id;
    if (id == NB_UNTITLED) {
        char name[NB_NAME_TYPED + 1] = "";
        const char *prompt = prompt_text(P_SPELL_UNTITLED);
        // Asks until a name is accepted or the entry is cancelled; the reason for a refusal
        // becomes the next prompt.
        for (;;) {
            int len = 0;
            name[0] = 0;
            if (!enter_name(name, &len, prompt)) {
                nb_saved_checksum = before;
                return 0;
            }
            if (const char *err = nb_validate_name(name, &len, rec)) {
                prompt = err;
                continue;
            }
            int twin = nb_find_by_name_folded(name);
            if (twin >= 2) {
                if (msgbox_id(MSGBOX_YESNO, P_REPLACE_EXISTING) != 6) {
                    prompt = prompt_text(P_SPELL_UNTITLED);
                    continue;
                }
                // The replaced notebook's file goes when it was of the other type.
                uint8_t old[NB_RECORD_SIZE];
                if (nb_get_record(old, twin) && old[nbrec::TYPE] != rec[nbrec::TYPE]) {
                    const char *p =
                        nb_file_name(nbrec::name(old), old[nbrec::TYPE], current_area());
                    if (p) old_path = p;
                }
                // Taking over the twin's id overwrites its record, so the name does not end up
                // with two notebooks.
                save_id = twin;
            } else {
                save_id = nb_free_id();
                if (save_id < 0) {
                    nb_saved_checksum = before;
                    return 0;
                }
            }
            break;
        }
        nbrec::set_name(rec, name);
        int slot = nb_slot_of(save_id);
        // An id the index does not hold yet takes the slot of its own number.
        if (slot < 0) slot = save_id;
        nb_index[slot] = {uint16_t(save_id), rec[nbrec::TYPE], 0};
    }
    const char *p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], current_area());
    if (!p) {
        nb_saved_checksum = before;
        return 0;
    }
    path = p;

    // The text first, through a temporary file: a failure leaves the old file and record.
    nb_make_folder_of(path.c_str());
    if (!file_write_atomic(path_host(path.c_str()), notebook->m_pText,
                           size_t(notebook->m_iTextLen))) {
        nb_saved_checksum = before;
        say_error(P_DISK_ERROR, in_menu != 0);
        return 0;
    }
    if (nb_store_record(save_id, rec, nb_stored_size(nbrec::name_len(rec))) != DB_OK) {
        nb_saved_checksum = before;
        say_error(P_DISK_ERROR, in_menu != 0);
        return 0;
    }
    // Text and record are both stored by now; a failure above leaves this file in place.
    if (!old_path.empty()) crt_remove(old_path.c_str());
    // UNTITLED stays open under its old id up to here, so a failed save can be tried again.
    if (id == NB_UNTITLED) {
        nb_store_last_id(save_id);
        nb_set_mode(nb_mode_word() & 3, save_id);
    }
    // When the area cannot be written out it stays marked as it was, and the save still returns 1.
    if (db_save_area(NB_AREA)) db_dirty[NB_AREA] = 0;
    return 1;
}

// Fills in a new record from a typed name but does not store it. Names are checked into a local
// record, so a cancelled entry leaves the caller's untouched. Unlike in nb_save, a name in use
// cannot be replaced and another is asked for.
int nb_save_prompt(uint8_t *record, const char *default_name) {
    char name[NB_NAME_TYPED + 1];
    snprintf(name, sizeof name, "%s", default_name ? default_name : "");
    const char *prompt = prompt_text(P_SPELL_NOTEBOOK);
    uint8_t rec[NB_RECORD_SIZE] = {};
    for (;;) {
        int len = 0;
        if (!enter_name(name, &len, prompt)) return 0;
        if (const char *err = nb_validate_name(name, &len, rec)) {
            prompt = err;
            continue;
        }
        if (nb_name_used(name)) {
            msgbox_id(MSGBOX_OK, P_EXISTS);
            prompt = prompt_text(P_SPELL_NEW);
            continue;
        }
        break;
    }
    int type = rec[nbrec::TYPE];
    memset(record, 0, NB_RECORD_SIZE);
    nbrec::set_u16(record, nbrec::SIZE, NB_RECORD_SIZE);
    nbrec::set_u16(record, nbrec::AREA, current_area());
    record[nbrec::TYPE] = uint8_t(type);
    nbrec::set_name(record, name);
    return 1;
}

// ---- close, windows ----

int nb_close_current() {
    int r = nb_save(0);
    if (r) {
        nb_locked = 0;
        // The view is switched before the id is cleared, because nb_toggle_view needs an open
        // notebook.
        if (!in_menu && crntedit == notebook) nb_toggle_view();
        nb_set_mode(WIN_WORKSPACE, 0);
    }
    return r;
}

// Returns 0 inside a menu or with nothing open, else 1, even when an editor is missing and no
// switch takes place.
int nb_toggle_view() {
    if (in_menu) return 0;
    if (!nb_open_id()) {
        nb_msg_not_open();
        return 0;
    }
    wp_list_reset(1);
    act_frame_drawn = 0;
    int id = nb_open_id();
    if (!notebook || !workspace) return 1;
    if (crntedit == notebook) {
        notebook->Hide();
        crntedit = workspace;
        workspace->Show();
        nb_set_mode(WIN_WORKSPACE, id);
    } else if (crntedit == workspace) {
        workspace->Hide();
        crntedit = notebook;
        notebook->Show();
        nb_set_mode(WIN_NOTEBOOK, id);
    }
    return 1;
}

void nb_close_for_power_off(int ask) {
    (void)ask;
    int r = nb_open_id() ? nb_save(0) : 0;
    // A named notebook that came through nb_save without failure keeps its id in the mode word,
    // and so does an UNTITLED that has just been given a name.
    if (!r || nb_open_id() < 2) nb_set_mode(WIN_WORKSPACE, 0);
}

// ---- speak, print ----

int nb_speak(int id) {
    // Text typed since the last save is not spoken, as the stored file is read. An empty text
    // returns 1 without speech.
    uint8_t rec[NB_RECORD_SIZE];
    if (!nb_get_record(rec, id)) return 0;
    const char *p = nb_file_name(nbrec::name(rec), rec[nbrec::TYPE], current_area());
    if (!p) return 0;
    std::vector<uint8_t> data;
    if (!file_read_all(path_host(p), data, nullptr, size_t(NOTEBOOK_MAX_LEN))) return 0;
    size_t n = std::min(data.size(), size_t(std::max(0, nbrec::i32(rec, nbrec::TEXTLEN))));
    if (n == 0) return 1;
    data.resize(n);
    data.push_back(0);
    // The field at status 127 borrows the value from status 30 for this text and gets its own back
    // afterwards; spch_set_voice(0) follows both changes.
    unsigned main_rate = status.get(127, 4, 7);
    status.set(127, 4, 7, status.get(30, 0, 3));
    spch_set_voice(0);
    spch_say_range(data.data(), data.data() + n);
    status.set(127, 4, 7, main_rate);
    spch_set_voice(0);
    return 1;
}

void nb_print() {
    if (!nb_open_id() || !notebook) {
        nb_msg_not_open();
        return;
    }
    int n = notebook->m_iTextLen;
    // An empty notebook sends nothing, not even the form feed (0x0C) added below.
    if (n <= 0) return;
    std::vector<uint8_t> buf(notebook->m_pText, notebook->m_pText + n);
    buf.push_back(0x0C);
    serial_send_buffer(buf.data(), int(buf.size()), 0);
}

void nb_reset_for_test() {
    nb_locked = 0;
    nb_saved_checksum = 0;
    memset(nb_index, 0, sizeof nb_index);
}
