// The drawing kit behind the stand-in pictures: distance fields (the logo's
// outline, bevel and shadow are cut from them) and dithered ramps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "issue/gen/picture_canvas.h"

namespace {

// Distance from every pixel to the nearest pixel with value `target`, the slow way.
std::vector<float> brute_force_distance(const picture::Mask& m, bool target) {
    std::vector<float> out(m.w * m.h, std::numeric_limits<float>::max());
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            for (int v = 0; v < m.h; ++v)
                for (int u = 0; u < m.w; ++u)
                    if ((m.on[v * m.w + u] != 0) == target)
                        out[y * m.w + x] = std::min(out[y * m.w + x], float(std::hypot(x - u, y - v)));
    return out;
}

}  // namespace

TEST(PictureCanvas, DistanceFieldOfOnePointIsEuclidean) {
    picture::Mask m(9, 7);
    m.on[1 * 9 + 1] = 1;
    const std::vector<float> d = picture::distance_field(m, true);
    EXPECT_FLOAT_EQ(d[1 * 9 + 1], 0.0f);
    EXPECT_FLOAT_EQ(d[5 * 9 + 4], 5.0f);  // 3 across, 4 down
    EXPECT_FLOAT_EQ(d[1 * 9 + 8], 7.0f);
    EXPECT_NEAR(d[6 * 9 + 8], std::hypot(7.0, 5.0), 1e-5);
}

TEST(PictureCanvas, DistanceFieldMatchesBruteForceBothWays) {
    // An irregular mask: blobs, a diagonal and single pixels, in a non-square frame.
    picture::Mask m(23, 17);
    picture::Random rnd(12345);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            m.on[y * m.w + x] = (std::hypot(x - 6, y - 5) < 4) || (x == y + 3) || (rnd.below(23) == 0);
    for (bool target : {true, false}) {
        const std::vector<float> fast = picture::distance_field(m, target);
        const std::vector<float> slow = brute_force_distance(m, target);
        for (int i = 0; i < m.w * m.h; ++i)
            ASSERT_NEAR(fast[i], slow[i], 1e-4) << "pixel (" << i % m.w << ", " << i / m.w << "), target " << target;
    }
}

TEST(PictureCanvas, DitheredRampKeepsItsEndsAndItsAverage) {
    constexpr int first = 100, count = 9;
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.8, 1.0}) {
        double sum = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int e = picture::ramp_at(first, count, t, x, y);
                ASSERT_GE(e, first);
                ASSERT_LT(e, first + count);
                sum += e - first;
            }
        }
        // Over one 8x8 tile the mean entry is the wanted position within a 64th of a step.
        EXPECT_NEAR(sum / 64 / (count - 1), t, 1.0 / 64 / (count - 1) + 1e-9) << "t = " << t;
    }
    EXPECT_EQ(picture::ramp_at(first, count, -0.5, 3, 3), first);
    EXPECT_EQ(picture::ramp_at(first, count, 1.5, 3, 3), first + count - 1);
}

TEST(PictureCanvas, BandedRampHoldsFlatBandsAndDithersOnlyItsSeams) {
    constexpr int first = 40, count = 5;
    auto entries_over_tile = [&](double t, double seam) {
        std::vector<int> seen;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) seen.push_back(picture::band_at(first, count, t, x, y, seam));
        return seen;
    };
    // The first half of each step is flat: one entry over the whole tile.
    for (int step = 0; step + 1 < count; ++step)
        for (int e : entries_over_tile((step + 0.3) / (count - 1), 0.5)) EXPECT_EQ(e, first + step) << step;
    // In the seam the tile mixes the entry and the next one, more of the next the farther in.
    int previous_next = -1;
    for (double into : {0.55, 0.7, 0.85, 0.99}) {
        int next = 0;
        for (int e : entries_over_tile((1 + into) / (count - 1), 0.5)) {
            ASSERT_TRUE(e == first + 1 || e == first + 2) << "t into step 1: " << into;
            next += e == first + 2;
        }
        EXPECT_GT(next, previous_next) << into;
        previous_next = next;
    }
    EXPECT_EQ(picture::band_at(first, count, -1.0, 0, 0), first);
    EXPECT_EQ(picture::band_at(first, count, 2.0, 1, 2), first + count - 1);
    EXPECT_EQ(picture::band_at(first, count, 0.999, 3, 1, 0.0), first + count - 2) << "no seam: no dither";
}
