#pragma once

#include <functional>

namespace vintrel::bench {

struct WindowBenchSetup {
    // The script that runs a command on a private session bus with a
    // Secret Service (tests/support/in-private-session.sh).
    const char* session = nullptr;
    // With the script that starts an X server (tests/support/on-x-server.sh),
    // the window is drawn on X as the program draws it on a desktop, with the
    // renderer the program would choose: on the server DISPLAY names, else on
    // one of its own. Without it, offscreen in software.
    const char* xServer = nullptr;
    // Runs once the application exists, before the first benchmark.
    std::function<void()> prepare;
    // Runs after the last benchmark, while the application still exists.
    std::function<void()> finish;
};

// The main() of a benchmark that shows the console window: it runs itself
// again inside the scripts of `setup`, quiets the connection log, makes the
// application and runs the benchmarks. Returns the exit code.
int runWindowBenchmarks(const WindowBenchSetup& setup, int argc, char** argv);

// Offscreen in software, on a private session bus (the script at `session`).
inline int runWindowBenchmarks(const char* session, int argc, char** argv) {
    return runWindowBenchmarks(WindowBenchSetup{.session = session}, argc, argv);
}

}  // namespace vintrel::bench
