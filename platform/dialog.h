#pragma once
// The PC side's own dialogs: the Welcome dialog and the modeless Find dialog. Texts are
// Windows-1252. The GTK back end shows them over the main window; without a back end (no
// display) the Welcome dialog answers Cancel and the Find dialog does not open.

#include <string>
#include <vector>

#include "platform/richtext.h"

// What the Find dialog hands over: FR_FINDNEXT with FR_DOWN, FR_WHOLEWORD, FR_MATCHCASE
// and the text, or FR_DIALOGTERM when it ends (Cancel, Esc, closed).
struct FindReply {
    unsigned flags;
    std::string text;
};

struct FindRequest {
    std::string text;  // offered at first
    unsigned flags;    // the initial choices; FR_HIDEUPDOWN hides Up and Down
    int max_len;       // characters the entry takes
};

// A modal list to choose one row from, with an optional group of three size buttons.
struct ListRequest {
    std::string title, prompt;
    std::vector<std::string> rows;
    std::string group;                 // the buttons' group title; empty: no buttons
    std::vector<std::string> options;  // the buttons, the first one checked
};

class DialogBackend {
  public:
    virtual ~DialogBackend() = default;
    // Modal: answers 1 (OK) or 2 (Cancel, closed).
    virtual int welcome(const std::string &title, const std::string &heading,
                        const std::string &text) = 0;
    // Modeless: the dialog stays open until find_close or its own end; each reply is
    // handed to on_reply on the main thread. False when it cannot open.
    virtual bool find_open(const FindRequest &req, void (*on_reply)(const FindReply &)) = 0;
    // Closes it without a reply.
    virtual void find_close() = 0;
    virtual void find_focus() = 0;
    // Modal: the chosen row (OK or an activated row), or -1 (Cancel, closed); *option the
    // checked button (0 first). OK is insensitive while the list is empty.
    virtual int choose_row(const ListRequest &req, int *option) = 0;
    // Modal: texts one below the other, and OK.
    virtual void info(const std::string &title, const std::vector<std::string> &texts) = 0;
};

void plat_set_dialogs(DialogBackend *b);  // nullptr: none
DialogBackend *plat_dialogs();            // nullptr when none

// The fake for tests: records what was shown, answers from a script, and hands replies to
// the open Find dialog's receiver.
class FakeDialogs : public DialogBackend {
  public:
    int welcome(const std::string &title, const std::string &heading,
                const std::string &text) override {
        welcomes.push_back({title, heading, text});
        return welcome_answer;
    }
    bool find_open(const FindRequest &req, void (*on_reply)(const FindReply &)) override {
        opens.push_back(req);
        receiver = on_reply;
        open = true;
        return true;
    }
    void find_close() override {
        open = false;
        ++closes;
    }
    void find_focus() override { ++focuses; }
    int choose_row(const ListRequest &req, int *option) override {
        lists.push_back(req);
        if (option) *option = list_option;
        if (list_answers.empty()) return -1;
        int r = list_answers.front();
        list_answers.erase(list_answers.begin());
        return r;
    }
    void info(const std::string &title, const std::vector<std::string> &texts) override {
        infos.push_back({title, texts});
    }
    // The user's answer in the open dialog; a dialog-ends reply also closes it.
    void reply(unsigned flags, const std::string &text) {
        if (flags & FR_DIALOGTERM) open = false;
        if (receiver) receiver({flags, text});
    }

    struct Welcome {
        std::string title, heading, text;
    };
    std::vector<Welcome> welcomes;
    int welcome_answer = 1;
    std::vector<FindRequest> opens;
    void (*receiver)(const FindReply &) = nullptr;
    bool open = false;
    int closes = 0, focuses = 0;
    std::vector<ListRequest> lists;
    std::vector<int> list_answers;  // taken from the front; then Cancel
    int list_option = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> infos;
};
