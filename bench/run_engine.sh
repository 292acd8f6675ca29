#!/usr/bin/env bash
# Generates projects of 2,000 and 20,000 models and reports the evaluation road cold, warm and
# against its baseline, with and without a given project fingerprint (one mode per process).
#
#   bash bench/run_engine.sh [models ...]
set -euo pipefail
cd "$(dirname "$0")/.."
out=bench/out/engine
mkdir -p "$out"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON \
      -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_MODULE=OFF >/dev/null
cmake --build build/bench --target engine_bench -j 3 >/dev/null

for models in ${@:-2000 20000}; do
    for given in "" "--given-fingerprint"; do
        dir="$out/n$models${given:+-given}"
        rm -rf "$dir"
        python3 bench/gen_project.py "$dir" --models "$models" $given
        echo "== $models models ${given:-(project walked)}"
        for mode in cold warm baseline; do
            ./build/bench/bench/engine_bench "$dir/request.json" --mode "$mode"
        done
    done
done
