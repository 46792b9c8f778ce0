#pragma once

#include "VintrelCore/Utilities/Date.h"

namespace vintrel {

class MacSession;

// One Mac's panel readings in the shape of a step, as a real Mac's change
// from one reading to the next: step 0 empties every list, 1 fills them
// long, 2 replaces them with one or two other entries and 3 brings long
// names. Steps go round; each call publishes through DemoSeam.
void showShape(MacSession& session, Date now, int step);

}  // namespace vintrel
