#pragma once
// The file organizer: copying, moving and deleting files on the device's removable media,
// and the file browser object that its browse step fills.

#include <cstdint>
#include <memory>

// Most entries one listing holds, and the longest name an entry keeps.
constexpr int FB_MAX_ENTRIES = 8065;
constexpr int FB_NAME_MAX = 128;
constexpr int FB_PATH_MAX = 260;

// One entry of the name list: flags (low nibble: selected when not 0; high nibble: not 0
// for a folder) and the name, NUL-terminated.
struct FbEntry {
    uint8_t flags;
    char name[FB_NAME_MAX + 1];
};
static_assert(sizeof(FbEntry) == 130, "a name-list entry is 130 bytes");
enum : uint8_t { FBE_SELECTED = 0x0F, FBE_FOLDER = 0xF0 };

class FileBrowser {
  public:
    // Copies the current path (out holds FB_PATH_MAX + 1 bytes).
    void GetFilePath(char *out) const;
    // Copies the next selected entry's name into out (at least FB_NAME_MAX + 1 bytes) and
    // returns 1; at the end of the list frees it, sets the count to 0 and returns 0.
    int NextSelected(char *out);
    // Lists the folder of a device path: folders first, then the files the filter keeps,
    // each group in case-blind order. A path over 263 characters lists nothing.
    void ReadDir(const char *path);
    // The current path; the top level for "" and "\"; the medium from its beginning.
    void SetPath(const char *path);
    // The browser menu over root: files to mark (or one file with single), or one folder
    // with folders; the list shows the files pattern keeps. 1 when a choice was made: the
    // folder in m_szFilePath, the chosen names marked.
    int Run(const char *root, const char *pattern, int single, int folders);
    // A new, empty list of n entries (at most FB_MAX_ENTRIES); the old one is freed.
    void NewList(int n);
    void FreeList();

    char m_szFilePath[FB_PATH_MAX + 1] = "";
    char m_szFilter[FB_PATH_MAX + 1] = "*.*";   // the caller's pattern, or "*.*" for Show All
    char m_szPattern[FB_PATH_MAX + 1] = "*.*";  // the caller's own pattern
    std::unique_ptr<FbEntry[]> m_aNames;
    int m_nEntries = 0;
    int m_nFirst = 0;     // first entry of the shown page
    int m_nIter = 0;      // where NextSelected goes on
    int m_nSelected = 0;  // entries marked
    int m_bTopLevel = 1;  // the path is empty or "\"
    int m_nMedium = 0;    // 2 under "\USB Storage", 4 under "\SD Card", else 0
    int m_bShowAll = 0;
    int m_bSingle = 0;       // one entry is to be chosen
    int m_bFoldersOnly = 0;  // a destination folder is to be chosen
    int m_bFolderMade = 0;
    int m_bSelectAllAsked = 0;
    int m_bAllSelected = 0;
};

extern FileBrowser file_browser;

// The browse step: lets the user choose files (multiple) or one destination folder
// (folders) under root, showing the prompt; not 0 when a choice was made, with the folder in
// m_szFilePath and the chosen names marked in m_aNames. In this system it answers 0.
int fb_browse(const char *root, const char *pattern, const char *prompt, int multiple, int folders,
              int inMenu);
// Test hook: while set, fb_browse answers through it.
void fb_set_browse_for_test(int (*browse)(const char *root, const char *pattern, const char *prompt,
                                          int multiple, int folders, int inMenu));

// The File Organizer's operations (each brackets itself as a device file operation).
void file_copy();
void file_move();
void file_delete();
// The medium root of the memory-transfer layer's medium index: 2 "\USB Storage", 4 "\SD
// Card", else "".
const char *fb_medium_root(int medium);
