#!/usr/bin/env bash
# Builds and runs every test of the system twice, with two compilers: a
# normal build with GCC (g++) in build/, and a build with Clang (clang++-14)
# under AddressSanitizer, UndefinedBehaviorSanitizer and leak detection in
# build-asan/. Both are optimised builds (RelWithDebInfo, -O2), so the tests
# of the floating-point checks see what an optimiser does. Both run to the
# end; the script exits non-zero when a build or a test of either failed.
#
#   bash tools/test.sh            # both builds
#   bash tools/test.sh normal     # only the normal build
#   bash tools/test.sh sanitize   # only the sanitizer build
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
which=${1:-all}

# The window tests run without a display.
export QT_QPA_PLATFORM=offscreen
# Sanitizer reports: leaks are errors too; stop at the first undefined
# behaviour with its stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
failed=()

run() { # label, build folder, extra cmake arguments...
    local label=$1 dir=$root/$2
    shift 2
    echo "=== $label: configure and build in $dir"
    if ! cmake -S "$root" -B "$dir" "$@"; then
        failed+=("$label configure"); status=1; return
    fi
    if ! cmake --build "$dir" -j"$jobs"; then
        failed+=("$label build"); status=1; return
    fi
    echo "=== $label: tests"
    if ! (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$jobs"); then
        failed+=("$label tests"); status=1
    fi
}

if [[ $which == all || $which == normal ]]; then
    run "normal" build -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [[ $which == all || $which == sanitize ]]; then
    run "sanitizer" build-asan -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTOLVIK_SANITIZE=ON -DTOLVIK_BENCH=OFF
fi

if ((status != 0)); then
    echo "=== FAILED: ${failed[*]}"
else
    echo "=== all builds and tests passed"
fi
exit $status
