// Timings of the text windows: typing one character into the workspace and into notebooks
// of growing size (caret at the end and in the middle), and breaking a whole notebook into
// lines.

#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/thread.h"
#include "runtime/buffer.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "ui/Editor.h"
#include "ui/display.h"

namespace {

void device_screen() {
    static bool done = false;
    if (done) return;
    done = true;
    s_idThreadMain = plat_thread_id();
    plat_set_main_thread(s_idThreadMain);
    memset(status.b, 0, sizeof status.b);
    status.b[0] = SETTINGS_MAGIC;
    settings_factory_defaults(0);
    buf_init_guards();
    init_screen();
}

// Prose of n bytes: words of 3..9 letters, a sentence end now and then, a paragraph break
// every 600 bytes or so.
std::string prose(long n) {
    std::string s;
    s.reserve(size_t(n));
    unsigned x = 1;
    while (long(s.size()) < n) {
        x = x * 1103515245u + 12345u;
        int w = 3 + int((x >> 16) % 7);
        for (int i = 0; i < w; i++) s += char('a' + int((x >> (i + 3)) % 26));
        if ((x >> 8) % 11 == 0) s += '.';
        s += (s.size() % 600 < 10) ? "\r\n" : " ";
    }
    s.resize(size_t(n));
    return s;
}

// An editor of the kind holding text, the caret at `at` (0..1 of the text), shown.
Editor *editor_with(int kind, long n, double at) {
    device_screen();
    editor_reset_for_test();
    timer_reset_all_for_test();  // every editor takes its caret timer
    int max = kind == EDIT_NOTEBOOK ? NOTEBOOK_MAX_LEN : WORKSPACE_MAX_LEN;
    Editor *e = new Editor(kind, max, nullptr);
    if (kind == EDIT_NOTEBOOK) notebook = e; else workspace = e;
    crntedit = e;
    std::string t = prose(n);
    memcpy(e->m_pText, t.data(), t.size());
    e->m_pText[t.size()] = 0;
    e->SetTextFromBuffer();
    e->SetSel(int(double(e->m_iTextLen) * at), int(double(e->m_iTextLen) * at));
    return e;
}

void type_char(benchmark::State &state, int kind, double at) {
    Editor *e = editor_with(kind, state.range(0), at);
    long typed = 0;
    for (auto _ : state) {
        e->TypeText(typed % 7 == 6 ? " " : "x");
        // Keep the size steady: take back what was typed every so often.
        if (++typed % 64 == 0) {
            state.PauseTiming();
            e->SetSel(e->m_iCaretLoc - 64, e->m_iCaretLoc);
            e->DeleteSel();
            e->Rewrap(e->m_iCaretLoc);
            state.ResumeTiming();
        }
    }
    editor_reset_for_test();
}

void BM_TypeWorkspace(benchmark::State &state) { type_char(state, EDIT_WORKSPACE, 1.0); }
void BM_TypeNotebookAtEnd(benchmark::State &state) { type_char(state, EDIT_NOTEBOOK, 1.0); }
void BM_TypeNotebookInMiddle(benchmark::State &state) { type_char(state, EDIT_NOTEBOOK, 0.5); }

void BM_RewrapNotebook(benchmark::State &state) {
    Editor *e = editor_with(EDIT_NOTEBOOK, state.range(0), 0.0);
    for (auto _ : state) e->Rewrap(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * e->m_iTextLen);
    editor_reset_for_test();
}

}  // namespace

BENCHMARK(BM_TypeWorkspace)->Arg(1500);
BENCHMARK(BM_TypeNotebookAtEnd)->Arg(10000)->Arg(100000)->Arg(900000);
BENCHMARK(BM_TypeNotebookInMiddle)->Arg(10000)->Arg(100000)->Arg(900000);
BENCHMARK(BM_RewrapNotebook)->Arg(100000)->Arg(900000);
BENCHMARK_MAIN();
