# The CMake settings of the two builds, read by the run, test and screenshot commands
# (`source scripts/build-flags.sh`): build/ is configured the same by each of them, so one
# after another rebuilds nothing.
#
# Line tables only (-g1): failures and sanitizer reports keep their file and line, while
# the objects are a third of the size (two full builds must fit a small CI disk) and
# compile about a fifth faster.
normal_build_flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
sanitizer_build_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DQUORVEX_SANITIZE=ON
                       -DQUORVEX_BUILD_BENCH=OFF)
