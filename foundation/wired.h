// The one implementation of an interface that a lower floor declares and a higher floor
// provides. The lower floor declares the abstract class and, beside it, the one ZVWired that
// holds its implementation:
//
//     class ZVWindowClient { public: virtual void MouseDown(...) = 0; ... };
//     extern ZVWired<ZVWindowClient> ZVTheWindowClient;     // callers: ZVTheWindowClient.Get()
//
// engine/wiring.cpp wires every one at start-up and tests wire their own doubles. Asked before
// it is wired, it stops the engine with a line that names the interface, so a missing
// implementation never answers with a silent default.
#pragma once

// Writes "zovalin: <name> is not wired" to standard error and aborts.
[[noreturn]] void ZVWiredMissing(const char *name);

template <class Interface> class ZVWired
{
public:
    explicit constexpr ZVWired(const char *name) : name_(name) {}

    void Wire(Interface *implementation) { implementation_ = implementation; }

    Interface &Get() const
    {
        if (implementation_ == nullptr) [[unlikely]]
            ZVWiredMissing(name_);
        return *implementation_;
    }

    // What is wired now, none before the wiring: for a test that puts back what it replaced.
    Interface *Current() const { return implementation_; }

private:
    const char *name_;
    Interface *implementation_ = nullptr;
};
