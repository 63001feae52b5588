#pragma once
// Activities, dice and activity menus: what the function codes run.

// RANDOM CHOICE of activity a: the key index chosen (frame * 8 + key), -1 when the activity
// has no key with text or a recording.
int random_choice(int a);
// ROLL DICE: n random digits 1..6, each followed by a blank; nothing for 0.
void roll_dice(int n);
// Row handler of the dice-count menu.
void dice_count_row(int event, int position);
// The random source of dice and RANDOM CHOICE: seeded from the clock's milliseconds at each
// roll or choice. Tests script the values it answers (empty: the real one again).
void dice_seed();
int dice_random();
void dice_script_for_test(const int *values, int count);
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
