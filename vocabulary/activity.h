#pragma once
// Activities.

// Rebuilds the list of shown activities from the activity directory.
void act_build_list();
