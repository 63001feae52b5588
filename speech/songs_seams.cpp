// Seams until the songs are built: the titles are the song table's; nothing is sung and the
// chooser answers Cancel.

#include "speech/songs.h"

namespace {
const char *const kSongs[NUMSONGS] = {
    "Alouette",
    "Amazing\nGrace",
    "Auld Lang Syne",
    "Away\nin a Manger",
    "The Farmer\nin the Dell",
    "For He's a\nJolly Good Fellow",
    "Hickory\nDickory Dock",
    "Humpty Dumpty",
    "Jack and Jill",
    "Jingle Bells",
    "Joy\nto the World",
    "Little Tea Pot",
    "London Bridge",
    "Mary Had\na Little Lamb",
    "Michael Row\nthe Boat Ashore",
    "The Mulberry Bush",
    "My Bonnie",
    "My Country\nTis of Thee",
    "O Come Little\nChildren",
    "Old McDonald",
    "Polly, Put\nthe Kettle On",
    "Silent Night",
    "Twinkle Twinkle",
    "Waltzing Matilda",
};
}  // namespace

const char *song_title(int n) {
    return n >= 0 && n < NUMSONGS ? kSongs[n] : nullptr;
}
void song_sing(int) {}
int song_menu() {
    return -1;
}
