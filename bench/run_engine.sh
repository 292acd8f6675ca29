#!/usr/bin/env bash
# Generates a plain and a fault-heavy project of 2,000 and 20,000 models and reports the
# evaluation road in every mode (cold, warm, cache off, and the baseline a warm run cannot go
# below), with the project walked for its fingerprint and with a given one; one mode per process.
#
#   bash bench/run_engine.sh [--against ENGINE_BENCH | --against-commit COMMIT]
#                            [--repeat N] [--rounds N] [--projects plain,heavy] [--clock wall|cpu]
#                            [models ...]
#
# --against runs a second engine_bench binary beside this tree's, interleaved run by run, and
# prints both figures and the change. --against-commit builds that binary from COMMIT's sources
# (under build/against-COMMIT) with this tree's benchmark folder laid over them, so the modes and
# reports are the same on both sides. Each figure is the best of --repeat processes (default 1,
# 3 when comparing), each the best of --rounds rounds (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

against=""
against_commit=""
forwarded=()
while (($#)); do
    case "$1" in
        --against) against=$(realpath "$2"); shift 2 ;;
        --against-commit) against_commit="$2"; shift 2 ;;
        --repeat | --rounds | --projects | --clock) forwarded+=("$1" "$2"); shift 2 ;;
        *) forwarded+=("$1"); shift ;;
    esac
done

launcher=$(command -v ccache || true)
build() {  # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON \
          -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_MODULE=OFF \
          ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} >/dev/null
    cmake --build "$2" --target engine_bench -j 3 >/dev/null
}

build . build/bench
if [[ -n "$against_commit" ]]; then
    commit=$(git rev-parse --short "$against_commit")
    tree="build/against-$commit"
    rm -rf "$tree/src"
    mkdir -p "$tree/src"
    git archive "$commit" | tar -x -C "$tree/src"
    rm -rf "$tree/src/bench"
    cp -r bench "$tree/src/bench"
    rm -rf "$tree/src/bench/out"
    build "$tree/src" "$tree/build"
    against="$root/$tree/build/bench/engine_bench"
fi

exec python3 bench/engine_report.py --engine-bench build/bench/bench/engine_bench \
    ${against:+--against "$against"} --out bench/out/engine "${forwarded[@]}"
