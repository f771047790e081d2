/*
 * Computes a gauge's percentage and the point where its sector ends.
 */
#include "GaugeMath.h"

#include <cmath>

int GaugePercent(int minValue, int maxValue, int progress) {
    // Widened first: the difference of two ints can overflow an int.
    const long long range = static_cast<long long>(maxValue) - minValue;
    if (range == 0) return 0;
    const long long done = static_cast<long long>(progress) - minValue;
    const long long scaled = 100 * done;
    // Rounded down, also for a negative quotient.
    long long percent = scaled / range;
    // Division cuts towards zero: -100 / 3 gives -33 with a remainder, so it becomes -34.
    if ((scaled % range != 0) && ((scaled < 0) != (range < 0))) --percent;
    return static_cast<int>(percent);
}

PiePoint PieSectorEnd(int width, int height, int percent) {
    // At 25 percent the angle is 90 degrees, which in a 100 x 100 box gives (100, 50).
    const double angle = percent * 3.6 * 3.14159265358979323846 / 180.0;
    const double halfWidth = width / 2.0;
    const double halfHeight = height / 2.0;
    return {static_cast<int>(std::lround(halfWidth + halfWidth * std::sin(angle))),
            static_cast<int>(std::lround(halfHeight - halfHeight * std::cos(angle)))};
}
