#pragma once
// Draws for the accents that pick one form of each character, whatever the line.
#include "accent/UniformSource.h"

#include <algorithm>

// Gives each of the six draws of a character the value that picks its n-th form.
class FormPicker : public glimmer::UniformSource {
public:
    explicit FormPicker(int n) : m_n(n) {}
    double next() override {
        static constexpr int ranges[6] = {6, 4, 4, 6, 4, 2};
        const int range = ranges[m_draws++ % 6];
        return (std::min(m_n, range) - 0.5) / range;
    }
    long draws() const { return m_draws; }

private:
    int m_n;
    long m_draws = 0;
};
