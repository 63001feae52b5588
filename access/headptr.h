#pragma once
// Head pointer and serial mouse.

// Starts head-pointer selection when the selection technique asks for it.
void headptr_start();
