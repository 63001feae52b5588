/* A plain X window for the harness's own test: it fills itself with one colour, prints
   the keys and clicks it gets, and ends with status 0 when asked to close. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d) return 2;
    int s = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, s), 40, 60, 743, 578, 0, 0, 0x336699);
    XStoreName(d, w, "Harness dummy window");
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &del, 1);
    long pid = getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char *)&pid, 1);
    XSelectInput(d, w, KeyPressMask | ButtonPressMask | ExposureMask);
    XMapWindow(d, w);
    setvbuf(stdout, NULL, _IONBF, 0);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress) {
            KeySym ks = XLookupKeysym(&e.xkey, 0);
            printf("key %s state %u\n", XKeysymToString(ks), e.xkey.state);
        } else if (e.type == ButtonPress) {
            printf("click %d %d button %u\n", e.xbutton.x, e.xbutton.y, e.xbutton.button);
        } else if (e.type == ClientMessage && (Atom)e.xclient.data.l[0] == del) {
            printf("closed\n");
            XCloseDisplay(d);
            return 0;
        }
    }
}
