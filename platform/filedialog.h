#pragma once
// The host's open- and save-file dialogs. Texts of the request are Windows-1252; the answer is a
// host path (UTF-8), taken as the user chose it, or empty when the user cancelled.

#include <string>
#include <vector>

struct FileFilter {
    std::string name;     // its label, "Notebook Files (*.txt)"
    std::string pattern;  // its DOS pattern; "*.*" and "*" mean every file
    // Only regular files we may run, whatever the pattern.
    bool executables_only = false;
};

struct SaveFileRequest {
    std::string title;              // caption of the dialog
    std::string default_name;       // file name offered at first
    std::string filter_name;        // the one filter's label, "All Files (*.*)"
    std::string filter_pattern;     // its DOS pattern; "*.*" and "*" mean every file
    std::string start_folder;       // host folder shown first; empty: the data folder
    bool confirm_overwrite = true;  // ask before an existing file is chosen
    // Several filters in place of the one above, and the one chosen at first (0-based).
    std::vector<FileFilter> filters;
    int filter_index = 0;
};

struct OpenFileRequest {
    std::string title;
    std::vector<FileFilter> filters;  // the first is chosen at first
    std::string start_folder;         // host folder shown first; empty: the data folder
    std::string start_file;           // host file selected first, when it exists
};

// The open dialog that takes one or more existing files; a filter's pattern may hold several
// DOS patterns separated by ';'.
struct OpenFilesRequest {
    std::string title;
    std::vector<FileFilter> filters;  // the first is selected
    std::string start_folder;         // host folder shown first; empty: the data folder
};

class FileDialogBackend {
  public:
    virtual ~FileDialogBackend() = default;
    virtual std::string save(const SaveFileRequest &req) = 0;
    // The same, answering the filter chosen at the end in *chosen (0-based).
    virtual std::string save_choose(const SaveFileRequest &req, int *chosen) {
        *chosen = req.filter_index;
        return save(req);
    }
    // An existing file to read, or empty on cancel.
    virtual std::string open(const OpenFileRequest &req) = 0;
    // The chosen host paths in the dialog's order; empty when cancelled.
    virtual std::vector<std::string> open_files(const OpenFilesRequest &) { return {}; }
};

// nullptr: no display, so every dialog answers cancel.
void plat_set_file_dialog(FileDialogBackend *b);
// Shows the save dialog through the current back end; only on the main thread (elsewhere
// it answers cancel).
// With chosen given, it gets the filter chosen at the end (0-based).
std::string plat_save_file_dialog(const SaveFileRequest &req, int *chosen = nullptr);
// The open dialog, the same way.
std::string plat_open_file_dialog(const OpenFileRequest &req);
// The multiple-selection open dialog, the same way.
std::vector<std::string> plat_open_files_dialog(const OpenFilesRequest &req);

// The fake for tests: records each request and answers from a script; an empty answer, or
// no answer left, is a cancel. The overwrite question is taken as already answered.
class FakeFileDialog : public FileDialogBackend {
  public:
    std::string save(const SaveFileRequest &req) override;
    std::string save_choose(const SaveFileRequest &req, int *chosen) override;
    std::string open(const OpenFileRequest &req) override;
    std::vector<int> filter_answers;   // filters chosen, taken from the front; else the first
    std::vector<std::string> answers;  // taken from the front, by both modes
    std::vector<SaveFileRequest> requests;
    std::vector<OpenFileRequest> open_requests;

    std::vector<std::string> open_files(const OpenFilesRequest &req) override;
    std::vector<std::vector<std::string>> open_files_answers;  // taken from the front
    std::vector<OpenFilesRequest> open_files_requests;
};
