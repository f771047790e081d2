#pragma once

// The whole percent a gauge shows: 100 * (progress - min) / (max - min) rounded down, 0 when
// max equals min.
int GaugePercent(int minValue, int maxValue, int progress);

struct PiePoint {
    int x, y;
};

// The point on the rim of a width x height ellipse where a sector that starts at twelve o'clock
// and runs clockwise through 3.6 degrees per percent ends.
PiePoint PieSectorEnd(int width, int height, int percent);
