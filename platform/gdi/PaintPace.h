#pragma once
// The pace of a long paint. A paint of a drawing checks in between its
// shapes (and between the parts of a long one); whoever runs it may then let
// the event loop run, show its progress, or give it up. A paint with no pace
// set runs straight through, as it always did.
namespace platform::gdi {

class PaintPace {
public:
    virtual ~PaintPace() = default;
    // Called between steps of the paint's work; false once the paint is
    // given up: what is left is then passed over as quickly as it can be.
    virtual bool Step() = 0;
    // True once the paint is given up (asking does not pause it).
    virtual bool GivenUp() const { return false; }

    // The pace in force on this thread, or nullptr.
    static PaintPace* Current() { return current(); }

    // Sets a pace for as long as it lives (the one it hides comes back after).
    class Scope {
    public:
        explicit Scope(PaintPace* pace) : m_outer(current()) { current() = pace; }
        ~Scope() { current() = m_outer; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PaintPace* m_outer;
    };

private:
    static PaintPace*& current()
    {
        static thread_local PaintPace* pace = nullptr;
        return pace;
    }
};

// True while the paint on this thread goes on.
inline bool PaintGoesOn()
{
    PaintPace* pace = PaintPace::Current();
    return !pace || pace->Step();
}

// True once the paint on this thread is given up: the rest of it only
// leaves what a drawing leaves for others, and nothing else.
inline bool PaintGivenUp()
{
    const PaintPace* pace = PaintPace::Current();
    return pace && pace->GivenUp();
}

}
