/*
 * Passes each dialog request to the back end currently set, or answers cancel when there is none
 * or the call comes from the wrong thread. The test double is let through from other threads; it
 * records requests and answers from its scripted lists, oldest first. The back end is held as a
 * plain pointer and not owned, so it must outlive its use here.
 */
#include "platform/filedialog.h"

#include <atomic>

#include "platform/msgbox.h"
#include "platform/thread.h"

namespace {

// Without a display nobody can choose a file.
class NoDisplayFileDialog : public FileDialogBackend {
  public:
    std::string save(const SaveFileRequest &) override { return std::string(); }
    std::string open(const OpenFileRequest &) override { return std::string(); }
};

NoDisplayFileDialog g_none;
std::atomic<FileDialogBackend *> g_backend{nullptr};

}  // namespace

void plat_set_file_dialog(FileDialogBackend *b) {
    g_backend.store(b);
}

std::string plat_save_file_dialog(const SaveFileRequest &req, int *chosen) {
    // Stands in for a null chosen, so the code below can write through the pointer without a
    // check; the early cancels then report the request's own filter.
    int ignored;
    if (!chosen) chosen = &ignored;
    *chosen = req.filter_index;
    FileDialogBackend *b = g_backend.load();
    if (!b || plat_dialogs_answering_at_once()) return g_none.save(req);
    if (plat_main_thread() != 0 && !plat_on_main_thread() && !dynamic_cast<FakeFileDialog *>(b))
        return std::string();
    return b->save_choose(req, chosen);
}

std::string plat_open_file_dialog(const OpenFileRequest &req) {
    FileDialogBackend *b = g_backend.load();
    if (!b) return g_none.open(req);
    if (plat_main_thread() != 0 && !plat_on_main_thread() && !dynamic_cast<FakeFileDialog *>(b))
        return std::string();
    return b->open(req);
}

namespace {

std::string take_answer(std::vector<std::string> &answers) {
    if (answers.empty()) return std::string();
    std::string a = answers.front();
    answers.erase(answers.begin());
    return a;
}

}  // namespace

std::string FakeFileDialog::open(const OpenFileRequest &req) {
    open_requests.push_back(req);
    return take_answer(answers);
}

std::string FakeFileDialog::save(const SaveFileRequest &req) {
    requests.push_back(req);
    return take_answer(answers);
}

std::string FakeFileDialog::save_choose(const SaveFileRequest &req, int *chosen) {
    *chosen = req.filter_index;
    // Uses up one filter answer per call: with {2}, the first save reports filter 2 and the next
    // one the request's filter_index. The final save() records the request and takes the path.
    if (!filter_answers.empty()) {
        *chosen = filter_answers.front();
        filter_answers.erase(filter_answers.begin());
    }
    return save(req);
}

std::vector<std::string> plat_open_files_dialog(const OpenFilesRequest &req) {
    FileDialogBackend *b = g_backend.load();
    if (!b) return {};
    if (plat_main_thread() != 0 && !plat_on_main_thread() && !dynamic_cast<FakeFileDialog *>(b))
        return {};
    return b->open_files(req);
}

std::vector<std::string> FakeFileDialog::open_files(const OpenFilesRequest &req) {
    open_files_requests.push_back(req);
    if (open_files_answers.empty()) return {};
    std::vector<std::string> a = open_files_answers.front();
    open_files_answers.erase(open_files_answers.begin());
    return a;
}
