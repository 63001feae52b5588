#pragma once
// Default vocabulary sets and demo vocabularies.

// Loads each default vocabulary set into its user area and switches to the start area.
void qaps_factory_load();
