// Infrared learning menus. Area 4 holds the infrared devices under the keys {0xFE, device}
// (message: the name) and their functions under {device, function} (message: the name, a
// NUL, for the built-in devices 0 and 1 their command text and a NUL, zero fill to a
// multiple of 4, then the learned signal). A deleted function or device leaves a record
// under {prefix, number, 0} so that its number is never given out again.

#include "access/learnir_fn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/learnir.h"
#include "access/learnir_codec.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/audp.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/store_text.h"

// Keeps infrared devices and functions as database records, edits them through menus, and sends a
// chosen one. Menu handlers change the current pair learnir_device and learnir_function, then
// build, store or tombstone records through the small record helpers. Sending takes a packed
// selection, splits it into device and function, reads the record and goes one of three ways:
// learned signal, command packet plus signals, or command packets with dialling. The picker keeps
// its list and page in file variables that are valid only while its menu runs. A deleted number
// must keep its tombstone, because numbering relies on it.
int learnir_device = 0;
// 255 can stand for "none" because learnir_add paths hand out function numbers below
// IR_MAX_FUNCTIONS only. It has to be reset whenever the device changes, since the number means
// nothing under another device.
int learnir_function = 255;
int learnir_selected = 0;

namespace {

// Several of these prompts serve as printf formats. P_LEARN_NOTICE and P_NOT_LEARNED receive the
// device name and then the function name; P_SPELL_RENAME, P_DELETE_ASK, P_SPELL_FUNCTION and
// P_FUNCTION_TITLE receive one name. Their texts must keep matching %s fields.
enum {
    P_SPELL_RENAME = 355,
    P_DELETE_ASK = 298,
    P_PIPELINE = 555,
    P_PACKET = 695,
    P_MORE_ITEMS = 583,
    P_DELETED_ASK = 786,
    P_NAME_IN_USE = 787,
    P_PICK_FUNCTION = 788,
    P_NOT_LEARNED = 789,
    P_PICK_DEVICE = 790,
    P_SETUP_TITLE = 791,
    P_NO_SIGNAL = 792,
    P_RENAME_DEVICE = 794,
    P_SPELL_DEVICE = 795,
    P_ADD_DEVICE = 796,
    P_DELETE_DEVICE = 797,
    P_SPELL_FUNCTION = 798,
    P_TOO_MANY_FUNCTIONS = 799,
    P_ADD_FUNCTION = 800,
    P_RENAME_FUNCTION = 801,
    P_RELEARN = 802,
    P_NOT_DETECTED = 803,
    P_LEARN_NOTICE = 804,
    P_EXTENDED_TITLE = 805,
    P_KELVADOR_UNIT = 806,
    P_REZ_UNIT = 809,
    P_PROTOCOL = 810,
    P_MODIFY_DEVICE = 856,
    P_FUNCTION_TITLE = 858,
    P_DEVICE = 861,
    P_FUNCTION = 862,
    P_DELETE_FUNCTION = 863,
    P_TEST_SIGNAL = 864,
    P_INVALID_SIGNAL = 865,
    P_TOO_MANY_DEVICES = 866,
    P_SENDING = 449,
    P_TONE = 782,
    P_PULSE = 783,
    P_WAIT = 784,
    P_PAUSE = 785,
};
// Must agree with the six pick_button rows of kPickMenu, since pick_more advances the page by this
// much.
constexpr int NUM_IR_BTNS = 6;
constexpr int MAX_SIGNAL_BYTES = 8121;

// Null selects the real link and timer. The packets and pauses of this file go through send_packet
// and pause_ms, so a hook replaces them without touching the callers.
int (*s_send_hook)(uint8_t, uint8_t, const uint8_t *, int) = nullptr;
void (*s_delay_hook)(unsigned) = nullptr;

int send_packet(uint8_t flags, uint8_t type, const uint8_t *data, int n) {
    if (s_send_hook) return s_send_hook(flags, type, data, n);
    return IrLink::SendPacket(flags, type, data, n);
}

void pause_ms(unsigned ms) {
    if (s_delay_hook)
        s_delay_hook(ms);
    else
        timer_delay_ms(ms);
}

// While this holds, the setup menus and the function menu do not open, and the picker returns 0 at
// once.
bool random_keys() {
    return uint32_t(RandomKeysMarker) == RANDOM_KEYS_ON;
}

// Covers the Latin-1 letters as well as ASCII: 0xE9 becomes 0xC9. 0xF7 is the division sign, which
// sits among the lower case letters but has no capital, and 0xFF lies outside the range because
// its capital is not 32 below it.
uint8_t upper(uint8_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return uint8_t(c - 32);
    return c;
}

// ---- records ----

bool record_exists(uint8_t prefix, int n) {
    // The same three bytes serve both lookups: length 2 finds a live record, length 3 the
    // tombstone. A number counts as taken in either case, which is why learnir_new_number asks
    // here and not in live_record.
    const uint8_t key[3] = {prefix, uint8_t(n), 0};
    return (db_find(IR_AREA, key, 2) & 2) || (db_find(IR_AREA, key, 3) & 2);
}

// Looks for the 2-byte key only, so a deleted number is not live although record_exists still
// reports it.
bool live_record(uint8_t prefix, int n) {
    const uint8_t key[2] = {prefix, uint8_t(n)};
    return (db_find(IR_AREA, key, 2) & 2) != 0;
}

// The message of a 2-byte record; false when there is none.
bool read_record(uint8_t prefix, int n, std::vector<uint8_t> *out) {
    const uint8_t key[2] = {prefix, uint8_t(n)};
    uint8_t *buf = nullptr;
    // The database hands back a buffer that has to be freed here even when the record is unusable;
    // callers only ever see the copy in out. An empty message counts as no record.
    int len = db_read_raw(IR_AREA, key, 2, &buf, nullptr, nullptr, nullptr);
    bool ok = len > 0 && buf;
    if (ok) out->assign(buf, buf + len);
    if (buf) buf_free(&buf);
    return ok;
}

// Reads up to a NUL and steps over it, leaving pos at the next field. A message that ends without
// a NUL is accepted, which device records need because they hold the bare name.
std::string text_at(const std::vector<uint8_t> &m, size_t *pos) {
    std::string s;
    while (*pos < m.size() && m[*pos]) s += char(m[(*pos)++]);
    if (*pos < m.size()) (*pos)++;
    return s;
}

}  // namespace

bool learnir_read_function(int dev, int fn, IrFnRecord *r) {
    std::vector<uint8_t> m;
    if (!read_record(uint8_t(dev), fn, &m)) return false;
    size_t pos = 0;
    r->name = text_at(m, &pos);
    if (dev < 2) r->command = text_at(m, &pos);
    // The signal starts at the next multiple of 4, as learnir_build_function padded it. For a
    // device from 2 up, the name POWER and its NUL end at 6, so the signal begins at 8. If nothing
    // lies there, the function was stored without a signal and the vector stays empty.
    pos = (pos + 3) / 4 * 4;
    r->signal.clear();
    if (pos < m.size()) r->signal.assign(m.begin() + long(pos), m.end());
    return true;
}

// The layout must stay the mirror image of learnir_read_function: the same device test decides
// about the command field, and the padding is counted from the start of the message.
std::vector<uint8_t> learnir_build_function(int dev, const IrFnRecord &r) {
    std::vector<uint8_t> m(r.name.begin(), r.name.end());
    m.push_back(0);
    if (dev < 2) {
        m.insert(m.end(), r.command.begin(), r.command.end());
        m.push_back(0);
    }
    while (m.size() % 4) m.push_back(0);
    size_t sig = std::min(r.signal.size(), size_t(MAX_SIGNAL_BYTES));
    // A second limit besides MAX_SIGNAL_BYTES: header, signal and 29 reserved bytes (15 + 10 + 4)
    // must stay below DB_MAX_MESSAGE. When they do not, the signal is cut so that the sum comes to
    // exactly DB_MAX_MESSAGE - 1.
    if (m.size() + sig + IRNAMELEN + 10 + 4 >= size_t(DB_MAX_MESSAGE))
        sig = size_t(DB_MAX_MESSAGE) - IRNAMELEN - 10 - 4 - 1 - m.size();
    m.insert(m.end(), r.signal.begin(), r.signal.begin() + long(sig));
    return m;
}

namespace {

int store_record(const uint8_t *key, int klen, const std::vector<uint8_t> &m) {
    return db_store(IR_AREA, key, klen, m.data(), int(m.size()), "", "", 0);
}

// Replaces a record; false (the old one kept) when the area is full.
bool replace_record(uint8_t prefix, int n, const std::vector<uint8_t> &m) {
    const uint8_t key[2] = {prefix, uint8_t(n)};
    std::vector<uint8_t> old;
    // The old message has to be copied before the delete, as it is what gets stored again if the
    // new one does not fit.
    bool had = read_record(prefix, n, &old);
    db_delete(IR_AREA, key, 2);
    if (store_record(key, 2, m) == DB_OK) return true;
    if (had) store_record(key, 2, old);
    return false;
}

// Swaps the 2-byte record for a 3-byte one holding a single blank. From then on live_record and
// list_numbers pass the number over, while record_exists still finds it. An earlier tombstone is
// removed first so that there is only one.
void mark_deleted(uint8_t prefix, int n) {
    const uint8_t key[3] = {prefix, uint8_t(n), 0};
    db_delete(IR_AREA, key, 2);
    const uint8_t blank = ' ';
    db_delete(IR_AREA, key, 3);
    db_store(IR_AREA, key, 3, &blank, 1, "", "", 0);
}

std::string name_of(const std::vector<uint8_t> &m) {
    size_t pos = 0;
    std::string s = text_at(m, &pos);
    if (s.size() > size_t(IRNAMELEN)) s.resize(IRNAMELEN);
    return s;
}

std::string device_name(int dev) {
    std::vector<uint8_t> m;
    return read_record(IR_DEVICE_PREFIX, dev, &m) ? name_of(m) : std::string();
}

std::string function_name(int dev, int fn) {
    std::vector<uint8_t> m;
    return read_record(uint8_t(dev), fn, &m) ? name_of(m) : std::string();
}

// The second key bytes of every 2-byte record of the prefix, in key order.
std::vector<int> list_numbers(uint8_t prefix) {
    std::vector<int> out;
    if (db_first(&prefix, 1, nullptr, IR_AREA) <= 0) return out;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(&prefix, 1, key, &klen) == 1)
        if (klen == 2) out.push_back(key[1]);
    return out;
}

// Compares exactly, after cutting stored names to IRNAMELEN; spell_name therefore raises the entry
// to upper case before asking.
bool name_in_use(uint8_t prefix, const std::string &name) {
    for (int n : list_numbers(prefix)) {
        std::vector<uint8_t> m;
        if (read_record(prefix, n, &m) && name_of(m) == name) return true;
    }
    return false;
}

std::string format1(int id, const std::string &a) {
    char text[MAX_MSGBOX_LEN + 1];
    // The prompt itself is the format and must contain exactly one %s. A result longer than
    // MAX_MSGBOX_LEN is cut.
    snprintf(text, sizeof text, prompt_text(id), a.c_str());
    return text;
}

void refuse(const char *text) {
    io_beep();
    msgbox(MSGBOX_OK, text);
}

// Asks for a name (upper case, at most 15 characters) that no other record of the prefix
// has; false on Cancel or an empty name.
bool spell_name(const std::string &prompt, uint8_t prefix, std::string *out) {
    // Repeats until the name is free or the user gives up. The buffer is emptied on each round, so
    // a refused name has to be typed anew.
    for (;;) {
        char buf[IRNAMELEN + 1] = "";
        if (!store_enter_text(IRNAMELEN, buf, nullptr, FN_OK, prompt.c_str(), 0, 0, 1, 1))
            return false;
        std::string name;
        for (char *p = buf; *p; p++) name += char(upper(uint8_t(*p)));
        if (name.empty()) return false;
        if (name_in_use(prefix, name)) {
            msgbox_id(MSGBOX_OK, P_NAME_IN_USE);
            continue;
        }
        *out = name;
        return true;
    }
}

// Walks the 256 numbers in a circle, so going back from 0 continues at 255. The last candidate is
// from itself; it is returned both when it is the only live one and when nothing is live, so a
// caller that must tell these apart has to test live_record afterwards.
int step_existing(uint8_t prefix, int from, int dir) {
    for (int i = 1; i <= 256; i++) {
        int n = (from + dir * i) & 255;
        if (live_record(prefix, n)) return n;
    }
    return from;
}

// Turns a screen position into an index of the running menu's table, searching from menu_first on;
// -1 when the position is not there or no menu is set.
int row_at(int position) {
    for (int i = menu_first; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

// Serves the rows that show a value: one text is drawn, spoken or made the item prompt according
// to the event. Other events fall through without effect.
void value_event(int event, int position, const std::string &text) {
    if (event == ME_DRAW)
        menu_draw_value(position, text.c_str());
    else if (event == ME_SPEAK)
        menu_speak_text(text.c_str());
    else if (event == ME_PROMPT)
        audp_set_item_text(text.c_str());
}

// Only changes how an unavailable row is drawn. It does not block the row, so each handler repeats
// the condition for ME_ACTIVATE and beeps.
void emboss(int event, int position, int id, bool off) {
    if (event != ME_DRAW || !off) return;
    int row = row_at(position);
    if (row >= 0) menu_draw_key_label(row, prompt_text(id));
}

// ---- learning ----

// The capture of the infrared hardware, which this system lacks: no stream.
const uint32_t *ir_capture(int *nwords) {
    *nwords = 0;
    return nullptr;
}

bool store_function(int dev, int fn, const IrFnRecord &r, const char *full_text) {
    const uint8_t key[2] = {uint8_t(dev), uint8_t(fn)};
    std::vector<uint8_t> m = learnir_build_function(dev, r);
    // An existing record goes through replace_record, which can put the old contents back when
    // space runs out; a new number has nothing to restore and is stored directly.
    if (live_record(uint8_t(dev), fn) ? replace_record(uint8_t(dev), fn, m)
                                      : store_record(key, 2, m) == DB_OK)
        return true;
    msgbox(MSGBOX_OK, full_text);
    return false;
}

// Copies the signal into the record, so the caller still owns sig and frees it. Null leaves an
// empty signal, which is how a function without one is represented.
void set_signal(IrFnRecord *r, uint32_t *sig) {
    r->signal.clear();
    if (!sig) return;
    // Word 1 of a signal holds its length in words, as in the REZ signals below where it is 53.
    // The cap keeps the copy within IR_SIGNAL_BYTES.
    int words = int(std::min<uint32_t>(sig[1], IR_SIGNAL_BYTES / 4));
    r->signal.resize(size_t(words) * 4);
    ir_sig_to_bytes(sig, words, r->signal.data());
}

// ---- the function menu ----

char s_fn_title[MAX_MENU_MSG + 1];

// Must run after the old record is marked deleted: step_existing falls back to its starting
// number, and only the live_record test then turns an empty device into 255.
void next_function() {
    learnir_function = step_existing(uint8_t(learnir_device), learnir_function, 1);
    if (!live_record(uint8_t(learnir_device), learnir_function)) learnir_function = 255;
}

void add_function(int event, int position) {
    emboss(event, position, P_ADD_FUNCTION, learnir_device < 2);
    if (event != ME_ACTIVATE) return;
    int dev = learnir_device;
    if (dev < 2) {
        io_beep();
        return;
    }
    // The number is chosen before the name is asked for, but nothing is stored until the end, so a
    // cancelled entry leaves it free.
    int n = learnir_new_number(uint8_t(dev), IR_MAX_FUNCTIONS);
    if (n < 0) {
        refuse(prompt_text(P_TOO_MANY_FUNCTIONS));
        return;
    }
    std::string name;
    if (!spell_name(format1(P_SPELL_FUNCTION, device_name(dev)), uint8_t(dev), &name)) {
        menu_redraw(1);
        return;
    }
    // Giving up on learning does not cancel the new function. It is stored with its name and an
    // empty signal, which can be filled later with Relearn.
    uint32_t *sig = learnir_learn_signal(name.c_str());
    IrFnRecord r;
    r.name = name;
    set_signal(&r, sig);
    if (sig) buf_free(&sig);
    if (store_function(dev, n, r, "Not enough memory to store function.")) learnir_function = n;
    menu_redraw(1);
}

// Reads the whole record and changes only the name, so command text and signal survive the
// rebuild. Unlike adding and deleting, this is open to the built-in devices too.
void rename_function(int event, int) {
    if (event != ME_ACTIVATE) return;
    IrFnRecord r;
    if (learnir_function == 255 || !learnir_read_function(learnir_device, learnir_function, &r)) {
        io_beep();
        return;
    }
    std::string name;
    if (spell_name(format1(P_SPELL_RENAME, r.name), uint8_t(learnir_device), &name)) {
        r.name = name;
        store_function(learnir_device, learnir_function, r, "Not enough memory to store function.");
    }
    menu_redraw(1);
}

void delete_function(int event, int position) {
    emboss(event, position, P_DELETE_FUNCTION, learnir_device < 2);
    if (event != ME_ACTIVATE) return;
    if (learnir_device < 2 || learnir_function == 255 ||
        !live_record(uint8_t(learnir_device), learnir_function)) {
        io_beep();
        return;
    }
    std::string ask = format1(P_DELETE_ASK, function_name(learnir_device, learnir_function));
    // 6 is the Yes answer of a yes/no message box; anything else leaves the record alone.
    if (msgbox(MSGBOX_YESNO, ask.c_str()) == 6) {
        mark_deleted(uint8_t(learnir_device), learnir_function);
        next_function();
    }
    menu_redraw(1);
}

void relearn_function(int event, int position) {
    emboss(event, position, P_RELEARN, learnir_device < 2);
    if (event != ME_ACTIVATE) return;
    IrFnRecord r;
    if (learnir_device < 2 || learnir_function == 255 ||
        !learnir_read_function(learnir_device, learnir_function, &r)) {
        io_beep();
        return;
    }
    uint32_t *sig = learnir_learn_signal(r.name.c_str());
    // The record is rewritten only when a new signal arrived, so cancelling keeps the old one.
    if (sig) {
        set_signal(&r, sig);
        buf_free(&sig);
        store_function(learnir_device, learnir_function, r, "Not enough memory to store signal.");
    }
    menu_redraw(1);
}

void test_signal(int event, int position) {
    emboss(event, position, P_TEST_SIGNAL, learnir_device == 0);
    if (event != ME_ACTIVATE) return;
    if (learnir_device == 0 || learnir_function == 255 ||
        !live_record(uint8_t(learnir_device), learnir_function)) {
        io_beep();
        return;
    }
    // Both halves are stored plus one so that 0 can mean no selection: device 2, function 4 gives
    // 0x0305. The call passes 0, since with 1 the value would be replaced from the current item.
    learnir_selected = (learnir_device + 1) << 8 | (learnir_function + 1);
    learnir_send_command(0);
}

// Stepping and defaulting change learnir_function and then continue as a draw, so the new value
// appears at once. The default is function 1, or the next live one after it, wrapping round to 0
// if need be.
void function_row(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        int dir = event == ME_BACK || menu_alt_dir ? -1 : 1;
        learnir_function = step_existing(uint8_t(learnir_device), learnir_function, dir);
        event = ME_DRAW;
    } else if (event == ME_DEFAULT) {
        learnir_function = 1;
        if (!live_record(uint8_t(learnir_device), 1)) next_function();
        event = ME_DRAW;
    }
    std::string name =
        learnir_function == 255 ? std::string() : function_name(learnir_device, learnir_function);
    value_event(event, position, name);
}

// The Cancel row also renews the title when it is drawn, so that the title carries the name of the
// current device.
void function_cancel(int event, int) {
    if (event == ME_ACTIVATE) in_menu = 0;
    if (event != ME_DRAW) return;
    snprintf(s_fn_title, sizeof s_fn_title, prompt_text(P_FUNCTION_TITLE),
             device_name(learnir_device).c_str());
    menu_set_title(s_fn_title);
    menu_draw_title();
}

const DevMenuRow kFunctionMenu[8] = {
    {add_function, P_ADD_FUNCTION, 0x00, 1, 7},
    {rename_function, P_RENAME_FUNCTION, 0x10, 2, 7},
    {delete_function, P_DELETE_FUNCTION, 0x20, 3, 7},
    {relearn_function, P_RELEARN, 0x03, 4, 7},
    {test_signal, P_TEST_SIGNAL, 0x13, 5, 7},
    {function_row, P_FUNCTION, 0x23, 6, 7 | MS_VALUE},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {function_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void function_menu(bool add_first) {
    if (random_keys()) return;
    snprintf(s_fn_title, sizeof s_fn_title, prompt_text(P_FUNCTION_TITLE),
             device_name(learnir_device).c_str());
    if (add_first) {
        // The new device's first function is asked for before the menu shows, over the
        // function menu; the device menu is put back for menu_run to return to.
        const DevMenuRow *table = menutab;
        int rows = menu_rows, first = menu_first;
        // A copy is needed because menu_set_title below replaces the current title before the old
        // one is put back.
        char title[MAX_MENU_MSG + 1];
        memcpy(title, menu_title, sizeof title);
        // add_function redraws and looks up rows through these globals, so they must describe the
        // function menu during the call.
        menutab = kFunctionMenu;
        menu_rows = 8;
        menu_first = 0;
        menu_set_title(s_fn_title);
        add_function(ME_ACTIVATE, 0x00);
        menutab = table;
        menu_rows = rows;
        menu_first = first;
        menu_set_title(title);
    }
    menu_run(kFunctionMenu, 8, s_fn_title, 1, 1, 0);
}

// ---- the device menu ----

void add_device(int event, int) {
    if (event != ME_ACTIVATE) return;
    int n = learnir_new_number(IR_DEVICE_PREFIX, IR_MAX_DEVICES);
    if (n < 0) {
        refuse(prompt_text(P_TOO_MANY_DEVICES));
        return;
    }
    std::string name;
    if (!spell_name(prompt_text(P_SPELL_DEVICE), IR_DEVICE_PREFIX, &name)) {
        menu_redraw(1);
        return;
    }
    const uint8_t key[2] = {IR_DEVICE_PREFIX, uint8_t(n)};
    // Device records hold the bare name without a NUL, and rename_device writes the same form.
    std::vector<uint8_t> m(name.begin(), name.end());
    if (store_record(key, 2, m) != DB_OK) {
        msgbox(MSGBOX_OK, "Not enough memory to add device.");
        menu_redraw(1);
        return;
    }
    // The new device becomes current before the function menu opens, because that menu takes its
    // title, names and record prefix from learnir_device.
    learnir_device = n;
    learnir_function = 255;
    function_menu(true);
    menu_redraw(1);
}

void modify_device(int event, int) {
    if (event != ME_ACTIVATE) return;
    function_menu(false);
    menu_redraw(1);
}

void delete_device(int event, int position) {
    emboss(event, position, P_DELETE_DEVICE, learnir_device < 2);
    if (event != ME_ACTIVATE) return;
    if (learnir_device < 2 || !live_record(IR_DEVICE_PREFIX, learnir_device)) {
        io_beep();
        return;
    }
    std::string ask = format1(P_DELETE_ASK, device_name(learnir_device));
    if (msgbox(MSGBOX_YESNO, ask.c_str()) == 6) {
        // Each function gets its own tombstone before the device does. The loop may stop at
        // IR_MAX_FUNCTIONS because add_function never assigns a higher number.
        for (int f = 0; f < IR_MAX_FUNCTIONS; f++)
            if (live_record(uint8_t(learnir_device), f)) mark_deleted(uint8_t(learnir_device), f);
        mark_deleted(IR_DEVICE_PREFIX, learnir_device);
        learnir_device = step_existing(IR_DEVICE_PREFIX, learnir_device, 1);
        learnir_function = 255;
    }
    menu_redraw(1);
}

void rename_device(int event, int position) {
    emboss(event, position, P_RENAME_DEVICE, learnir_device < 2);
    if (event != ME_ACTIVATE) return;
    if (learnir_device < 2 || !live_record(IR_DEVICE_PREFIX, learnir_device)) {
        io_beep();
        return;
    }
    std::string name;
    if (spell_name(format1(P_SPELL_RENAME, device_name(learnir_device)), IR_DEVICE_PREFIX, &name)) {
        std::vector<uint8_t> m(name.begin(), name.end());
        if (!replace_record(IR_DEVICE_PREFIX, learnir_device, m))
            msgbox(MSGBOX_OK, "Not enough memory to add device.");
    }
    menu_redraw(1);
}

void device_row(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        int dir = event == ME_BACK || menu_alt_dir ? -1 : 1;
        learnir_device = step_existing(IR_DEVICE_PREFIX, learnir_device, dir);
        learnir_function = 255;
        // A full redraw rather than a new value alone, since whether the Delete and Rename rows
        // look available depends on the device.
        menu_redraw(0);
        return;
    }
    if (event == ME_DEFAULT) {
        learnir_device = 1;
        learnir_function = 255;
        menu_redraw(0);
        return;
    }
    value_event(event, position, device_name(learnir_device));
}

const DevMenuRow kDeviceMenu[7] = {
    {add_device, P_ADD_DEVICE, 0x00, 1, 7},
    {modify_device, P_MODIFY_DEVICE, 0x10, 2, 7},
    {delete_device, P_DELETE_DEVICE, 0x20, 3, 7},
    {rename_device, P_RENAME_DEVICE, 0x03, 4, 7},
    {device_row, P_DEVICE, 0x13, 5, 7 | MS_VALUE},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// ---- the extended menu ----

struct ExtRow {
    const char *label;
    int byte, lo, hi;
};
// The order matters: ext_value treats rows 2 and 4 specially and ext_row treats row 4 so.
// learnir_send_command reads the bits of the first three rows directly, so moving a field means
// changing both places.
const ExtRow kExtRows[5] = {
    {"Kelvador Unit Number", 10, 5, 6}, {"Ringlet Unit Number", 11, 4, 5},
    {"Ringlet Baud", 10, 7, 7},         {"REZ Unit Number", 11, 6, 6},
    {"IR Receiver Protocol", 11, 7, 7},
};

std::string ext_value(int i) {
    const ExtRow &r = kExtRows[i];
    unsigned v = status.get(r.byte, r.lo, r.hi);
    if (i == 2) return v ? "1200" : "300";
    if (i == 4) return prompt_text(v ? P_PACKET : P_PIPELINE);
    // Unit numbers are stored from 0 but shown from 1.
    return std::to_string(v + 1);
}

void ext_row(int event, int position) {
    // Turns a position into an index: the high digit is the column, and a low digit of 3 means the
    // second row of three. 0x20 gives 2 and 0x13 gives 1 + 3 = 4.
    int i = (position >> 4) + 3 * ((position & 15) == 3);
    if (i < 0 || i > 4) return;
    const ExtRow &r = kExtRows[i];
    // The number of values the field can hold; bits 5 to 6 give 4. Adding count - 1 steps back
    // without going negative, so 0 becomes 3.
    unsigned count = 1u << (r.hi - r.lo + 1);
    unsigned v = status.get(r.byte, r.lo, r.hi);
    if (event == ME_ACTIVATE || event == ME_BACK) {
        int back = event == ME_BACK || menu_alt_dir;
        status.set(r.byte, r.lo, r.hi, back ? (v + count - 1) % count : (v + 1) % count);
        event = ME_DRAW;
    } else if (event == ME_DEFAULT) {
        // Defaults set a field to 0, except the receiver protocol, which keeps its setting.
        if (i != 4) status.set(r.byte, r.lo, r.hi, 0);
        event = ME_DRAW;
    }
    // The table gives these rows no prompt (-1), so the label has to be drawn here before the
    // value.
    if (event == ME_DRAW) {
        int row = row_at(position);
        if (row >= 0) menu_draw_label(row, r.label, 0, 0);
    }
    if (event == ME_SPEAK) {
        menu_speak_text((std::string(r.label) + " " + ext_value(i)).c_str());
        return;
    }
    value_event(event, position, ext_value(i));
}

const DevMenuRow kExtendedMenu[7] = {
    {ext_row, -1, 0x00, 1, 7 | MS_VALUE},
    {ext_row, -1, 0x10, 2, 7 | MS_VALUE},
    {ext_row, -1, 0x20, 3, 7 | MS_VALUE},
    {ext_row, -1, 0x03, 4, 7 | MS_VALUE},
    {ext_row, -1, 0x13, 5, 7 | MS_VALUE},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// ---- the picker ----

std::vector<int> s_pick;
// The index of the first item shown, not a page number. With 8 items it goes 0, 6 and back to 0.
int s_pick_page = 0;
int s_picked = -1;

void pick_more(int event, int) {
    if (event != ME_ACTIVATE) return;
    s_pick_page += NUM_IR_BTNS;
    if (s_pick_page >= int(s_pick.size())) s_pick_page = 0;
    menu_redraw(1);
}

std::string pick_name(int slot, uint8_t prefix) {
    int i = s_pick_page + slot;
    if (i >= int(s_pick.size())) return std::string();
    std::vector<uint8_t> m;
    if (!read_record(prefix, s_pick[size_t(i)], &m)) return std::string();
    std::string s = name_of(m);
    return s.substr(0, 16);
}

// Tells the buttons whether the numbers in s_pick are devices or functions of one device; it must
// be set together with the list.
uint8_t s_pick_prefix = IR_DEVICE_PREFIX;

void pick_button(int event, int position) {
    int slot = (position >> 4) + 3 * ((position & 15) == 3);
    int i = s_pick_page + slot;
    // The last page may have fewer items than buttons. Such a slot draws nothing and ignores
    // activation, and this test also guards the access to s_pick below.
    bool used = i < int(s_pick.size());
    std::string name = pick_name(slot, s_pick_prefix);
    switch (event) {
        case ME_DRAW: {
            int row = row_at(position);
            if (row >= 0 && used) menu_draw_label(row, name.c_str(), 0, 0);
            break;
        }
        case ME_ACTIVATE:
            if (!used) break;
            s_picked = s_pick[size_t(i)];
            // The choice is recorded before the menu is ended; learnir_pick_function returns it
            // once menu_run comes back.
            in_menu = 0;
            break;
        case ME_SPEAK:
            if (used) menu_speak_text(name.c_str());
            break;
        case ME_PROMPT:
            if (used) audp_set_item_text(name.c_str());
            break;
        default:
            break;
    }
}

// More Items and Cancel come first so that a short list can be shown by passing a smaller row
// count, which drops unused buttons from the end.
const DevMenuRow kPickMenu[8] = {
    {pick_more, P_MORE_ITEMS, 0x06, 7, 0}, {menu_item_close, P_CANCEL, 0x26, 9, 0},
    {pick_button, -1, 0x00, 1, 7},         {pick_button, -1, 0x10, 2, 7},
    {pick_button, -1, 0x20, 3, 7},         {pick_button, -1, 0x03, 4, 7},
    {pick_button, -1, 0x13, 5, 7},         {pick_button, -1, 0x23, 6, 7 | MS_PAGE_END},
};

// ---- sending ----

void send_signal(const std::vector<uint8_t> &bytes, bool beep_when_empty, bool *valid) {
    // Works in whole words, so up to three odd bytes at the end are left out: 10 bytes give 2
    // words. An encoding of no words is what marks the signal as invalid.
    std::vector<uint32_t> sig(bytes.size() / 4);
    ir_sig_from_bytes(bytes.data(), int(sig.size()), sig.data());
    int nwords = 0;
    ir_encode(sig.data(), int(sig.size()), &nwords);
    if (valid) *valid = nwords > 0;
    if (!nwords && beep_when_empty) io_beep();
    // The send hook of the infrared hardware is absent: the bit stream goes nowhere.
}

int send_command_text(uint8_t flags, uint8_t type, const std::string &text) {
    return send_packet(flags, type, reinterpret_cast<const uint8_t *>(text.data()),
                       int(text.size()));
}

// Folds only the message text, so the word itself must be in upper case. The text's closing NUL
// matches no letter, which stops the comparison before it can run past the end.
bool word_at(const uint8_t *p, const char *word) {
    for (; *word; word++, p++)
        if (upper(*p) != uint8_t(*word)) return false;
    return true;
}

// DIAL from the message text at pos: the number in packets of the command text, the
// collected characters and '.'. Returns the position after what was consumed.
uint8_t *dial(uint8_t *pos, uint8_t flags, uint8_t type, const std::string &command) {
    std::string collected;
    int digits = 0;
    bool failed = false;
    // Sends what has been collected as one packet, trying a second time after a second. After two
    // failures the flag stays set: later packets are dropped, but the text is still consumed. The
    // 3-second wait follows a packet cut off by a limit, giving time before the rest of the
    // number.
    auto send = [&](bool limit) {
        if (collected.empty()) return;
        std::string packet = command + collected + ".";
        if (!failed) {
            int r = send_command_text(flags, type, packet);
            if (r != 1) {
                pause_ms(1000);
                r = send_command_text(flags, type, packet);
            }
            if (r != 1) failed = true;
            if (!failed && (limit || packet.size() >= 32)) pause_ms(3000);
        }
        collected.clear();
        digits = 0;
    };
    // The size the packet would have now, counting the closing '.'.
    auto length = [&]() { return command.size() + collected.size() + 1; };
    static const int kWords[4] = {P_TONE, P_PULSE, P_WAIT, P_PAUSE};
    while (*pos && !(char_class[*pos] & CC_LEAD)) {
        uint8_t c = *pos;
        if (c == '.') {
            pos++;
            break;
        }
        if ((c >= '0' && c <= '9') || c == '*' || c == '#') {
            collected += char(c);
            digits++;
            pos++;
            // Digits, '*' and '#' count towards 11 per packet. With a 5-character command, a
            // 12-digit number goes out as 17 bytes holding 11 digits, then, after the wait, as a
            // packet with the last digit.
            if (digits >= 11 || length() >= 31) send(true);
            continue;
        }
        const char *word = nullptr;
        for (int id : kWords)
            if (word_at(pos, prompt_text(id))) word = prompt_text(id);
        if (word) {
            size_t n = strlen(word);
            // A word is never split: if it would push the packet over the payload limit, what was
            // collected before it goes first.
            if (length() + n > size_t(IR_MAX_PAYLOAD)) send(true);
            collected += word;
            pos += n;
            if (length() >= 31) send(true);
            continue;
        }
        pos++;  // blanks, brackets, hyphens and anything else
    }
    // The rest goes out without the long wait, as anything reaching 31 bytes was already sent in
    // the loop.
    send(false);
    return pos;
}

// The two REZ signals of 53 words: the leading space, 23 bursts of 16 cycles whose spaces of
// 900 or 1800 samples spell a pattern (one even, one odd), and the final burst.
struct RezSignals {
    uint32_t w[2][53] = {};
    constexpr RezSignals(uint32_t even, uint32_t odd) {
        const uint32_t patterns[2] = {even, odd};
        for (int k = 0; k < 2; k++) {
            uint32_t *s = w[k];
            s[0] = 1;
            s[1] = 53;
            s[2] = 90;
            s[3] = 15;
            s[4] = IR_BURST;
            s[5] = 4500;
            for (int i = 0; i < 23; i++) {
                s[6 + 2 * i] = IR_BURST | 16;
                // Bits are taken from 22 down to 0, a set bit giving the longer space. 0x5A3C69
                // has bit 22 set and bit 21 clear, so it starts with 1800 and then 900. The 23
                // pairs fill words 6 to 51, leaving 52 for the final burst.
                s[7 + 2 * i] = (patterns[k] >> (22 - i)) & 1 ? 1800 : 900;
            }
            s[52] = IR_LAST_BURST | 16;
        }
    }
};
constexpr RezSignals kRez(0x5A3C69, 0x5A3C96);

}  // namespace

// A reference gives other files access to the table in the unnamed namespace without a copy.
const uint32_t (&learnir_rez_signal)[2][53] = kRez.w;

int learnir_new_number(uint8_t prefix, int limit) {
    // Finds the first number that was never used, then applies the limit. With 0 and 1 live and 2
    // deleted the answer is 3. Deleted numbers thus use up the limit for good.
    for (int n = 0; n < 256; n++)
        if (!record_exists(prefix, n)) return n < limit ? n : -1;
    return -1;
}

// Repeats capture and decoding until a signal comes out or the user declines another try. The
// caller owns the returned buffer and releases it with buf_free.
uint32_t *learnir_learn_signal(const char *function_name_text) {
    std::string dev = device_name(learnir_device);
    std::string fn = function_name_text ? function_name_text : "";
    for (;;) {
        char text[2 * MAX_MSGBOX_LEN];
        snprintf(text, sizeof text, prompt_text(P_LEARN_NOTICE), dev.c_str(), fn.c_str());
        // The buffer is twice the message box limit so that an overlong text can be noticed here
        // and replaced instead of shown cut.
        if (strlen(text) > size_t(MAX_MSGBOX_LEN))
            snprintf(text, sizeof text, "%s", "Name too long!");
        Notice notice;
        notice.Open(text, 0);
        int nwords = 0;
        const uint32_t *stream = ir_capture(&nwords);
        notice.Close();
        if (stream && nwords > 0) {
            uint32_t *sig = ir_decode(stream, nwords);
            if (sig) return sig;
        }
        if (msgbox_id(MSGBOX_YESNO, P_NOT_DETECTED) != 6) return nullptr;
    }
}

void learnir_setup_menu() {
    if (random_keys()) return;
    if (menu_alt_once) {
        // Cleared before the menu runs, so the request for the extended menu holds for one opening
        // only.
        menu_alt_once = 0;
        menu_run(kExtendedMenu, 7, prompt_text(P_EXTENDED_TITLE), 1, 1, 0);
        return;
    }
    menu_run(kDeviceMenu, 7, prompt_text(P_SETUP_TITLE), 1, 1, 0);
}

int learnir_pick_function(int device) {
    if (random_keys()) return 0;
    s_pick_prefix = device == 255 ? IR_DEVICE_PREFIX : uint8_t(device);
    s_pick = list_numbers(s_pick_prefix);
    s_pick_page = 0;
    s_picked = -1;
    // Two fixed rows plus one per item, at most 8: 3 items give 5 rows, and an empty list leaves
    // only More Items and Cancel.
    int rows = std::min(int(s_pick.size()) + 2, 8);
    menu_run(kPickMenu, rows, prompt_text(device == 255 ? P_PICK_DEVICE : P_PICK_FUNCTION), 1, 1,
             0);
    s_pick.clear();
    return s_picked;
}

int learnir_find_device_link(int device, char *name) {
    if (name) name[0] = 0;
    // The range is checked before the cast to a byte, where 256 would otherwise turn into device
    // 0. The name has already been emptied, so a failed lookup leaves an empty string.
    if (device < 0 || device > 255 || !live_record(IR_DEVICE_PREFIX, device)) return 0;
    std::string s = device_name(device);
    if (name) snprintf(name, IRNAMELEN + 1, "%s", s.c_str());
    return 1;
}

int learnir_find_function_link(int device, int function, char *name) {
    if (name) name[0] = 0;
    if (device < 0 || device > 255 || function < 0 || function > 255 ||
        !live_record(uint8_t(device), function))
        return 0;
    std::string s = function_name(device, function);
    if (name) snprintf(name, IRNAMELEN + 1, "%s", s.c_str());
    return 1;
}

void learnir_send_command(int show_notice) {
    uint8_t *dial_pos = nullptr;
    if (show_notice) {
        // The item carries device + 1 and function + 1, so a zero in either means that nothing was
        // chosen. Only this path supplies a message position for dialling.
        learnir_selected = fn_p1 && fn_p2 ? (fn_p1 << 8 | fn_p2) : 0;
        if (msg_current()) dial_pos = msg_read_pos();
    }
    if (!learnir_selected) {
        io_beep();
        return;
    }
    // Undoes the packing: 0x0305 gives device 2, function 4.
    int dev = (learnir_selected >> 8) - 1, fn = (learnir_selected & 0xFF) - 1;
    Notice notice;
    if (show_notice) notice.Open(prompt_text(P_SENDING), 0);
    IrFnRecord r;
    // Both records must be live, since an item may still name a device or function deleted after
    // it was chosen.
    bool found = live_record(IR_DEVICE_PREFIX, dev) && learnir_read_function(dev, fn, &r);
    if (dev >= 2) {
        if (!found) {
            io_beep();
            if (show_notice) msgbox_id(MSGBOX_OK, P_DELETED_ASK);
        } else if (r.signal.empty()) {
            char text[2 * MAX_MSGBOX_LEN];
            snprintf(text, sizeof text, prompt_text(P_NOT_LEARNED), device_name(dev).c_str(),
                     r.name.c_str());
            msgbox(MSGBOX_OK, show_notice ? text : prompt_text(P_NO_SIGNAL));
        } else {
            bool valid = false;
            send_signal(r.signal, false, &valid);
            if (!valid) {
                msgbox_id(MSGBOX_OK, P_INVALID_SIGNAL);
                io_beep();
            } else {
                pause_ms(500);
            }
        }
    } else if (!found) {
        io_beep();
    } else {
        // Speed, type and flags come from the status bits edited in the extended menu. The two-bit
        // unit numbers give types 0x88 to 0x8B and flags 0x60 to 0x63.
        ir_link.SetBaud(status.bit(10, 7) ? 1200 : 300);
        uint8_t type = uint8_t(0x88 | status.get(10, 5, 6));
        uint8_t flags = uint8_t(0x60 | status.get(11, 4, 5));
        // Device 1 gets its command packet, then its stored signal, and after a short pause the
        // built-in signal chosen by whether the function number is even or odd.
        if (dev == 1) {
            send_command_text(flags, type, r.command);
            send_signal(r.signal, true, nullptr);
            pause_ms(250);
            const uint32_t *sig = learnir_rez_signal[fn & 1];
            int nwords = 0;
            ir_encode(sig, 53, &nwords);
        } else if (fn != 0) {
            // Up to three tries with half a second between them; a result of 1 means the packet
            // was accepted, and no pause follows the last try.
            for (int t = 0; t < 3; t++) {
                if (send_command_text(flags, type, r.command) == 1) break;
                if (t < 2) pause_ms(500);
            }
        } else if (!dial_pos) {
            io_beep();
        } else {
            // Function 0 of device 0 dials from the message text. Moving the read position past
            // what dial consumed keeps the number from being processed again as ordinary text.
            msg_set_read_pos(dial(dial_pos, flags, type, r.command));
        }
    }
    notice.Close();
    draw_status_line();
}

void learnir_set_send_hook_for_test(int (*hook)(uint8_t, uint8_t, const uint8_t *, int)) {
    s_send_hook = hook;
}

void learnir_set_delay_hook_for_test(void (*hook)(unsigned)) {
    s_delay_hook = hook;
}
