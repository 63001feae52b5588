#pragma once
// The status screen the status key opens, its spoken report, and the SYSTEM MENUS grid that
// its TOOL BOX button opens. toolbox_menu (function 76) is declared in ui/menu_fn.h.

class Editor;

// The editor that was current when the status screen opened.
extern Editor *toolbox_editor;

void toolbox_fn_hook(int code);
void sysgrid_fn_hook(int code);
void toolbox_status(int event, int position);
void toolbox_status_speak(int event, int position);
void toolbox_grid_row(int event, int position);
void sysgrid_cell(int event, int position);

// One label and value of the report, where it is drawn and how it is spoken.
struct ToolboxLine {
    int column;  // 1 or 2
    const char *label;
    char value[128];
    char spoken[200];
};
// The report's lines in drawing order; returns their number (at most 13).
int toolbox_report(ToolboxLine *out);
// The card version text ("cardversion" of the current folder), cut as the report shows it;
// empty without one. out holds 47 bytes.
void toolbox_card_version(char *out);

// A cell of the grid: its label and function code, indexed by grid row x 9 + column.
struct SysGridCell {
    const char *label;
    int code;
};
extern const SysGridCell sysgrid_cells[26];
