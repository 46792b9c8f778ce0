#pragma once

#include "RemoteConsoleKit/Storage/DataFile.h"

namespace vintrel {

// One value in one owner-only JSON file, read and written whole: the account
// side keeps its files the same way as the console keeps its own, with the
// same atomic writer and the same care for a file that does not decode.
template <class T>
using PrivateJSONFile = DataFile<T>;

}  // namespace vintrel
