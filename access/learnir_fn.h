#pragma once
// Infrared learning: the devices and functions of vocabulary area 4, their menus, the
// pickers and the sending of one IR command.

#include <cstdint>
#include <string>
#include <vector>

constexpr int IRNAMELEN = 15;
constexpr int IR_MAX_DEVICES = 16;
constexpr int IR_MAX_FUNCTIONS = 48;
constexpr uint8_t IR_DEVICE_PREFIX = 0xFE;

void learnir_setup_menu();
// Sends the selected IR command: from the dispatcher (show_notice 1, the current item's
// device + 1 and function + 1) or from Test Signal (0).
void learnir_send_command(int show_notice);
// Picks a function of device (255: a device): the number, -1 on Cancel.
int learnir_pick_function(int device);
// Copies the name of the device, or of the device's function, into name (16 bytes): 1
// found, 0 none.
int learnir_find_device_link(int device, char *name);
int learnir_find_function_link(int device, int function, char *name);
// Learns one signal for the named function of the current device: a new IrSignal in a pool
// buffer, or nullptr.
uint32_t *learnir_learn_signal(const char *function_name);

// The lowest free number of a device (prefix 0xFE) or of a function of a device, -1 when the
// limit is reached.
int learnir_new_number(uint8_t prefix, int limit);
// The current device and function (255 none); the selected IR command (device + 1 << 8 |
// function + 1; 0 none).
extern int learnir_device;
extern int learnir_function;
extern int learnir_selected;

// The two built-in REZ signals (53 words each), for even and odd function numbers.
extern const uint32_t (&learnir_rez_signal)[2][53];

// Test hooks: the packet send and the pauses of learnir_send_command.
void learnir_set_send_hook_for_test(int (*hook)(uint8_t flags, uint8_t type, const uint8_t *data,
                                                int n));
void learnir_set_delay_hook_for_test(void (*hook)(unsigned ms));

// A function record of area 4 taken apart: its name, the command text of devices 0 and 1,
// and the signal's bytes.
struct IrFnRecord {
    std::string name;
    std::string command;
    std::vector<uint8_t> signal;
};
// Reads the record of function fn of device dev: false when there is none.
bool learnir_read_function(int dev, int fn, IrFnRecord *r);
// The record's bytes: the name, NUL, the command and NUL for devices 0 and 1, zero fill to a
// multiple of 4, then the signal, cut to what a record may hold.
std::vector<uint8_t> learnir_build_function(int dev, const IrFnRecord &r);
