// The Vocabulary Display's state.

#include "host/VocList.h"

#include "ui/display.h"

RichText *vl_richedit = nullptr;
int vl_shown = 0;
int vl_read_only = 0;
unsigned vl_report_cmd = 0;
double vl_icon_scale = 1.0;
int vl_key_background = 1;
long vl_body_start = 0;
SaveUnder vl_device_picture;
int wwi_core_only = 0;
