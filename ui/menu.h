#pragma once
// Device message boxes and notice windows, drawn inside the device display.

#include <string>

enum { MSGBOX_OKCANCEL = 0, MSGBOX_OK = 1, MSGBOX_YESNO = 2, MSGBOX_YESNOCANCEL = 3 };
constexpr int MAX_MSGBOX_LEN = 256;

// Answers 1 OK, 2 Cancel, 6 YES, 7 NO.
int msgbox(int type, const char *text);
int msgbox_id(int type, int prompt_id);

// A modeless notice ("Please Wait...") that the caller owns while it works.
class Notice {
public:
    Notice() = default;
    ~Notice();
    void Open(const char *text, int withCancel);
    void SetText(const char *text);
    void Close();
    int m_bActive = 0;

private:
    std::string text_;
};

int key_is_cancel(int key);
void system_locked_msg();

// Menu engine state that the device screen reads (the engine owns and sets it).
extern int in_menu;      // 1 while a menu runs
extern int menu_box_up;  // 1 while a message box or notice is open

// Button box of each cell style within its cell: dx, dy, w, h.
struct ButtonGeometry {
    int dx, dy, w, h;
};
extern ButtonGeometry button_geometry[16];
