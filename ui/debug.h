#pragma once
// The debugging menu and its random-keys test.

// Set while the random-keys test runs.
extern int RandomKeysMarker;
