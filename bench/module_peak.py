#!/usr/bin/env python3
"""Peak resident memory of the process around `evaluate_json`, as a calling program sees it: the
request is read from a file as text, evaluated `--rounds` times (the response taken as a string
and dropped each time), and the process's peak is set against the budget of twice the request
plus 50 MB. Run one request per process, so that nothing of an earlier one is counted.

    python3 bench/module_peak.py REQUEST.json [--rounds 1] [--module-path DIR]

`--module-path` puts DIR first on `sys.path`, to measure another build of `vantorel._vesk_native`
(for example one installed with `pip install --target DIR` from an earlier commit). Requests of an
exact size come from `gen_project.py --request-bytes N`.
"""
import argparse
import pathlib
import resource
import shutil
import sys


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("request")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--module-path")
    args = parser.parse_args()
    if args.module_path:
        sys.path.insert(0, args.module_path)
    from vantorel import _vesk_native

    request = pathlib.Path(args.request)
    # A cold call each time: the cache the generated project's request writes to starts empty.
    shutil.rmtree(request.parent / "project" / "target", ignore_errors=True)
    text = request.read_text(encoding="utf-8")
    response_bytes = 0
    for _ in range(args.rounds):
        response = _vesk_native.evaluate_json(text)
        response_bytes = len(response)
        del response
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    budget = 2 * len(text) + 50_000_000
    print(f"request {len(text)} bytes, response {response_bytes / 1e6:.1f} MB, "
          f"peak {peak / 1e6:.1f} MB, budget {budget / 1e6:.1f} MB ({peak / budget:.3f})")


if __name__ == "__main__":
    main()
