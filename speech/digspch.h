#pragma once
// Recorded speech files under RSP\.

// Deletes every recording of a user area (0: the current one) whose name begins with the
// letter (0: any) and, when first_key >= 0, the two hex digits of that first key byte.
void rsp_delete_all(int letter, int first_key, int area);
