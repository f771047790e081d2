// bench_sameops <installDir\> <sourceDir\> [flush]: the file operations of an update run, in the
// run's order, and nothing else; with "flush", each new file flushed before its backup goes. Both
// folders end in "\".
#include "SameOpsRun.h"

#include <string>

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "flush")) return 2;
    RunSameOperations(argv[1], argv[2], argc == 4);
    return 0;
}
