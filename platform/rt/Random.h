#pragma once
// The toolkit's 24-bit pseudo-random generator, injectable so tests can pin it.

#include <cstddef>

namespace platform {

class Random {
public:
    virtual ~Random() = default;
    // Next value in [0, 1).
    virtual float rnd();
    // The next n values into out, exactly the ones n calls of rnd() would give,
    // in the same order, leaving the generator where those calls would. A
    // generator that replaces rnd() but not this gets them from its rnd().
    virtual void rndBlock(float* out, std::size_t n);
    // Reseeds from a number, as Randomize does.
    virtual void randomize(double seed);

    // The process-wide generator; tests may install their own.
    static Random& instance();
    static void install(Random* r); // nullptr restores the default

private:
    unsigned seed_ = 0x50000;
};

}
