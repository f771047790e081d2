#pragma once

#include <cstdint>

// The whole percent a gauge shows: 100 * (progress - min) / (max - min) rounded down, 0 when
// max equals min.
int GaugePercent(int minValue, int maxValue, int progress);

// How far a gauge stands between two of its steps, in StepParts-ths of a step.
constexpr int StepParts = 1024;
// done of total, rounded down and below a whole step; 0 for an empty total.
int StepPart(std::uint64_t done, std::uint64_t total);
// The whole percent of progress plus part StepParts-ths of a step, rounded down. The part counts
// only below the maximum, so that it never shows more than the next step will.
int GaugePercent(int minValue, int maxValue, int progress, int part);

struct PiePoint {
    int x, y;
};

// The point on the rim of a width x height ellipse where a sector that starts at twelve o'clock
// and runs clockwise through 3.6 degrees per percent ends.
PiePoint PieSectorEnd(int width, int height, int percent);
