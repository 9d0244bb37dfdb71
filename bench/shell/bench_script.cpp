// The script face's cost per dialog command, in process: N "menu 3 / press 1"
// pairs (About opened and closed; one pair is one command) handed to
// CalyxScriptFeed and run by the program's own message loop, the transcript
// written to /dev/null.  The time per command at 10,000 pairs against that
// at 1,000 shows whether the cost grows with the length of the session
// (goal: <= 1.5).
#include "shell/prnprobe.h"

#include <calyx/host.h>

#include "gbench.h"
#include "scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

unsigned long g_done = 0;   // About dialogs opened and closed so far
unsigned long g_target = 0; // the loop ends when g_done reaches it

// The program's client procedure; a finished About command may end the loop.
MRESULT EXPENTRY CountingClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT r = ClientWndProc(hwnd, msg, mp1, mp2);
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 3 && ++g_done == g_target)
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return r;
}

void setUpProgram() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static std::string root = shellbench::scratchDir("script", true);
    if (CalyxSetHostRoot(root.c_str()) != NO_ERROR) {
        perror("bench: drive C");
        exit(2);
    }
    int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    CalyxScriptFaceInstall(fd);
    vhab = WinInitialize(0);
    WinCreateMsgQueue(vhab, 0);
    WinRegisterClass(vhab, "Prnprobe", CountingClientWndProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                  FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST |
                  FCF_ICON;
    HWND client;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE,
                                   1, &client);
    if (hwndFrame == NULLHANDLE) {
        fprintf(stderr, "bench: no main window\n");
        exit(2);
    }
}

void BM_ScriptPairs(benchmark::State &state) {
    setUpProgram();
    const long pairs = state.range(0);
    std::string steps;
    for (long i = 0; i < pairs; ++i)
        steps += "menu 3\npress 1\n";
    unsigned long before = g_done;
    for (auto _ : state) {
        g_target = g_done + static_cast<unsigned long>(pairs);
        if (CalyxScriptFeed(steps.c_str()) != 0) {
            state.SkipWithError("the steps do not parse");
            break;
        }
        QMSG q;
        while (WinGetMsg(vhab, &q, NULLHANDLE, 0, 0))
            WinDispatchMsg(vhab, &q);
    }
    if (g_done - before != static_cast<unsigned long>(pairs) * state.iterations())
        state.SkipWithError("not every About command ran");
    if (CalyxScriptFailures() != 0)
        state.SkipWithError("an expectation failed");
    state.SetItemsProcessed(state.iterations() * pairs);
}

BENCHMARK(BM_ScriptPairs)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

} // namespace

int main(int argc, char **argv) {
    return shellbench::runWithRatios(
        argc, argv,
        "bench_shell_script: script face, \"menu 3 / press 1\" pairs through CalyxScriptFeed (in process)",
        {"--benchmark_repetitions=10", "--benchmark_enable_random_interleaving=true"},
        {
            {"per-command 10,000 / 1,000", "BM_ScriptPairs/10000", 10000, "BM_ScriptPairs/1000", 1000, 1.5,
             "us/cmd"},
            {"per-command 1,000 / 100", "BM_ScriptPairs/1000", 1000, "BM_ScriptPairs/100", 100, 1.5, "us/cmd"},
        });
}
