#pragma once

namespace vintrel::bench {

// The main() of a benchmark that shows the console window: it runs itself
// again on a private session bus with a Secret Service (the script at
// `wrapper`), draws offscreen in software, quiets the connection log, makes
// the application and runs the benchmarks. Returns the exit code.
int runWindowBenchmarks(const char* wrapper, int argc, char** argv);

}  // namespace vintrel::bench
