#pragma once

namespace vintrel {

// Gives the main thread the epoll event loop. Called first in main(), before
// the application object is made, by the console and by every program that
// builds one around it (benchmarks, pictures, tests), so that all of them run
// the loop the console runs. Other threads keep Qt's own.
void installMainEventLoop();

}  // namespace vintrel
