#pragma once
// Activities.

// Rebuilds the list of shown activities from the activity directory.
void act_build_list();

// Activities are numbered 0..MAX_ACTIVITIES - 1.
constexpr int MAX_ACTIVITIES = 4000;
