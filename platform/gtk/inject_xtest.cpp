// Keyboard and pointer injection through XTest. Keys are virtual-key codes of keyboard
// emulation: each becomes a keysym of ours and then the keycode that the running keymap
// gives it, as a key event follows the active layout (on a non-US keymap a shifted symbol
// follows that keymap). A keysym without a keycode sends nothing.

#include "platform/gtk/inject_xtest.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <sched.h>

#include "platform/inject.h"

namespace {

// Turns virtual-key codes and pointer requests into fake X events on the display that GDK has
// open. A key goes from its code to a keysym through the table here and then to a keycode of the
// display's keymap, and is dropped when either step finds nothing. Each event sent is followed by
// a flush of the connection and a yield of the processor. The install function checks for an X11
// display and for the extension before it registers the one injector, so the injector's methods
// test for neither.
KeySym vk_keysym(int vk) {
    // Letters give the lower-case keysym, so a capital needs a Shift key sent separately: 'B'
    // gives XK_a + 1, which is XK_b.
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x7B) return XK_F1 + (vk - 0x70);
    switch (vk) {
        case 0x08: return XK_BackSpace;
        case 0x09: return XK_Tab;
        case 0x0C: return XK_KP_Begin;  // the keypad's centre key
        case 0x0D: return XK_Return;
        case 0x10: return XK_Shift_L;
        case 0x11: return XK_Control_L;
        case 0x12: return XK_Alt_L;
        case 0xA4: return XK_Alt_L;
        case 0x14: return XK_Caps_Lock;
        case 0x1B: return XK_Escape;
        case 0x20: return XK_space;
        case 0x21: return XK_Prior;
        case 0x22: return XK_Next;
        case 0x23: return XK_End;
        case 0x24: return XK_Home;
        case 0x25: return XK_Left;
        case 0x26: return XK_Up;
        case 0x27: return XK_Right;
        case 0x28: return XK_Down;
        case 0x2C: return XK_Print;
        case 0x2D: return XK_Insert;
        case 0x2E: return XK_Delete;
        case 0x6A: return XK_KP_Multiply;
        case 0x6B: return XK_KP_Add;
        case 0x6D: return XK_KP_Subtract;
        case 0x6E: return XK_KP_Decimal;
        case 0x6F: return XK_KP_Divide;
        case 0x90: return XK_Num_Lock;
        case 0x91: return XK_Scroll_Lock;
        case 0xBA: return XK_semicolon;
        case 0xBB: return XK_equal;
        case 0xBC: return XK_comma;
        case 0xBD: return XK_minus;
        case 0xBE: return XK_period;
        case 0xBF: return XK_slash;
        case 0xC0: return XK_grave;
        case 0xDB: return XK_bracketleft;
        case 0xDC: return XK_backslash;
        case 0xDD: return XK_bracketright;
        case 0xDE: return XK_apostrophe;
    }
    return NoSymbol;
}

class XTestInjector : public InjectBackend {
public:
    explicit XTestInjector(Display *d) : dpy_(d) {}
    void key(int vk, bool down) override {
        KeySym ks = vk_keysym(vk);
        if (ks == NoSymbol) return;
        KeyCode kc = XKeysymToKeycode(dpy_, ks);
        if (!kc) return;
        XTestFakeKeyEvent(dpy_, kc, down, CurrentTime);
        done();
    }
    void move_rel(int dx, int dy) override {
        XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime);
        done();
    }
    void move_abs(int nx, int ny) override {
        Screen *s = DefaultScreenOfDisplay(dpy_);
        // Positions are in 65536ths of the default screen: 32768 on a width of 1920 gives 32768 *
        // 1920 / 65536 = 960. Multiplying before dividing keeps the precision.
        long x = long(nx) * WidthOfScreen(s) / 65536, y = long(ny) * HeightOfScreen(s) / 65536;
        XTestFakeMotionEvent(dpy_, -1, int(x), int(y), CurrentTime);
        done();
    }
    void button(int button, bool down) override {
        XTestFakeButtonEvent(dpy_, unsigned(button), down, CurrentTime);
        done();
    }

private:
    void done() {
        // Xlib buffers requests, so without the flush an event could wait until some later call on
        // the connection sends it.
        XFlush(dpy_);
        sched_yield();
    }
    Display *dpy_;
};

}  // namespace

void gtk_injector_install() {
    GdkDisplay *gd = gdk_display_get_default();
    if (!gd || !GDK_IS_X11_DISPLAY(gd)) return;
    Display *d = gdk_x11_display_get_xdisplay(gd);
    int ev, err, major, minor;
    if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) return;
    // Static, so the pointer handed over stays valid after this function returns; it is built on
    // the first call that passes the checks.
    static XTestInjector injector(d);
    plat_set_injector(&injector);
}
