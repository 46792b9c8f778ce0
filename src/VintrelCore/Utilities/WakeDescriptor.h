#pragma once

namespace vintrel {

// A descriptor one thread writes to wake another, which watches it (in epoll
// or a socket notifier) and drains it before it looks at what it was woken
// for. The write and the read order the two threads for the race checker
// too. Not valid when the system could not make one.
class WakeDescriptor {
public:
    WakeDescriptor();
    ~WakeDescriptor();
    WakeDescriptor(const WakeDescriptor&) = delete;
    WakeDescriptor& operator=(const WakeDescriptor&) = delete;

    bool valid() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    // Any thread. Wake-ups not yet drained count as one.
    void wake() const;
    // The watching thread, once woken.
    void drain() const;

private:
    int descriptor_;
};

}  // namespace vintrel
