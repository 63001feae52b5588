#pragma once
// Notebook files of the user areas.

// Leaves the notebook view and deletes the area's "Notebooks\%d\*.txt" (0: the current area).
void nb_delete_area_files(int area);
