#pragma once
// What the reports, the key details and the look-up share: their common texts and the
// small readers of the icon table and of the user area they all use.

#include <cstdint>
#include <string>

#include "platform/richtext.h"

namespace vl {

// An icon's name and picture file (empty for none, and for icons 128 and above).
std::string icon_name(int icon);
std::string icon_file(int icon);
// A 73 x 62 key picture of the dialogs, drawn in the device's icon row.
RtPicture dialog_key_picture(const char *label, const char *icon);

}  // namespace vl
