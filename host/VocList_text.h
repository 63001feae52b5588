#pragma once
// What the reports, the key details and the look-up share: their common texts and the
// small readers of the icon table and of the user area they all use.

#include <cstdint>
#include <string>

#include "platform/richtext.h"
#include "vocabulary/dbase.h"

namespace vl {

constexpr const char kInstructionsActivity[] =
    "The rows below are the frames of this activity, one row of keys per frame; the places "
    "that link to the activity follow the details of its keys.\r\n\r\n ";
constexpr const char kInstructionsKeys[] =
    "Hold the right mouse button on a key picture to see its details. Double-click a key of "
    "the overlay picture to read or change its rationale.\r\n\r\n ";
constexpr const char kInstructionsSave[] =
    "Press F2 to go back to the device and F2 again to come back here. File > Save keeps "
    "this display as a word processor document.\r\n\r\n ";
constexpr const char kReadOnly[] = "(Read Only)\r\n\r\n ";
constexpr const char kActivity[] = "Activity";
constexpr const char kHidden[] = "HIDDEN";

// printf into a string (at most 8191 characters).
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
// vl_put_text of a formatted text.
void put(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The ShowInstructions and Vocabulary Output Labels preferences.
bool instructions_on();
bool labels_on();
// The current user area's number and name.
int area_number();
std::string area_name_text();
// An icon's name and picture file (empty for none, and for icons 128 and above).
std::string icon_name(int icon);
std::string icon_file(int icon);
// The "(A1) " location label of an icon's key (icon table byte 18).
std::string icon_key_label(int icon);
// 1 when a device recording file exists.
bool recording_exists(const char *dev_path);
// A 73 x 62 key picture of the dialogs, drawn in the device's icon row.
RtPicture dialog_key_picture(const char *label, const char *icon);
// A stored message as display text (style 2), at most max characters.
std::string display_text(const std::string &msg, int max);
// An activity key's record: whether it exists, its message, label and icon.
struct KeyData {
    bool exists = false;
    std::string msg;
    char label[DB_MAX_LABEL + 1] = {}, icon[DB_MAX_ICON_NAME + 1] = {};
};
KeyData read_key(int number, int frame, int key);

}  // namespace vl
