#pragma once
// The tool's source of random values v with 0 <= v < 1.
#include <cstdint>
#include <random>

namespace glimmer {

class UniformSource {
public:
    virtual ~UniformSource() = default;
    virtual double next() = 0;
};

// The one generator of a run. It is seeded once, always the same way, and never reseeded, so
// every run draws the same sequence.
class RunGenerator : public UniformSource {
public:
    double next() override {
        // The top 53 bits make a double that is strictly below 1.
        return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
    }

private:
    std::mt19937_64 m_engine; // default seed
};

} // namespace glimmer
