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

int StepPart(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 0;
    if (done >= total) return StepParts - 1;
    // Past 2^53 bytes the product would overflow; such a total is taken in kibibytes.
    if (total >= (std::uint64_t{1} << 53)) return StepPart(done >> 10, total >> 10);
    return static_cast<int>(done * StepParts / total);
}

int GaugePercent(int minValue, int maxValue, int progress, int part) {
    if (part <= 0 || progress < minValue || progress >= maxValue) return GaugePercent(minValue, maxValue, progress);
    const long long range = static_cast<long long>(maxValue) - minValue;
    const long long done = (static_cast<long long>(progress) - minValue) * StepParts + part;
    return static_cast<int>(100 * done / (range * StepParts));
}

PiePoint PieSectorEnd(int width, int height, int percent) {
    // At 25 percent the angle is 90 degrees, which in a 100 x 100 box gives (100, 50).
    const double angle = percent * 3.6 * 3.14159265358979323846 / 180.0;
    const double halfWidth = width / 2.0;
    const double halfHeight = height / 2.0;
    return {static_cast<int>(std::lround(halfWidth + halfWidth * std::sin(angle))),
            static_cast<int>(std::lround(halfHeight - halfHeight * std::cos(angle)))};
}
