#pragma once
// Keys and pointer events injected into the other programs of the desktop (the host computer
// type INTERNAL). The XTest back end sends them on an X display; without a back end nothing
// is sent. Keys are the virtual-key codes of keyboard emulation; the back end finds the key
// of the running keymap that types each one.

#include <string>
#include <vector>

class InjectBackend {
public:
    virtual ~InjectBackend() = default;
    virtual void key(int vk, bool down) = 0;
    virtual void move_rel(int dx, int dy) = 0;
    // A point of the screen normalised to 0..65535 on both axes.
    virtual void move_abs(int nx, int ny) = 0;
    // Button 1 left, 3 right.
    virtual void button(int button, bool down) = 0;
};
void plat_set_injector(InjectBackend *b);  // nullptr: nothing is sent

void plat_inject_key(int vk, bool down);
void plat_inject_move_rel(int dx, int dy);
void plat_inject_move_abs(int nx, int ny);
void plat_inject_button(int button, bool down);
// Lets go of the buttons that were pressed and not released, so the desktop does not keep
// one held after the program ends.
void plat_inject_release_buttons();

// The fake for tests: records each event as text ("down 0x41", "up 0x10", "move +3,-4",
// "goto 32665,32494", "button 1 down").
class FakeInjector : public InjectBackend {
public:
    void key(int vk, bool down) override;
    void move_rel(int dx, int dy) override;
    void move_abs(int nx, int ny) override;
    void button(int button, bool down) override;
    std::vector<std::string> events;
};
