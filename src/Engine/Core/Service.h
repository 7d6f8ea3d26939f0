#pragma once
// One registration point for a service that a lower layer uses and a higher layer provides:
// the lower layer declares the interface, the higher one registers its implementation at
// start-up, and callers ask `Service<I>::Get()`, which is null until something registers.
// Registrations are wiring, not game state: they outlive scene loads and are not reset by the
// start-up hooks.
namespace Tessaron::Engine {

template <class Interface>
class Service {
public:
    Service() = delete;

    static Interface* Get() { return current_; }
    // Null takes the registration out again.
    static void Register(Interface* implementation) { current_ = implementation; }

    // Registers for its own lifetime and puts the previous registration back afterwards, so a
    // test can swap in a fake (or null) without leaking it into the next test.
    class Scope {
    public:
        explicit Scope(Interface* implementation) : previous_(current_) { current_ = implementation; }
        ~Scope() { current_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Interface* previous_;
    };

private:
    static inline Interface* current_ = nullptr;
};

}  // namespace Tessaron::Engine
