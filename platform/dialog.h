#pragma once
// The PC side's own dialogs: the Welcome dialog and the modeless Find dialog. Texts are
// Windows-1252. The GTK back end shows them over the main window; without a back end (no
// display) the Welcome dialog answers Cancel and the Find dialog does not open.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/richtext.h"

// The icon options of Write with Icons: check boxes, a size index moved by two arrows (up
// lowers it) with its read-only text, and a preview the owner draws for the current state.
struct OptionCheck {
    std::string label;
    bool on;
    bool redraws;  // a click updates the size text and the preview
};
struct IconOptionsRequest {
    std::string title;
    std::vector<OptionCheck> checks;
    int index;  // 0..10
    // The size text and the preview for the boxes' states and an index.
    void (*update)(const std::vector<bool> &on, int index, std::string *size_text,
                   RtPicture *preview);
};

// A list of icon sequences, each row its key pictures and texts at their own offsets.
struct SequenceItem {
    int x;
    std::string text;  // empty: the picture
    RtPicture picture;
};
struct SequenceChoiceRequest {
    std::string title, prompt;
    std::vector<std::vector<SequenceItem>> rows;
    int row_height;
};

// A drop-down of texts beside a key picture; OK and a Cancel button of its own label.
struct KeyChoiceRequest {
    std::string title, cancel;
    std::vector<std::string> items;  // the first one selected
    RtPicture key;
};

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

// A modal list of rows that each show a key picture and a text.
struct PictureRow {
    std::string text;
    RtPicture picture;
};
struct PictureListRequest {
    std::string title;
    std::vector<PictureRow> rows;
};

// The Icon Rationale dialog: the icon's picture, its facts and an edit of the rationale.
struct RationaleRequest {
    RtPicture picture;
    std::string facts, text;
    int max_len;
};
// The list of recordings with Play and Stop (pictures), Save As and OK buttons. The rows are
// Windows-1252; the pictures 0xRRGGBB, top row first.
struct PlayListRequest {
    std::string title, list_label;
    std::vector<std::string> rows;
    int picture_w = 0, picture_h = 0;
    std::vector<uint32_t> play_picture, stop_picture;
};
// Its controls, by their ids.
enum {
    PL_OK = 1,
    PL_CANCEL = 2,
    PL_LIST = 32765,
    PL_PLAY = 32766,
    PL_STOP = 32767,
    PL_SAVE_AS = 32768
};
// What it hands its procedure: PL_INIT once, PL_SELECT with the new row, PL_ACTIVATE with a
// double-clicked row, PL_COMMAND with a button's id (PL_CANCEL also for Esc and closing),
// PL_TICK every 100 ms.
enum { PL_INIT, PL_SELECT, PL_ACTIVATE, PL_COMMAND, PL_TICK };
class PlayListDialog {
  public:
    virtual ~PlayListDialog() = default;
    virtual void enable(int id, bool on) = 0;
    virtual bool enabled(int id) const = 0;
    virtual int selected() const = 0;  // -1 none
    virtual void select(int row) = 0;
    virtual void end() = 0;
};
using PlayListProc = void (*)(PlayListDialog &dialog, int event, int param);

class DialogBackend {
  public:
    virtual ~DialogBackend() = default;
    // Modal: 1 (OK) with *on and *index as the user left them, or 0 (Cancel, closed).
    virtual int icon_options(const IconOptionsRequest &req, std::vector<bool> *on, int *index) = 0;
    // Modal: the chosen row (OK or an activated row), or -1 (Cancel, closed); the first
    // row is selected at first.
    virtual int choose_sequence(const SequenceChoiceRequest &req) = 0;
    // Modal: the selected item on OK (or an activated one), -1 on Cancel or closing.
    virtual int choose_key(const KeyChoiceRequest &req) = 0;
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
    // Modal: the chosen row (OK or an activated row), or -1 (Cancel, closed). The first row
    // is selected at first.
    virtual int choose_picture_row(const PictureListRequest &req) = 0;
    // The size a pop-up's label takes for text word-wrapped at width pixels.
    virtual void measure_popup(const std::string &text, int width, int *w, int *h) = 0;
    // A bordered pop-up holding text at a screen rectangle; it holds the pointer until the
    // right button's release (answers 1) or Esc (answers 2); -1 when it cannot be shown.
    virtual int popup(const std::string &text, int left, int top, int right, int bottom) = 0;
    // Modal: Save answers 1 after on_save ran with the text (both buttons insensitive
    // meanwhile); Cancel or closing answers 2.
    virtual int rationale(const RationaleRequest &req, void (*on_save)(const std::string &)) = 0;
    // Modal: runs until the procedure ends it. Without a back end that can show it, nothing.
    virtual void play_list(const PlayListRequest &req, PlayListProc proc) { (void)req, (void)proc; }
};

void plat_set_dialogs(DialogBackend *b);  // nullptr: none
DialogBackend *plat_dialogs();            // nullptr when none

// The fake for tests: records what was shown, answers from a script, and hands replies to
// the open Find dialog's receiver.
class FakeDialogs : public DialogBackend {
  public:
    // Each scripted step is shown to update first; then the answer with the last state.
    int icon_options(const IconOptionsRequest &req, std::vector<bool> *on, int *index) override {
        options.push_back(req);
        std::vector<bool> state;
        for (const OptionCheck &c : req.checks) state.push_back(c.on);
        int at = req.index;
        for (const auto &step : options_steps) {
            if (!step.first.empty()) state = step.first;
            if (step.second >= 0) at = step.second;
            std::string text;
            RtPicture pic;
            if (req.update) req.update(state, at, &text, &pic);
            option_texts.push_back(text);
            option_previews.push_back(pic);
        }
        if (on) *on = state;
        if (index) *index = at;
        return options_answer;
    }
    int choose_sequence(const SequenceChoiceRequest &req) override {
        sequences.push_back(req);
        if (sequence_answers.empty()) return -1;
        int r = sequence_answers.front();
        sequence_answers.erase(sequence_answers.begin());
        return r;
    }
    int choose_key(const KeyChoiceRequest &req) override {
        keys.push_back(req);
        if (key_answers.empty()) return -1;
        int r = key_answers.front();
        key_answers.erase(key_answers.begin());
        return r;
    }
    std::vector<IconOptionsRequest> options;
    // (box states or empty to keep them, index or -1 to keep it)
    std::vector<std::pair<std::vector<bool>, int>> options_steps;
    std::vector<std::string> option_texts;
    std::vector<RtPicture> option_previews;
    int options_answer = 0;
    std::vector<SequenceChoiceRequest> sequences;
    std::vector<int> sequence_answers;  // taken from the front; then Cancel
    std::vector<KeyChoiceRequest> keys;
    std::vector<int> key_answers;  // taken from the front; then Cancel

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
    int choose_picture_row(const PictureListRequest &req) override {
        picture_lists.push_back(req);
        if (picture_answers.empty()) return -1;
        int r = picture_answers.front();
        picture_answers.erase(picture_answers.begin());
        return r;
    }
    // Characters are 8 pixels wide and lines 16 high; words wrap at the width.
    void measure_popup(const std::string &text, int width, int *w, int *h) override;
    int popup(const std::string &text, int left, int top, int right, int bottom) override {
        popups.push_back({text, left, top, right, bottom});
        return popup_answer;
    }
    int rationale(const RationaleRequest &req, void (*on_save)(const std::string &)) override {
        rationales.push_back(req);
        if (!rationale_save) return 2;
        if (on_save) on_save(rationale_text);
        return 1;
    }
    // Runs the scripted events (event, param) in turn after PL_INIT, each followed by a
    // tick; when the script ends with the dialog open, Cancel.
    struct FakePlayList : PlayListDialog {
        std::vector<int> off;  // disabled ids
        int row = -1;
        bool ended = false;
        void enable(int id, bool on) override {
            off.erase(std::remove(off.begin(), off.end(), id), off.end());
            if (!on) off.push_back(id);
        }
        bool enabled(int id) const override {
            return std::find(off.begin(), off.end(), id) == off.end();
        }
        int selected() const override { return row; }
        void select(int r) override { row = r; }
        void end() override { ended = true; }
    };
    void play_list(const PlayListRequest &req, PlayListProc proc) override {
        play_requests.push_back(req);
        FakePlayList d;
        proc(d, PL_INIT, 0);
        for (size_t i = 0; i < play_events.size() && !d.ended; i++) {
            if (play_events[i].first == PL_SELECT) d.row = play_events[i].second;
            proc(d, play_events[i].first, play_events[i].second);
            if (!d.ended) proc(d, PL_TICK, 0);
            if (on_play_event) on_play_event(d, int(i));
        }
        if (!d.ended) proc(d, PL_COMMAND, PL_CANCEL);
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
    std::vector<PictureListRequest> picture_lists;
    std::vector<int> picture_answers;  // taken from the front; then Cancel
    struct Popup {
        std::string text;
        int left, top, right, bottom;
    };
    std::vector<Popup> popups;
    int popup_answer = 1;
    std::vector<RationaleRequest> rationales;
    bool rationale_save = false;  // Save with rationale_text, else Cancel
    std::string rationale_text;
    std::vector<PlayListRequest> play_requests;
    std::vector<std::pair<int, int>> play_events;
    // Sees the dialog after each scripted event (and its tick).
    std::function<void(FakePlayList &, int)> on_play_event;
};
