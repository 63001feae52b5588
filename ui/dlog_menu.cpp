// The DATA LOGGING MENU over the language activity log.

#include <cstdio>

#include "runtime/Datalog.h"
#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "ui/review.h"

namespace {

// Runs a menu that turns data logging on or off, exports or clears the log and picks its
// destination. menu_run gets the kDlogMenu table, whose row handlers are passed an event: the
// change events act on globals or datalog unless the system is locked, the others draw, speak or
// prompt the current value. The value rows turn a change into ME_DRAW so that the new value shows
// at once.
enum {
    P_TITLE = 173,
    P_DATA_LOGGING = 628,
    P_SAVE = 629,
    P_CLEAR = 630,
    P_BYTES = 1262,
    P_DESTINATION = 1261,
    P_OFF = 497,
    P_ON = 498,
    P_RECORD_ON = 1253,
    P_RECORD_OFF = 1254,
    P_OUTPUT_METHOD = 581,
    P_SD_CARD = 302,
    P_USB_DISK = 290,
};

// Every action is refused while the system is locked.
bool locked(int event) {
    if (globals.SystemLock.value == 0) return false;
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) system_locked_msg();
    return true;
}

bool changes(int event) {
    return event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT;
}

void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

void logging_row(int event, int position) {
    // When locked, event stays a change event, so the test below skips the drawing as well.
    if (changes(event) && !locked(event)) {
        // ME_DEFAULT always turns logging off; the other two change events flip it.
        int on = event == ME_DEFAULT ? 0 : !globals.DataLogging.value;
        globals.DataLogging.Set(on, 1);
        datalog.Add(prompt_text(on ? P_RECORD_ON : P_RECORD_OFF), "CTL");
        event = ME_DRAW;
    }
    if (!changes(event))
        value_event(event, position, prompt_text(globals.DataLogging.value ? P_ON : P_OFF));
}

void save_row(int event, int) {
    if (event == ME_ACTIVATE && !locked(event)) datalog.Export();
}

// The label is built on each call because it carries the log's current length, which is why the
// row has -1 for its prompt.
void clear_row(int event, int position) {
    if (event == ME_ACTIVATE && !locked(event)) {
        datalog.Clear(0);
        // event is still ME_ACTIVATE here and matches none of the branches below, so the new
        // length needs this redraw.
        menu_draw_button(2);
    }
    char label[MAX_MENU_MSG + 1];
    snprintf(label, sizeof label, "%s\n%li %s", prompt_text(P_CLEAR), long(datalog.Length()),
             prompt_text(P_BYTES));
    if (event == ME_DRAW)
        menu_draw_label(2, label, 0, 0);
    else if (event == ME_SPEAK)
        menu_speak_key_text(3, label);
    else if (event == ME_PROMPT)
        audp_set_item_text(label);
}

void destination_row(int event, int position) {
    if (changes(event) && !locked(event)) {
        // Steps 0, 1, 2 and back to 0, forward for ME_BACK too.
        datalog.SetDestination(event == ME_DEFAULT ? 0 : (datalog.Destination() + 1) % 3);
        event = ME_DRAW;
    }
    static const int kNames[3] = {P_OUTPUT_METHOD, P_SD_CARD, P_USB_DISK};
    int d = datalog.Destination();
    // A destination outside 0 to 2 shows the first name, keeping the index inside kNames.
    if (!changes(event)) value_event(event, position, prompt_text(kNames[d >= 0 && d < 3 ? d : 0]));
}

// OK and Cancel share one handler: rows apply their changes at once and no old values are kept
// here for Cancel to bring back. The row count is given again in dlog_menu and must match.
const DevMenuRow kDlogMenu[6] = {
    {logging_row, P_DATA_LOGGING, 0x00, 1, 7 | MS_VALUE},
    {save_row, P_SAVE, 0x10, 2, 7},
    {clear_row, -1, 0x20, 3, 7},
    {destination_row, P_DESTINATION, 0x03, 4, 7 | MS_VALUE},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void dlog_menu() {
    menu_run(kDlogMenu, 6, prompt_text(P_TITLE), 1, 1, 0);
}
