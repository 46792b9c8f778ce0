#pragma once

class QQmlEngine;

namespace vintrel {

// What every engine that shows the screens needs beyond the QML types: the
// icon provider. The Theme module's plugin calls it when an engine first
// imports the module; Qt calls a static plugin's hook only for the first
// engine of a process, so programs that make several engines (the QML tests)
// call it for each. Calling it again changes nothing.
void prepareEngine(QQmlEngine& engine);

}  // namespace vintrel
