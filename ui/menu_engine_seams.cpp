// Menu engine state until the engine runs: no menu, no box, and the fixed button table.

#include "ui/menu.h"

int in_menu = 0;
int menu_box_up = 0;

ButtonGeometry button_geometry[16] = {
    {0, 0, 88, 68},   {0, 0, 80, 82},   {0, 0, 186, 216}, {0, 0, 148, 138},
    {0, 0, 384, 216}, {4, 16, 164, 56}, {4, 16, 74, 56},  {0, 0, 267, 68},
    {0, 0, 213, 23},  {0, 0, 213, 38},  {0, 0, 213, 44},  {0, 0, 68, 68},
    {0, 0, 80, 80},   {0, 0, 0, 0},     {0, 0, 0, 0},     {0, 0, 0, 0},
};
