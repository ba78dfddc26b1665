#include "tests/common/Support.h"

// The storage layer's tests need no account set.
int main(int argc, char **argv)
{
    return runTests(argc, argv);
}
