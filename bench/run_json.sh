#!/usr/bin/env bash
# Generates a request-shaped JSON document (at least 10 MB), then reports the reading throughput
# of the typed field-table reader beside CPython's json.loads on the same bytes, in the same run.
#
#   bash bench/run_json.sh [megabytes]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-12}
out=bench/out
mkdir -p "$out"

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON \
      -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_MODULE=OFF >/dev/null
cmake --build build/bench --target json_request_bench -j 3 >/dev/null

python3 bench/gen_request.py "$out/request.json" --megabytes "$megabytes"
./build/bench/bench/json_request_bench "$out/request.json" 5 | tee "$out/json_cpp.txt"

python3 - "$out/request.json" <<'PY' | tee "$out/json_python.txt"
import json, sys, time
data = open(sys.argv[1], "rb").read()
text = data.decode("utf-8")
best = min(
    (lambda t0: (json.loads(text), time.perf_counter() - t0)[1])(time.perf_counter())
    for _ in range(5)
)
print(f"CPython json.loads:           {len(data) / 1e6 / best:.0f} MB/s")
PY

typed=$(awk '/typed records/ {print $(NF-1)}' "$out/json_cpp.txt")
python=$(awk '/json.loads/ {print $(NF-1)}' "$out/json_python.txt")
awk -v a="$typed" -v b="$python" 'BEGIN { printf "typed / json.loads:           %.2fx\n", a / b }'
