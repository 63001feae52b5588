#pragma once
// The device screen: one off-screen picture of the whole 743 x 578 face (0xRRGGBB pixels),
// the lock that guards it, the device palette and colour pairs, the seven device fonts, and
// the drawing routines every device screen is built from. Drawing calls take palette
// indexes. What changes is collected in a dirty region that the window's main thread
// repaints; the window back end installs the paint hooks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/settings.h"

struct RgbImage;

constexpr int SCREEN_W = 743, SCREEN_H = 578;
constexpr int SCREEN_RIGHT = 690, SCREEN_BOTTOM = 262;
constexpr int NUM_FONTS = 7;

// Text-drawing flags: the classic DrawText values this system uses, plus its own three.
enum : uint32_t {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_TOP = 0x0,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_OWN_ELLIPSIS = 0x8000,   // shorten with text_fit_ellipsis to the rectangle's width
    DT_TRANSPARENT = 0x100000,  // no background behind the glyphs
    DT_PREFIX = 0x200000,       // keep '&' prefixes (underlined accelerator letters)
};

// Inclusive-exclusive rectangle, as the drawing calls take them: left, top, right, bottom.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// ---- palette and colour pairs ----
extern const uint8_t (&device_palette)[256][3];
// Windows colour form of a palette entry: red | green << 8 | blue << 16.
uint32_t display_color(int index);
// The face's pixel form of a palette entry: 0xRRGGBB.
uint32_t palette_rgb(int index);

// Palette indexes of the 11 colour choices (high nibble text, low nibble background).
extern const uint8_t text_colours[11];
extern const uint8_t back_colours[11];
// Colour pair i (0 Menu Title, 1 Menu Parameter, 2 Notebook Status, 3 Workspace Status,
// 4 Message Box, 5 Marked Text): its settings byte and default.
enum { CP_MENU_TITLE, CP_MENU_PARAM, CP_NB_STATUS, CP_WS_STATUS, CP_MSGBOX, CP_MARKED };
int colour_pair_byte(int pair);
// Text and background palette indexes of pair i in the current record. A choice above 10
// counts as that pair's default.
int colour_pair_text(int pair);
int colour_pair_back(int pair);
void check_colour_settings();
void colour_setting_default(DeviceSettings &record, int i);

// ---- the face and its lock ----
// A scope guard holding the screen for one drawing step. One per thread at a time: nested
// drawing hands the guard down.
class ScreenDC {
  public:
    ScreenDC();
    ~ScreenDC();
    ScreenDC(const ScreenDC &) = delete;
    ScreenDC &operator=(const ScreenDC &) = delete;
    uint32_t *px() const;

  private:
    uint32_t prev_;
};

// Read access for tests and captures (take a ScreenDC around it when other threads draw).
const uint32_t *disp_face_pixels();
// What the window paints: the screen, or the face picture while the screen is not set up.
const uint32_t *disp_paint_source();
uint32_t disp_pixel(int x, int y);

void disp_invalidate(int x, int y, int w, int h);
void disp_invalidate_rect(const Rect &r);
// The main thread takes what changed since the last call (the union of every invalidated
// rectangle, clipped to the face). False when nothing changed.
bool disp_take_dirty(Rect *out);
// The same in the window handlers' form (x, y, w, h), and the face held for copying.
bool disp_take_dirty_xywh(int *x, int *y, int *w, int *h);
const uint32_t *disp_lock_face();
void disp_unlock_face();

// Window back end hooks. paint copies the face (w x h, row stride SCREEN_W) to the window;
// it runs under the screen lock. update_now repaints what is dirty at once (the device's
// immediate paint), on the main thread. Either may be null (nothing happens).
struct DispPaintHooks {
    void (*paint)(const uint32_t *face, int w, int h) = nullptr;
    void (*update_now)() = nullptr;
};
void disp_set_paint_hooks(const DispPaintHooks &h);
void disp_paint();
void disp_update_window();

void init_screen();
void free_screen_objects();
bool disp_screen_ready();
// The status-message timer that screen start-up takes (the status messages use it).
extern int status_msg_timer;

// ---- fonts and text ----
// The hard space that CTRL with space types: kept in texts as itself (it belongs to the
// word after it), drawn and measured as a blank.
constexpr uint8_t HARD_SPACE = 0x80;
inline uint8_t disp_drawn_byte(uint8_t c) {
    return c == HARD_SPACE ? uint8_t(' ') : c;
}
int font_height(int index);
int font_ellipsis_width(int index);
// The font of an index: 0, 1, 2, 4, 5 and 6 are themselves, every other index is font 3.
int font_handle(int index);
// The font set: the seven fonts, rasterised once on first use.
class FontCity {
  public:
    // Width table of font 3, 5 or 6 (256 entries); any other font is a failed check (null).
    static const int *WidthTable(int index);
};
// Advance of one byte in a font (the hard space as the blank).
int font_char_width(int index, uint8_t c);
extern int font_heights[NUM_FONTS];

void disp_text(int bg, int fg, int font, const char *text, const Rect &rect, uint32_t flags,
               int minFont = 0);
void disp_text_at(int x, int y, int bg, int fg, int font, const char *text, int centre);
void text_fit_ellipsis(int font, char *text, int maxWidth, ScreenDC *dc = nullptr);
int fit_text_font(int *font, const char *text, const Rect &rect, int minFont, uint32_t flags);
int text_width(const char *text, int font);
// Measures (DT_CALCRECT) or draws text with the flags above less the own three, under a
// held guard; returns the text's height. The flag-exact renderer behind disp_text.
int disp_draw_text(ScreenDC &dc, int font, const char *text, int len, Rect *rect, uint32_t flags,
                   int fg, int bg, bool transparent);

// ---- shapes and bitmaps ----
void disp_fill_rect(int x1, int y1, int x2, int y2, int colour);
void disp_fill_rect2(int x1, int y1, int x2, int y2, int colour);
void draw_bevel_box(int x, int y, int w, int h);
void draw_bevel_box2(int x1, int y1, int x2, int y2);
// One-pixel horizontal or vertical line, inclusive ends, on a held guard.
void disp_line(ScreenDC &dc, int x1, int y1, int x2, int y2, int colour);
void draw_bitmap_res(int x, int y, int w, int h, int resId, int srcX, int srcY, int transparent);
// Masked copy: the srcW x srcH part of bitmap at (srcX, srcY), scaled to w x h at (x, y);
// source pixels of the see-through colour (0xRRGGBB) leave the face as it was.
void transparent_blt(ScreenDC &dc, int x, int y, int w, int h, const RgbImage &bitmap, int srcX,
                     int srcY, int srcW, int srcH, uint32_t colour);
void disp_move_region(int x, int y, int w, int h, int dx, int dy);

// A saved screen region; owns its pixels until the next Save, Clear or destruction.
class SaveUnder {
  public:
    void Save(int x, int y, int w, int h, ScreenDC *dc = nullptr);
    void Restore(int x, int y, ScreenDC *dc = nullptr, int invalidate = 1);
    void Clear();
    bool held() const { return w_ > 0 && h_ > 0; }
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    std::vector<uint32_t> px_;
    int w_ = 0, h_ = 0;
};

void draw_cell_selection(int row, int col, int style, int erase);

// The pressed-key frame over an on-screen key or menu button.
struct KeyHighlight {
    int x = 0, y = 0, style = 0, pos = 0, on = 0;
};
extern KeyHighlight key_hl;
void key_highlight_on();
void key_highlight_off();

// ---- status line ----
constexpr int MAX_MENU_MSG = 256;
extern char menu_msg[MAX_MENU_MSG + 1];
extern std::atomic<int> status_dirty;  // set from the clock on the timer thread
extern int insert_text_shown;
void draw_status_line();
void draw_status_frame(int dateX, int batteryX, int lockShown);
void set_menu_msg(const char *text);
void set_menu_msg_id(int id);
void clear_menu_msg(int markDirty);
int format_date_time(char *buf, int mode);
void start_clock();
void clock_tick();
const char *disp_notebook_title();
void show_insert_text();
void speaker_volume_up();
void speaker_volume_down();
void ear_volume_up();
void ear_volume_down();

// ---- the in-display error report ----
// Hides the text window in front (unless a menu or the STORE entry runs), saves what is
// behind the report, draws the report and saves it too.
void disp_error_report_show(const char *text);
// F4: alternately shows what is behind the report and the report again.
void disp_error_report_toggle();
// Puts the background back, shows the text window again and drops both saved regions.
void disp_error_report_close();

// Test helper: blanks the face, forgets the dirty region and the screen objects.
void disp_reset_for_test();
