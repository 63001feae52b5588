#pragma once
// Shared test fixtures: a temporary data folder and a recorder of error reports.

#include <string>
#include <vector>

struct Report {
    std::string expr, file, line;
};

// Every report raised while a ReportCatcher lives is recorded instead of shown.
class ReportCatcher {
  public:
    ReportCatcher();
    ~ReportCatcher();
    const std::vector<Report> &reports() const;
    bool saw(const std::string &expr) const;
    void clear();
};

// A fresh temporary folder, made the data folder while it lives; removed at the end.
class TempDataFolder {
  public:
    TempDataFolder();
    ~TempDataFolder();
    const std::string &path() const { return path_; }
    // Writes a file below the folder (host relative path with '/'), making folders.
    void write(const std::string &rel, const std::string &bytes) const;
    std::string read(const std::string &rel) const;
    bool exists(const std::string &rel) const;

  private:
    std::string path_;
};

// Folder for files a person may want to look at (PNG pictures of screens).
std::string test_output_dir();

// Gives every user area of a data folder the factory blank overlay (VOC\OVERLAY.n, the
// bitmap, the toolbox bitmap and the icon index), so that drawing the overlay finds them.
void seed_factory_overlay(const TempDataFolder &data);
