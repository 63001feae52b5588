#pragma once
// Activities, dice and activity menus: what the function codes run.

// RANDOM CHOICE of activity a; ROLL DICE with a count of 1..6.
void random_choice(int a);
void roll_dice(int n);
void act_choose_activity();
void act_more_items();
// Selects activity n (how 0: from a function item).
void act_set_activity(int n, int how);
void act_menu();
void act_create_menu();
void act_dyn_menu();
// The activity whose name equals name, -1 when none.
int act_find_by_name(const char *name);
// Copies activity n's name into out (max bytes): its length, 0 when it has none.
int act_get_name(int n, char *out, int max);
// The activity chooser with a title prompt: the activity number, -1 on Cancel.
int act_select(int prompt_id);
// The dice-count menu: the count 1..6 (whether it ended with OK or Cancel).
int dice_menu();
