#pragma once
// Text editors: the workspace, the notebook and the one-line and multi-line text entries.
// Editor text is display text: CR LF line breaks, 0x80 as a hard space, function tokens
// between 0xAB and 0xBB.

#include <cstdint>
#include <vector>

enum { EDIT_NOTEBOOK = 1, EDIT_WORKSPACE = 2, EDIT_ENTRY_LINE = 3, EDIT_ENTRY_BOX = 4 };

constexpr int NOTEBOOK_MAX_LEN = 1000000;
constexpr int WORKSPACE_MAX_LEN = 30000;
// The workspace drops whole leading lines once it would reach this many characters.
constexpr int WORKSPACE_TRIM_AT = 2001;
constexpr int WORKSPACE_KEEP = 1800;
constexpr int EDIT_WORK_BUF_SIZE = 8150;
constexpr int MAX_VIS_LINES = 11;
constexpr int EDIT_SCROLL_W = 19;
constexpr int EDIT_TAB_W = 150;

class Editor {
  public:
    // kind EDIT_*, maximum text length, initial text (a stored message) or null.
    Editor(int kind, int maxLen, const char *text);
    ~Editor();
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    // ---- text and selection ----
    // Takes the NUL-terminated text the buffer now holds: caret at the end, no selection.
    void SetTextFromBuffer();
    void SetSel(int iBeg, int iEnd);
    void GetSel(int &start, int &end, int ordered) const;
    int SelLength() const;
    void DeleteSel();
    void InsertText(const char *text, int rewrap);
    // Types a stored-message fragment (characters and function items) at the caret.
    void TypeText(const char *text);
    int GetTextAround(char *buf, int size, int &caretInBuf) const;
    int CharBeforeCaret() const;
    int GetMarkedSpan(const char *&ptr, int &len) const;
    // Mark = lower end of the selection (the caret when there is none).
    void SetMark();
    // Ends block marking: the selection collapses to the caret, the mark goes there.
    void EndBlockMark();
    int iHideCount() const { return m_iHideCount; }

    // ---- cursor, selection and deletion commands ----
    // 1 when the caret position pos would split a CR LF pair or (entry editors) a function
    // token; start and end give its extent (both pos when 0).
    int UnitAt(int pos, int &start, int &end) const;
    void SelectLeft();
    void SelectRight();
    void WordLeft();
    void WordRight();
    void SentenceLeft();
    void SentenceRight();
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void TextStart();
    void TextEnd();
    void Home();
    void End();
    // The deletions give 0 on the locked notebook (and DeleteFromMark without a mark).
    int DeleteChar();
    int DeleteWord();
    int DeleteFromMark();
    // Empties the text; never the notebook.
    void ClearDisplay();
    // Empties the text of any editor but the locked current notebook.
    void ClearAll();
    void BlockMark();
    // 1 when the '.', '?' or '!' at pos ends a sentence (a '.' after an abbreviation does not).
    int EndsSentence(int pos) const;

    // ---- find and replace, the clipboard ----
    // Selects the next match of the find text in the search direction: 1 found, else 0
    // (unless quiet with a beep and "Text not found.").
    int Find(int quiet);
    // One replacement or, with the replace-all option, all; the number made.
    int Replace();
    // Asks for the find text (and unless findOnly the replacement) of up to size - 1 bytes;
    // 1 when they were entered.
    int EnterSearchTexts(int size, int findOnly);
    // 1 when done (also with nothing selected), 0 when the clipboard failed.
    int Copy();
    void Cut();
    void Paste();

    // ---- layout, line breaking and drawing ----
    void Rewrap(int from);
    int LineOf(int pos) const;
    int TextWidth(const char *text, int len, int x0) const;
    int VisibleLines() const;
    int FirstVisibleLineStart() const;
    int LastVisibleLineEnd() const;
    void ScrollToCaret(int first);
    // mode 0 per-turn refresh, 1 word window shown, 2 activity keys shown.
    void Layout(int mode);
    void SetFont(int index);
    void ApplyTextSize();
    void Draw();
    void PlaceCaret(int force);
    void ShowCaret();
    // Hide counts nest: the editor draws itself only at 0.
    void Hide();
    void Show();
    int LineHeight() const;

    // Fields, in the order of the data model.
    int m_iTextLen = 0;
    int m_iCaretLoc = 0;
    int m_iAnchor = -1;
    char *m_pText = nullptr;
    int *m_piLineStart = nullptr;
    int m_iMaxLen = 0;
    int m_iLineCap = 0;
    int m_iLineCount = 0;
    int m_iFirstLine = 0;
    const int *m_piCharWidth = nullptr;
    int m_iGoalX = -1;
    int m_bCaretPlaced = 0;
    int m_bFrameDrawn = 0;
    int m_iMark = -1;
    int m_hFont = 0;
    int m_iFont = 0;
    int m_bBlockMark = 0;
    int m_iHideCount = 0;
    int m_iHeight = 0;
    int m_iWidth = 0;
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iKind = 0;

  private:
    // The change to the text since the line table was made: the text before m_iChgLo and
    // what follows m_iChgHi are as they were, the latter moved by m_iChgDelta. Line
    // breaking stops where a new line start meets an old one moved by the change.
    // m_iChgLo -1: no change; -2: the whole text is new.
    void NoteChange(int at, int removed, int added);
    int m_iChgLo = -2;
    int m_iChgHi = 0;
    int m_iChgDelta = 0;
    // What the line table was made for: its text length, width table and line width.
    int m_iWrapLen = 0;
    const int *m_piWrapWidths = nullptr;
    int m_iWrapAvail = 0;
    std::vector<int> m_wrapFresh;  // new line starts of the changed part, reused

    // Puts the caret at p, extending the selection while block marking.
    void MoveTo(int p);
    void VerticalMove(int n, int down);
    void DeleteRange(int from, int to, int rewrapFrom);
    void LayoutArea();
    int ReservedHeight(int mode) const;
    void DrawScrollBar();
    void DrawRow(int row, const char *text, int len, int selFrom, int selTo);
    bool GrowLineTable(int need);
};

// The last word before the caret of the current editor.
struct TextBuf {
    // Copies it into out (at most max bytes and a NUL); its length, 0 when there is none.
    static int LastWordStart(char *out, int max);
};

// The find and replacement texts and the options, kept for the whole run.
enum { SRCH_MATCH_CASE = 1, SRCH_BACKWARD = 2, SRCH_CONFIRM = 4, SRCH_REPLACE_ALL = 8 };
struct SearchRec {
    char *search_txt = nullptr;  // work buffer, null until the first find
    int srch_bufsize = 0;        // its capacity: buffer size - 1
    char *replace_txt = nullptr;
    int rplc_bufsize = 0;
    int options = 0;  // SRCH_* bits
};
extern SearchRec search;
// 1 from the edit menu's Find and Replace row until the find and replace menu ends.
extern int findrepl_busy;

// The current text window and the two editors (null until the editors exist).
extern Editor *crntedit;
extern Editor *workspace;
extern Editor *notebook;
extern Editor *edit_target;
// Cursor-move unit: 0 CHARACTER, 1 WORD, 2 SENTENCE.
extern int edit_mode;
// Redraw hold count: the current editor redraws when it returns to 0.
extern int edit_redraw_hold;
extern char edit_work_buf[EDIT_WORK_BUF_SIZE];

void edit_hold_take();
// The decrement alone, without a redraw.
void edit_hold_release();
// The decrement; redraws the current editor when the count reaches 0.
void edit_hold_end();
void redraw_crntedit();

// Writes a stored message as editor text (function items as tokens, lone CR as CR LF):
// at most max bytes, then a NUL (out holds max + 1 bytes). Returns the length.
int expand_message_text(const char *msg, char *out, int max);
// The length of msg written as editor text, however long.
int expanded_text_length(const char *msg);
// Beeps and shows "Maximum text length is <max_len>" as the status message.
void edit_max_length_notice(int max_len);

// 1 when exactly one of workspace and notebook is shown and the other hidden once.
int bOneVisibleOneHidden();
// Builds the two text windows (startUp 1) or shows the saved one again (0).
void show_text_area(int startUp);
void hide_notebook();
void swap_hide_counts();
// Creates the workspace editor (kind 2, 30000, no text); workspace is null on failure.
void create_workspace_editor();
// Clears the current text window's mark (where the last message's text began).
void editor_clear_mark();

// The caret: one for the program, blinking from the timer thread.
struct Caret {
    int x = 0, y = 0, height = 0;
    int shown = 0;   // inverted on the face now
    int active = 0;  // blinking
    int timer = -1;
    const Editor *owner = nullptr;  // the editor that placed it
};
extern Caret edit_caret;
void caret_remove();
void caret_draw();
void caret_blink();

// Test helper: gives the find and replacement buffers back and clears the options.
void editor_search_reset_for_test();
// Test helper: destroys the editors and resets the editor globals and the caret.
void editor_reset_for_test();
