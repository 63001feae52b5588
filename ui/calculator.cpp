// The pocket calculator. The key cells are a 38-row menu table (two sets of 19 on the same
// grid positions) that the engine draws and hit-tests; the calculator draws their labels in
// font 5 itself and runs the keys through the state machine below.

#include "ui/calculator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "access/scan_menu.h"
#include "platform/clipboard.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "speech/spch_say.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "vocabulary/activity_frame.h"

// Runs a pocket calculator as a modal screen: calc_open resets the state and calc_screen loops
// over input until OK, CANCEL or the end of the menu. A key goes through item_row and its table
// handler to item, which speaks its name if wanted and calls the matching key function. The text
// in calc_entry is both the number being typed and the last result; operators and '=' read it into
// first_op or second_op, compute, and write the answer back as text. The flags below decide
// whether a digit extends that text, starts a new number or is ignored.
int calc_keys_shown = 0;
char calc_entry[CALC_TEXT_SIZE] = "";
char calc_result_text[CALC_TEXT_SIZE] = "";

namespace {

constexpr int P_CALC_TITLE = 602;
constexpr int P_MORE_ITEMS = 583;
constexpr int P_POINT = 73;
constexpr int P_EQUALS = 89;
constexpr int P_ERROR_SHOWN = 615;
constexpr int P_ERROR_SPOKEN = 622;
constexpr int CALC_FONT = 5;
constexpr int ROW_MORE = 15, ROW_OK = 17, ROW_SPEAK = 18;
const char kPi[] = "3.14159265";

// The calculator's state, from calc_open to the end of calc_screen.
double first_op = 0, second_op = 0;
int pending = 0;  // the pending two-operand operator, 0 none
// Set as soon as an operand's first character is typed, while its value is still only text in
// calc_entry. first_op and second_op get their values later, when an operator or '=' is pressed.
bool first_in = false, second_in = false;
// Set when the entry has been given a point. It stops a second one and also makes n! refuse the
// entry.
bool point = false;
bool new_entry = false;     // '=' showed a result: the next digit starts a new number
bool result_shown = false;  // a function result is shown: digits are not appended to it
bool func_error = false;    // a function failed: digits wait for CLEAR
bool set2 = false;
bool speaking = false;
bool running = false;
int event_row = -1;
char shown[CALC_TEXT_SIZE] = "";

void (*g_say_hook)(const char *) = nullptr;

void say(const char *text) {
    if (g_say_hook)
        g_say_hook(text);
    else
        spch_say(text);
}

void flush() {
    if (!g_say_hook) spch_flush(1);
}

bool decimal_comma() {
    unsigned lang = status.language();
    return lang == 1 || lang == 2;
}

void set_entry(const char *text) {
    // Callers must pass at most 15 characters, which with the terminator fill calc_entry.
    ASSERT_TEXT(strlen(text) < CALC_TEXT_SIZE, "strlen(szNumber) < 16");
    snprintf(calc_entry, sizeof calc_entry, "%s", text);
}

// The entry as a number: a decimal comma reads as a point.
double entry_value() {
    char buf[CALC_TEXT_SIZE];
    snprintf(buf, sizeof buf, "%s", calc_entry);
    for (char *p = buf; *p; p++)
        if (*p == ',') *p = '.';
    return crt_atof(buf);
}

// "%14Lg" as the device has it: a long double format is not ours to give a double, and
// "%14g" is the same width and precision.
void format_number(double v, char *out) {
    // The result is padded to 14 characters and rounded to six significant digits, so 1234567
    // becomes 1.23457e+06. The next operator reads its operand from this text and therefore goes
    // on with the rounded value: 1 / 3 = shows 0.333333, and * 3 = then gives 0.999999.
    snprintf(out, CALC_TEXT_SIZE, "%14g", v);
    if (decimal_comma())
        for (char *p = out; *p; p++)
            if (*p == '.') *p = ',';
}

// The operator of a key text: its first character, the second for "sin" and "log".
int op_of(const char *key_text) {
    if (!key_text || !*key_text) return 0;
    // "sin" would clash with "sqrt" and "log" with "ln" on the first letter, so these two become
    // 'i' and 'o'.
    if (!strcmp(key_text, "sin") || !strcmp(key_text, "log")) return uint8_t(key_text[1]);
    return uint8_t(key_text[0]);
}

bool is_function(int op) {
    // strchr also finds the terminating zero, so without the first test an op of 0 would count as
    // a function. 'x' is not in the list because x^y takes two operands.
    return op && strchr("%1cenltois", op);
}

// Prompt ids of the operator names. 0 means no prompt, as for 'p', and speak_text then falls back
// to the key text.
int spoken_name(int op) {
    switch (op) {
        case '/':
            return 74;
        case '*':
            return 75;
        case '-':
            return 76;
        case '+':
            return 90;
        case '%':
            return 91;
        case 's':
            return 92;
        case '1':
            return 93;
        case 'x':
            return 94;
        case 'e':
            return 95;
        case 'l':
            return 96;
        case 'o':
            return 97;
        case 'n':
            return 98;
        case 'i':
            return 99;
        case 'c':
            return 100;
        case 't':
            return 101;
        default:
            return 0;
    }
}

// The row of the shown set at a grid position (the two sets share the positions).
int row_at(int position) {
    // The search has to stay within the shown set because positions repeat: position 19 is row 10
    // ("/") in the first set and row 29 ("tan") in the second. An unknown position gives the set's
    // first row.
    int base = set2 ? CALC_SET2 : 0;
    for (int i = base; i < base + CALC_SET2 && i < menu_rows; i++)
        if (calc_menu[i].position == position) return i;
    return base;
}

bool has_accel(const char *label) {
    return label && strchr(label, '&');
}

void draw_label(int row) {
    const char *label = calc_labels[row];
    if (label) menu_draw_label(row, label, 0, has_accel(label));
}

void show(const char *text) {
    set_entry(text);
    calc_draw_display();
}

// A failed operation or function: everything is reset and the error shown.
void calc_error() {
    // The reset has to come first, as it empties the entry that the error text is then put into.
    calc_reset();
    show(prompt_text(P_ERROR_SHOWN));
    if (speaking) say(prompt_text(P_ERROR_SPOKEN));
}

void show_result(double v) {
    char text[CALC_TEXT_SIZE];
    format_number(v, text);
    show(text);
    calc_speak_result();
}

// Called when a number gets its first character, so each number is counted once: the first as the
// first operand, the next as the second.
void mark_entered() {
    if (!first_in)
        first_in = true;
    else if (!second_in)
        second_in = true;
}

// ---- the keys ----

void key_digit(int ch) {
    bool pi = ch == 'p';
    if (new_entry) {
        // After '=' nothing is pending, so a digit drops the old result as first operand and
        // mark_entered below counts the new number in its place.
        if (!pending) first_in = false;
        new_entry = false;
        calc_entry[0] = 0;
        point = false;
    } else if (calc_entry[0]) {
        // A length of 14 still leaves room for one more character and the terminator. After a
        // function result or error the digit is dropped and the display merely redrawn.
        if (strlen(calc_entry) <= 14 && !result_shown && !func_error) {
            if (pi) {
                point = true;
                set_entry(kPi);
            } else {
                size_t n = strlen(calc_entry);
                calc_entry[n] = char(ch);
                calc_entry[n + 1] = 0;
            }
        }
        calc_draw_display();
        return;
    }
    if (func_error) return;
    mark_entered();
    if (pi) {
        // The constant already contains a point, so typing another has to be blocked.
        point = true;
        set_entry(kPi);
    } else {
        char d[2] = {char(ch), 0};
        set_entry(d);
    }
    calc_draw_display();
}

void key_point() {
    if (func_error) return;
    if (new_entry) {
        new_entry = false;
        calc_entry[0] = 0;
    } else if (point) {
        return;
    }
    point = true;
    size_t n = strlen(calc_entry);
    if (n) {
        if (n <= 14) {
            // The entry holds a point even in comma languages; entry_value accepts both signs.
            calc_entry[n] = '.';
            calc_entry[n + 1] = 0;
        }
    } else {
        mark_entered();
        set_entry(".");
    }
    calc_draw_display();
}

// A function on one operand: the result replaces it and is shown.
void apply_function(int op, double *operand) {
    double r = 0;
    if (calc_apply_func(*operand, op, &r)) {
        calc_error();
        // These flags are set after calc_error because its reset clears them. With func_error set,
        // digits cannot extend the error text that now stands in calc_entry.
        func_error = true;
    } else {
        *operand = r;
        show_result(r);
    }
    result_shown = true;
}

void key_equals() {
    result_shown = false;
    // Without two operands nothing is computed and the entry stays as typed.
    if (!(first_in && second_in)) return;
    new_entry = true;
    second_op = entry_value();
    double r = 0;
    if (calc_apply_op(first_op, pending, second_op, &r)) {
        calc_error();
        // The error text stays on the display, but the entry behind it is emptied so that the next
        // digit starts a clean number.
        calc_entry[0] = 0;
    } else {
        show_result(r);
        const char *t = calc_entry;
        while (*t == ' ') t++;
        // Copied after show_result has written the entry, and without its padding. For 7 + 5 = the
        // entry is 12 blanks and "12", while the copy is just "12".
        snprintf(calc_result_text, sizeof calc_result_text, "%s", t);
    }
    // first_in stays set after a success, so an operator pressed next uses the result as its first
    // operand.
    pending = 0;
}

void key_operator(int op) {
    if (op == 'p') {
        key_digit('p');
        return;
    }
    // An operand is still awaited here, so '-' is taken as its sign. Another two-operand operator
    // falls through and replaces the pending one: 5 + * 3 = gives 15.
    if (!first_in || (pending && !second_in)) {
        if (op == '-') {
            set_entry("-");
            func_error = false;
            calc_draw_display();
            // The entry is no longer empty, and key_digit extends such an entry without calling
            // mark_entered. The operand must therefore be counted here.
            if (!first_in)
                first_in = true;
            else
                second_in = true;
            return;
        }
    } else if (second_in) {
        // A function pressed after the second number changes that number alone and leaves the
        // operator pending. For 200 + 10 % the 10 becomes 10 * 0.01 * 200 = 20, and '=' then gives
        // 220.
        if (is_function(op)) {
            second_op = entry_value();
            apply_function(op, &second_op);
            return;
        }
        // A chain is worked out from left to right without precedence: in 2 + 3 * 4 = the '*'
        // first produces 5, which becomes the first operand, and the end result is 20. If this
        // step fails, the reset has cleared first_in and the new operator is dropped.
        key_equals();
    }
    new_entry = false;
    if (first_in) {
        // An operator right after another finds the entry empty: the first operand stays
        // what it was (the display still shows it).
        if (calc_entry[0]) first_op = entry_value();
        if (is_function(op)) {
            apply_function(op, &first_op);
        } else {
            pending = op;
            result_shown = false;
            calc_entry[0] = 0;
        }
    }
    // The next number may have a point of its own.
    point = false;
}

void key_more_items() {
    int other = set2 ? 0 : CALC_SET2;
    // The last row of the set, the speak row, is left out because it has no label to draw.
    // menu_first and set2 must change together, since one serves the function keys in calc_screen
    // and the other row_at.
    for (int i = other; i < other + CALC_SET2 - 1; i++) calc_redraw_cell(i);
    menu_first = other;
    set2 = !set2;
}

void key_ok() {
    std::string error;
    // Until '=' has succeeded since the last reset, this text is empty. A clipboard failure is
    // reported, but the calculator closes all the same.
    if (!plat_clipboard_set(calc_result_text, strlen(calc_result_text), &error)) {
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, "%s", error.c_str());
        msgbox(MSGBOX_OK, text);
    }
    running = false;
}

// ---- the row handlers ----

// The text a row speaks (and hands to the auditory prompts), by kind.
enum Kind { K_DIGIT, K_OPERATOR, K_POINT, K_MORE, K_EQUALS, K_OK, K_SPEAK };

// Sets key_text when the answer is the key's own text instead of a prompt or the entry. speak_row
// uses that to choose between menu_speak_key_text and say.
std::string speak_text(Kind kind, int row, bool *key_text) {
    *key_text = false;
    switch (kind) {
        case K_POINT:
            return prompt_text(P_POINT);
        case K_EQUALS:
            return prompt_text(P_EQUALS);
        case K_OPERATOR: {
            int id = spoken_name(op_of(calc_key_texts[row]));
            if (id) return prompt_text(id);
            break;
        }
        case K_SPEAK: {
            std::string t = calc_entry;
            if (decimal_comma())
                for (char &c : t)
                    if (c == '.') c = ',';
            return t;
        }
        default:
            break;
    }
    *key_text = true;
    return calc_key_texts[row] ? calc_key_texts[row] : "";
}

void speak_row(Kind kind, int row) {
    bool key_text = false;
    std::string t = speak_text(kind, row, &key_text);
    // The blank cells of the second set have empty key texts and stay silent.
    if (t.empty()) return;
    if (key_text)
        menu_speak_key_text(0, t.c_str());
    else
        say(t.c_str());
}

void item(Kind kind, int event, int position) {
    // The loop names the row it runs (a typed key may belong to the set not shown); the
    // engine's own events name a position of the shown set.
    int row = event_row >= 0 ? event_row : row_at(position);
    if (kind == K_OK) result_shown = false;
    switch (event) {
        case ME_DRAW:
            // Right after its button: both sets share the cells, so the shown set's label
            // goes on whichever button was drawn last there.
            draw_label(row_at(position));
            return;
        case ME_SPEAK:
            speak_row(kind, row);
            if (kind == K_SPEAK) flush();
            return;
        case ME_PROMPT: {
            bool key_text = false;
            audp_set_item_text(speak_text(kind, row, &key_text).c_str());
            return;
        }
        case ME_ACTIVATE:
            break;
        default:
            return;
    }
    // The name is spoken before the key runs, so that a result spoken by the key follows it. The
    // speak key is left out because its own case below speaks the entry, which would otherwise be
    // heard twice.
    if (speaking && kind != K_SPEAK) speak_row(kind, row);
    switch (kind) {
        case K_DIGIT:
            key_digit(uint8_t(calc_key_texts[row][0]));
            break;
        case K_OPERATOR:
            key_operator(op_of(calc_key_texts[row]));
            break;
        case K_POINT:
            key_point();
            break;
        case K_MORE:
            key_more_items();
            break;
        case K_EQUALS:
            key_equals();
            break;
        case K_OK:
            key_ok();
            break;
        case K_SPEAK:
            speak_row(kind, row);
            break;
    }
    if (speaking || kind == K_SPEAK) flush();
}

// Table rows carry no kind, so each of these handlers adds its own and passes event and position
// on to item.
void digit_item(int e, int p) {
    item(K_DIGIT, e, p);
}
void operator_item(int e, int p) {
    item(K_OPERATOR, e, p);
}
void point_item(int e, int p) {
    item(K_POINT, e, p);
}
void more_item(int e, int p) {
    item(K_MORE, e, p);
}
void equals_item(int e, int p) {
    item(K_EQUALS, e, p);
}
void ok_item(int e, int p) {
    item(K_OK, e, p);
}
void speak_item(int e, int p) {
    item(K_SPEAK, e, p);
}

void item_row(int row, int event) {
    const DevMenuRow &r = calc_menu[row];
    // Pins the exact row for the length of the call, as the position alone cannot tell the two
    // sets apart. It must go back to -1, or later engine events would be taken for this row.
    event_row = row;
    r.handler(event, r.position);
    event_row = -1;
}

// Its one static object fills the texts at program start. The order matters: calc_init_menu2
// copies entries that calc_init_menu1 has just set.
struct CalcInit {
    CalcInit() {
        calc_init_menu1();
        calc_init_menu2();
    }
} calc_init_once;

}  // namespace

// clang-format off
#define ROW(handler, pos) {handler, -1, pos, 0, 0}
// Rows share their index with calc_labels and calc_key_texts, so the three tables must be changed
// together. Both sets keep the shared keys at the same offsets, which lets ROW_MORE, ROW_OK and
// ROW_SPEAK work when added to menu_first.
const DevMenuRow calc_menu[CALC_ROWS] = {
    ROW(digit_item, 0),  ROW(digit_item, 16), ROW(digit_item, 32), ROW(digit_item, 1),
    ROW(digit_item, 17), ROW(digit_item, 33), ROW(digit_item, 2),  ROW(digit_item, 18),
    ROW(digit_item, 34), ROW(digit_item, 3),
    ROW(operator_item, 19), ROW(operator_item, 35), ROW(operator_item, 20), ROW(operator_item, 36),
    ROW(point_item, 21), ROW(more_item, 37), ROW(equals_item, 22), ROW(ok_item, 38),
    {speak_item, -1, 4, 0, 0x0F},
    ROW(operator_item, 0),  ROW(operator_item, 16), ROW(operator_item, 32), ROW(operator_item, 1),
    ROW(operator_item, 17), ROW(operator_item, 33), ROW(operator_item, 2),  ROW(operator_item, 18),
    ROW(operator_item, 34), ROW(operator_item, 3),  ROW(operator_item, 19), ROW(operator_item, 35),
    ROW(operator_item, 20), ROW(operator_item, 36),
    ROW(point_item, 21), ROW(more_item, 37), ROW(equals_item, 22), ROW(ok_item, 38),
    {speak_item, -1, 4, 0, 0x0F},
};
#undef ROW

// An '&' makes has_accel true for the label. Entries not listed are null until the init functions
// fill them, and draw_label skips those that stay null.
const char *calc_labels[CALC_ROWS] = {
    "7", "4", "1", "8", "5", "2", "9", "6", "3", "0", "/", "*", "+", "-", ".", "&More\nItems", "=",
};
const char *calc_key_texts[CALC_ROWS] = {
    "7", "4", "1", "8", "5", "2", "9", "6", "3", "0", "/", "*", "+", "-", ".",
};
// clang-format on

void calc_init_menu1() {
    calc_key_texts[ROW_MORE] = prompt_text(P_MORE_ITEMS);
    calc_key_texts[16] = "=";
    calc_labels[ROW_OK] = prompt_text(P_OK);
    calc_key_texts[ROW_OK] = prompt_text(P_OK);
}

void calc_init_menu2() {
    static const char *const labels[] = {"1/&x", "s&qrt", "x^&y", "&%",   "&e^x", "&ln", "l&og",
                                         "n&!",  "&sin",  "&cos", "&tan", "&pi",  "",    ""};
    static const char *const keys[] = {"1/x", "sqrt", "x^y", "%",   "e^x", "ln", "log",
                                       "n!",  "sin",  "cos", "tan", "pi",  "",   ""};
    for (int i = 0; i < 14; i++) {
        calc_labels[CALC_SET2 + i] = labels[i];
        calc_key_texts[CALC_SET2 + i] = keys[i];
    }
    // Point, More Items, '=' and OK are the same in both sets, so rows 14 to 17 are copied to rows
    // 33 to 36.
    for (int i = 0; i < 4; i++) {
        calc_labels[CALC_SET2 + 14 + i] = calc_labels[14 + i];
        calc_key_texts[CALC_SET2 + 14 + i] = calc_key_texts[14 + i];
    }
}

// Changes the state without drawing, so the display keeps its old text until calc_draw_display is
// called.
void calc_reset() {
    first_op = second_op = 0;
    pending = 0;
    first_in = second_in = point = new_entry = result_shown = func_error = false;
    calc_entry[0] = 0;
    calc_result_text[0] = 0;
}

void calc_open() {
    calc_reset();
    speaking = status.bit(9, 6);
    // A set menu_alt_once overrides the speech setting for this run and is used up by it.
    if (menu_alt_once) {
        speaking = false;
        menu_alt_once = 0;
    }
    calc_screen(calc_menu, CALC_ROWS, prompt_text(P_CALC_TITLE));
}

void calc_screen(const DevMenuRow *table, int rows, const char *title) {
    MenuCtx ctx;
    menu_ctx_save(&ctx, 1);
    if (title) menu_set_title(title);
    menutab = table;
    menu_rows = rows;
    menu_first = 0;
    set2 = false;
    in_menu = 1;
    // Has to be set before menu_redraw, as the button labels depend on it for their font.
    calc_keys_shown = 1;
    Editor *ed = crntedit;
    bool hid = false;
    // An editor that was already hidden is left alone; hid makes sure that only a Hide done here
    // is matched by a Show at the end.
    if (ed && ed->iHideCount() == 0) {
        ed->Hide();
        hid = true;
    }
    FlushKeys();
    menu_redraw(1);  // the buttons, each with its label (the rows' draw event)
    calc_draw_display();

    running = true;
    while (running && in_menu) {
        get_next(GN_CALC);
        if (cur_char) {
            // cur_char is a row number plus 1 over the whole table, so a typed key can run a row
            // of the set not shown. A cur_char of 0 means that fn_code holds the input.
            int row = cur_char - 1;
            if (row < rows) item_row(row, ME_ACTIVATE);
            continue;
        }
        switch (fn_code) {
            case FN_MORE_ITEMS:
                // Adding menu_first picks the row in the set that is on the screen.
                item_row(menu_first + ROW_MORE, ME_ACTIVATE);
                break;
            case FN_DELETE_CHAR:
                calc_backspace();
                break;
            case 56:  // DELETE WORD
            case 58:  // CLEAR DISPLAY
                calc_clear_all();
                break;
            case FN_SPEAK_DISPLAY:
                item_row(menu_first + ROW_SPEAK, ME_SPEAK);
                break;
            case FN_OK:
                item_row(menu_first + ROW_OK, ME_ACTIVATE);
                break;
            case FN_CANCEL:
                running = false;
                break;
            default:
                break;
        }
    }
    running = false;

    in_menu = 0;
    calc_keys_shown = 0;
    FlushKeys();
    io_key_highlight_off();
    if (menu_speaking) {
        spch_stop();
        menu_speaking = 0;
    }
    scan_end_special_mode(1);
    io_stop_key_repeat();
    act_frame_drawn = 0;
    if (hid) ed->Show();
    menu_ctx_restore(&ctx);
}

void calc_backspace() {
    size_t n = strlen(calc_entry);
    if (!n) return;
    calc_entry[n - 1] = 0;
    func_error = false;
    calc_draw_display();
}

// Also clears the text kept for the clipboard, so OK pressed right afterwards copies an empty
// text.
void calc_clear_all() {
    calc_entry[0] = 0;
    calc_draw_display();
    calc_reset();
}

int calc_apply_op(double a, int op, double b, double *out) {
    // Cleared on failure as well as success: the second operand is used up, and the next number
    // typed after an operator counts as the second again.
    second_in = false;
    double r = 0;
    switch (op) {
        case '+':
            r = a + b;
            break;
        case '-':
            r = a - b;
            break;
        case '*':
            r = a * b;
            break;
        case '/':
            if (b == 0) return 1;
            r = a / b;
            break;
        case 'x':
            // Zero to a negative power would be a division by zero. An unknown operator gives 0
            // rather than an error.
            if (a == 0 && b < 0) return 1;
            r = pow(a, b);
            break;
        default:
            break;
    }
    // An overflow or a negative base to a fractional power is no number to show.
    if (!std::isfinite(r)) return 1;
    *out = r;
    return 0;
}

// Answers 1 for n below 2. The product fits long long up to 20!; calc_apply_func stays far below
// that with its limit of 12.
long long calc_factorial(int n) {
    long long f = 1;
    for (int i = 2; i <= n; i++) f *= i;
    return f;
}

// Depends on the calculator's state as well as on x: '%' reads the first operand and 'n' the point
// flag. On an error *out is left unchanged.
int calc_apply_func(double x, int op, double *out) {
    double r = 0;
    switch (op) {
        case '%':
            // A percentage is taken of the first operand, so without two operands the answer is 0.
            r = first_in && second_in ? x * 0.01 * first_op : 0;
            break;
        case '1':
            if (x == 0) return 1;
            r = 1 / x;
            break;
        case 's':
            if (x < 0) return 1;
            r = sqrt(x);
            break;
        case 'e':
            r = exp(x);
            break;
        case 'l':
            if (x <= 0) return 1;
            r = log(x);
            break;
        case 'o':
            if (x <= 0) return 1;
            r = log10(x);
            break;
        case 'n':
            // Zero, negative numbers and entries with a point are refused. The largest case is 12!
            // = 479001600, which is shown as 4.79002e+08.
            if (x <= 0 || point || x >= 13) return 1;
            r = double(calc_factorial(int(x)));
            break;
        case 'i':
            // The angle is in radians, here and for cos and tan: an entry of 90 gives 0.893997,
            // not 1.
            r = sin(x);
            break;
        case 'c':
            r = cos(x);
            break;
        case 't':
            if (cos(x) == 0) return 1;
            r = tan(x);
            break;
        default:
            break;
    }
    if (!std::isfinite(r)) return 1;
    *out = r;
    return 0;
}

void calc_draw_frame() {
    // Centres the box in a band of 72 pixels from y = 46. With a font height of 40, t is 46 + 16 =
    // 62 and the bottom line lies at 106.
    int h = font_height(CALC_FONT), t = 46 + (72 - h) / 2;
    disp_fill_rect(420, t, 685, t + h + 4, 255);
    {
        ScreenDC dc;
        disp_line(dc, 420, t, 685, t, 0);
        disp_line(dc, 420, t + h + 4, 685, t + h + 4, 0);
        disp_line(dc, 420, t, 420, t + h + 4, 0);
        disp_line(dc, 685, t, 685, t + h + 4, 0);
    }
    // Right and bottom lines are part of the box, so the size is one more than the difference: 685
    // - 420 + 1 = 266.
    disp_invalidate(420, t, 266, h + 5);
}

void calc_draw_display() {
    int h = font_height(CALC_FONT), t = 46 + (72 - h) / 2;
    calc_draw_frame();
    // Keeps a copy of what is drawn, because operator keys empty calc_entry while the old number
    // stays on the screen.
    snprintf(shown, sizeof shown, "%s", calc_entry);
    disp_text(255, 0, CALC_FONT, calc_entry, Rect{423, t + 2, 682, t + h + 4},
              DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX, 0);
}

void calc_speak_result() {
    if (speaking && calc_entry[0]) say(calc_entry);
}

void calc_redraw_cell(int row) {
    // The button goes first, since drawing it afterwards would cover the label.
    menu_draw_button(row);
    draw_label(row);
}

const char *calc_display_text() {
    return shown;
}

void calc_set_say_hook_for_test(void (*hook)(const char *text)) {
    g_say_hook = hook;
}
