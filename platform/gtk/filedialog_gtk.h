#pragma once
// The file dialogs on GTK: file choosers in open and save mode, modal to the program's window.

#include <gtk/gtk.h>

#include "platform/filedialog.h"

class GtkFileDialog : public FileDialogBackend {
  public:
    // parent nullptr: the active top-level window of the program, when there is one.
    explicit GtkFileDialog(GtkWindow *parent = nullptr) : parent_(parent) {}
    void set_parent(GtkWindow *parent) { parent_ = parent; }
    std::string save(const SaveFileRequest &req) override;
    std::string save_choose(const SaveFileRequest &req, int *chosen) override;
    std::string open(const OpenFileRequest &req) override;
    std::vector<std::string> open_files(const OpenFilesRequest &req) override;

  private:
    GtkWindow *parent_;
};

// Installs one GtkFileDialog as the platform's file dialog (call after gtk_init).
void gtk_file_dialog_install(GtkWindow *parent);
