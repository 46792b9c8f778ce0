#pragma once

namespace vintrel {

// Stores a property's new value and says whether it changed, so a setter
// returns early on an equal value and signals only a real change.
template <class T>
bool changeValue(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace vintrel
