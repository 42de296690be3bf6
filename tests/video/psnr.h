// Peak signal-to-noise ratio of one picture against another over the three colour components.
#pragma once

#include <cmath>
#include <limits>

#include "tests/support/picture.h"

// Pictures of different sizes score 0, so they fail a check for at least 40 dB, while equal
// pictures give infinity without dividing by a zero mean. With every component off by 2, the mean
// is 4 and the result about 42.1 dB.
inline double Psnr(const Picture& picture, const Picture& reference) {
    if (picture.width != reference.width || picture.height != reference.height) return 0;
    double squares = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            double difference = static_cast<double>((picture.pixels[i] >> shift) & 0xFF) -
                                static_cast<double>((reference.pixels[i] >> shift) & 0xFF);
            squares += difference * difference;
        }
    }
    if (squares == 0) return std::numeric_limits<double>::infinity();
    double mean = squares / (3.0 * static_cast<double>(picture.pixels.size()));
    return 10 * std::log10(255.0 * 255.0 / mean);
}
