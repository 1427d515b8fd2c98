#pragma once
// The toolkit's 24-bit pseudo-random generator, injectable so tests can pin it.

namespace platform {

class Random {
public:
    virtual ~Random() = default;
    // Next value in [0, 1).
    virtual float rnd();
    // Reseeds from a number, as Randomize does.
    virtual void randomize(double seed);

    // The process-wide generator; tests may install their own.
    static Random& instance();
    static void install(Random* r); // nullptr restores the default

private:
    unsigned seed_ = 0x50000;
};

}
