#pragma once
// The host's message box: the PC side's boxes and the device's fallback before its display
// exists. Answers are the Windows codes: OK 1, Cancel 2, Yes 6, No 7.

#include <string>
#include <vector>

enum {
    PMB_OK = 0x0,
    PMB_OKCANCEL = 0x1,
    PMB_YESNOCANCEL = 0x3,
    PMB_YESNO = 0x4,
    PMB_TYPEMASK = 0xF,
    PMB_ICONERROR = 0x10,
    PMB_ICONQUESTION = 0x20,
    PMB_ICONWARNING = 0x30,
    PMB_ICONINFORMATION = 0x40,
    PMB_DEFBUTTON2 = 0x100,
};
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class MsgBoxBackend {
public:
    virtual ~MsgBoxBackend() = default;
    // text and caption are Windows-1252.
    virtual int show(const std::string &text, const std::string &caption, int flags) = 0;
};

void plat_set_msgbox(MsgBoxBackend *b);  // nullptr: the stderr box
// Shows a box through the current back end. Safe from any thread: off the main thread it
// writes to stderr and answers the default.
int plat_message_box(const std::string &text, const std::string &caption, int flags);
// While set, every box answers at once without showing (OK-only boxes OK, Yes/No boxes No,
// boxes with Cancel Cancel), and file dialogs choose nothing: a test that feeds random keys
// runs unattended.
void plat_dialogs_answer_at_once(bool on);
bool plat_dialogs_answering_at_once();

// The answer a box gives when nobody can be asked: the first button, or the second
// with PMB_DEFBUTTON2.
int plat_msgbox_default_answer(int flags);

// The fake for tests: records each box and answers from a script (then the default).
class FakeMsgBox : public MsgBoxBackend {
public:
    struct Shown {
        std::string text, caption;
        int flags;
    };
    int show(const std::string &text, const std::string &caption, int flags) override;
    std::vector<int> answers;  // taken from the front
    std::vector<Shown> shown;
};
