#pragma once
// A random direction of `width` floats (normal components, scaled to length
// 1), for benchmarks that fill a knowledge base with vectors.

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace tolvane::bench {

inline std::vector<float> random_unit_vector(std::mt19937& random, std::size_t width) {
    std::normal_distribution<float> normal;
    std::vector<float> vector(width);
    float sum = 0;
    for (float& value : vector) {
        value = normal(random);
        sum += value * value;
    }
    for (float& value : vector) value /= std::sqrt(sum);
    return vector;
}

}  // namespace tolvane::bench
