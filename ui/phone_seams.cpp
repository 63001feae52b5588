// Phone menu seam until the phone menus are built: none runs.

#include "ui/phone.h"

int phone_menu_running() {
    return 0;
}

void phone_config_menu() {}
