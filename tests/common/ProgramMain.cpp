#include "shell/AllTables.h"
#include "tests/common/Support.h"

// The test programs above the core run on the whole program's account set.
int main(int argc, char **argv)
{
    return runTests(argc, argv, declareAccountSetSchema);
}
