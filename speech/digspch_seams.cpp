// Seam until recorded speech exists: no recordings are deleted.

#include "speech/digspch.h"

void rsp_delete_all(int letter, int first_key, int area) {
    (void)letter;
    (void)first_key;
    (void)area;
}
