/*
 * Holds the values shown for one Mac and replaces them as a set. update() compares the old set
 * with the new one and signals only the groups that differ, so unchanged parts of a row aren't
 * read again. The id stays outside that set and is not touched by an update.
 */
#include "MacsListMac.h"

#include <utility>

namespace vintrel {

MacsListMac::MacsListMac(QString id, Values values)
    : id_(std::move(id)), values_(std::move(values)) {}

void MacsListMac::update(Values values) {
    Values before = std::exchange(values_, std::move(values));
    // A reference to the member, not a copy. The flags below are therefore worked out before the
    // first emit, so a handler that changes the values can't alter which signals follow.
    const Values& now = values_;
    // Every signal after every value is in place: a binding woken by one
    // reads the others as they now are.
    const bool name = now.name != before.name;
    const bool texts = now.subtitle != before.subtitle || now.statusLine != before.statusLine;
    const bool status = now.status != before.status || now.reason != before.reason || now.route != before.route ||
                        now.online != before.online;
    // Figure and trail share a signal: a cpu that stays at 0.4 while its trail gains a point still
    // emits cpuChanged.
    const bool cpu = now.cpu != before.cpu || now.cpuTrail != before.cpuTrail;
    const bool memory = now.memory != before.memory || now.memoryTrail != before.memoryTrail;
    const bool disk = now.disk != before.disk;
    const bool rates = now.download != before.download || now.upload != before.upload;
    if (name) emit nameChanged();
    if (texts) emit textsChanged();
    if (status) emit statusChanged();
    if (cpu) emit cpuChanged();
    if (memory) emit memoryChanged();
    if (disk) emit diskChanged();
    if (rates) emit ratesChanged();
}

}  // namespace vintrel
