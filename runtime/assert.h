#pragma once
// Invariant checks. A failed check is reported with its expression text, the source file
// and the line, and execution goes on (the user chooses to continue or to reset).

// The one handler of every failed check: cuts file after its last '\' or '/', turns the
// line into decimal text and calls ErrorScreen.
void AssertFail(const char *expr, const char *file, int line);

// The report: a message box while the device starts, else the in-display report. Texts
// are Windows-1252. The buffer pools call it with texts of their own.
void ErrorScreen(const char *expr, const char *file, const char *line);

// Runs, on the main thread, a report that another thread raised, or that was raised while
// the screen lock was held (neither is shown there). Called from the main thread's pump,
// outside the screen lock.
void error_screen_run_pending();

// True while a report is being shown (a nested report is ignored).
bool error_screen_is_up();

// Test hook: while set, every report goes to it instead (nothing is shown or toggled).
typedef void (*error_report_hook)(const char *expr, const char *file, const char *line);
void error_screen_set_hook_for_test(error_report_hook hook);

#define ASSERT(e) ((e) ? (void)0 : AssertFail(#e, __FILE__, __LINE__))
// A check whose reported text is given rather than the expression.
#define ASSERT_TEXT(e, text) ((e) ? (void)0 : AssertFail(text, __FILE__, __LINE__))
