// The main of a test program that holds one or more test files:
//   <program> <test> [Qt Test arguments]
// runs the test named (tst_foo for tst_foo.cpp); a program of one test takes its Qt Test
// arguments alone as well.

#include "support/test_main.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const auto& tests = quorvex::testing::addedTests();
    if (argc > 1) {
        for (const auto& test : tests) {
            if (test.name != argv[1])
                continue;
            std::vector<char*> rest{argv[0]};
            rest.insert(rest.end(), argv + 2, argv + argc);
            rest.push_back(nullptr);
            return test.entry(argc - 1, rest.data());
        }
    }
    if (tests.size() == 1)
        return tests.front().entry(argc, argv);
    std::fprintf(stderr, "usage: %s <test> [Qt Test arguments]\ntests:\n", argv[0]);
    for (const auto& test : tests)
        std::fprintf(stderr, "  %s\n", test.name.c_str());
    return 2;
}
