// bench_start_delay: prints the updater's start delay, the interval of its start timer, in
// milliseconds, as the program's layout has it; bench/run subtracts it from the updater's time.
#include "window/UpdaterLayout.h"

#include <cstdio>

int main() {
    std::printf("%u\n", UpdaterLayout.timer1.interval);
    return 0;
}
