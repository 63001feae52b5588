#pragma once
// Head pointer and serial mouse: the packets of both devices, the pointer and the cell under
// it, the highlight and dwell selection. Neither port opens on the PC, so the packets come
// only from the assemblers' callers.

#include <cstdint>

#include "access/serial.h"

// The two devices' ports; their reader threads would feed the packet assemblers.
class HeadPtrPort : public SerialPort {
  public:
    void ThreadProc() override { ReadThread(); }
    void ReadThread();
};
class MousePort : public SerialPort {
  public:
    void ThreadProc() override { ReadThread(); }
    void ReadThread();
};
extern HeadPtrPort headptr_port;
extern MousePort mouse_port;

// Sends the pointer's speed letter ("L", "D", "H" by settings byte 173 bits 6-7) when its
// port is open.
void headptr_send_speed();
// The packet assemblers (5-byte head-pointer and 3-byte serial-mouse packets); both idle
// during a memory transfer.
void headptr_packet_byte(uint8_t b);
void mouse_packet_byte(uint8_t b);
// Moves the pointer: absolute head-pointer coordinates, or (relative 1) mouse steps, and
// the button; updates the highlight and the cell under the pointer.
void pointer_move(int x, int y, int button, int relative, int scaled);

// Start-up: takes the dwell timer and forgets every cell.
void headptr_start();
// Dwell selection: started when the head pointer is the selection technique, stopped for any
// other.
void headptr_dwell_start();
void headptr_dwell_stop();
// One tick of the dwell timer.
void dwell_tick();
// The cell under the pointer, -1 none.
int headptr_cell();
// Presses a cell.
void headptr_select(int cell);
// Draws the highlight of the last selected cell again.
void headptr_highlight();

// The pointer's state, for tests.
struct HeadPtrState {
    int last_x, last_y;  // the pointer
    int cell;            // under the pointer, -1 none
    int selected;        // last selected, -1 none
    int inactivity;
    int button_down;
    uint32_t dwell[256];
    int draw_x, draw_y;  // the pointer's display position
};
const HeadPtrState &headptr_state();
// Test helper: the state before any packet, timers not taken.
void headptr_reset_for_test();
