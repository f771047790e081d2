// bench_sameops <installDir\> <sourceDir\>: the file operations of an update run, in the run's
// order, and nothing else. Both folders end in "\".
#include "SameOpsRun.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    RunSameOperations(argv[1], argv[2]);
    return 0;
}
