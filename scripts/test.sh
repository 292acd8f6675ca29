#!/usr/bin/env bash
# Builds and runs every test: the C++ unit tests with g++, the same tests plus the fuzzers
# under AddressSanitizer and UndefinedBehaviorSanitizer with clang, then the installed
# module's Python tests. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
source scripts/python_env.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== C++ formatting (clang-format-14)"
find src tests fuzz bench -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0 |
    xargs -0 --no-run-if-empty clang-format-14 --dry-run --Werror

echo "== Layout (no component includes another component's _helpers/ headers)"
bash scripts/check_layout.sh

echo "== C++ unit tests (g++)"
cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
      -DVESK_BUILD_TESTS=ON -DVESK_BUILD_MODULE=OFF >/dev/null
cmake --build build/gcc -j "$jobs"
ctest --test-dir build/gcc -j "$jobs"

echo "== C++ unit tests and fuzzers under ASan+UBSan (clang)"
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++-19 -DVESK_BUILD_TESTS=ON -DVESK_BUILD_MODULE=OFF \
      -DVESK_SANITIZE=ON -DVESK_FUZZ=ON >/dev/null
cmake --build build/clang -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/clang -j "$jobs"

echo "== Python module tests"
"$PYTHON" -m pip install -q --root-user-action=ignore --no-build-isolation "$root"
cd "$root/tests/python"
"$PYTHON" -m pytest -q
