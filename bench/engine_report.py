#!/usr/bin/env python3
"""Runs engine_bench over generated projects and prints one table per project.

For each model count and each project kind (plain, fault-heavy), the project is generated once
(gen_project.py) and evaluated with the project walked for its fingerprint and with a given one,
in every mode: cold, warm, off (cache switched off) and baseline. With --against, a second
engine_bench binary runs beside the first, the two alternating run by run so that a noisy
machine disturbs both alike; each figure is the best of --repeat processes. With --clock cpu
the rates are of the thread's CPU time, which a busy machine inflates far less than wall time.

    python3 bench/engine_report.py --engine-bench BIN [--against BIN] [--out DIR]
        [--repeat N] [--rounds N] [--projects plain,heavy] [--clock wall|cpu] [models ...]

The budget of peak memory is twice the request plus 50 MB.
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys

MODES = ["cold", "warm", "off", "baseline"]
REPORT = re.compile(
    r"request (?P<request>[\d.]+) MB, SQL (?P<sql>[\d.]+) MB, .*?: (?P<seconds>[\d.]+) s, "
    r"(?P<rate>[\d.]+) MB/s of SQL, .*?cpu (?P<cpu>[\d.]+) s, peak RSS (?P<peak>[\d.]+) MB(?:, (?P<faults>\d+) faults "
    r"\((?P<per_model>[\d.]+) per model\))?")


GIVEN = """
import json, pathlib, sys
folder = pathlib.Path(sys.argv[1])
request = json.loads((folder / "request.json").read_text())
request["project_fingerprint"] = "bench-project-1"
(folder / "request-given.json").write_text(json.dumps(request))
"""


def run(binary, request, mode, rounds, clock):
    line = subprocess.run([binary, str(request), "--mode", mode, "--rounds", str(rounds)],
                          check=True, capture_output=True, text=True).stdout.strip()
    match = REPORT.search(line)
    if not match:
        sys.exit(f"cannot read the report of {binary}: {line}")
    figures = {key: float(value) for key, value in match.groupdict().items() if value is not None}
    if clock == "cpu":
        figures["seconds"] = figures["cpu"]
        figures["rate"] = figures["sql"] / max(figures["cpu"], 1e-9)
    return figures


def best(runs):
    fastest = min(runs, key=lambda r: r["seconds"])
    return dict(fastest, peak=min(r["peak"] for r in runs))


def generate(out, models, kind):
    folder = out / f"{kind}-n{models}"
    shutil.rmtree(folder, ignore_errors=True)
    command = [sys.executable, str(pathlib.Path(__file__).with_name("gen_project.py")),
               str(folder), "--models", str(models)]
    subprocess.run(command + (["--fault-heavy"] if kind == "heavy" else []), check=True)
    # In a process of its own: a benchmark started from this one would inherit its peak memory
    # (Linux carries the parent's peak resident size across fork and exec).
    subprocess.run([sys.executable, "-c", GIVEN, str(folder)], check=True)
    return folder


def row(name, figures, unit, against=None, lower_is_better=False):
    text = f"  {name:<14}" + "".join(f"{f:>12.{unit[1]}f}{unit[0]:<4}" for f in figures)
    if against is not None and len(figures) == 2 and figures[1] > 0:
        change = (figures[0] / figures[1] - 1) * 100
        text += f"  {change:+6.1f}%{' (better)' if (change < 0) == lower_is_better else ''}"
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine-bench", required=True)
    parser.add_argument("--against")
    parser.add_argument("--out", default="bench/out/engine")
    parser.add_argument("--repeat", type=int)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--projects", default="plain,heavy")
    parser.add_argument("--clock", choices=["wall", "cpu"], default="wall")
    parser.add_argument("models", nargs="*", type=int, default=[2000, 20000])
    args = parser.parse_args()
    binaries = [args.engine_bench] + ([args.against] if args.against else [])
    repeat = args.repeat or (3 if args.against else 1)
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)

    print(f"best of {repeat} processes of best of {args.rounds} rounds, {args.clock} clock; columns: "
          + ", ".join(["this tree"] + (["against", "change"] if args.against else [])))
    for models in args.models:
        for kind in args.projects.split(","):
            folder = generate(out, models, kind)
            for request, fingerprint in (("request.json", "project walked"),
                                         ("request-given.json", "fingerprint given")):
                results = {}
                for mode in MODES:
                    runs = [[] for _ in binaries]
                    for _ in range(repeat):
                        for index, binary in enumerate(binaries):
                            runs[index].append(run(binary, folder / request, mode, args.rounds,
                                                      args.clock))
                    results[mode] = [best(r) for r in runs]
                first = results["cold"][0]
                budget = 2 * first["request"] + 50
                faults = first.get("per_model", 0)
                print(f"== {models} models, {'fault-heavy' if kind == 'heavy' else 'plain'}, "
                      f"{fingerprint}: request {first['request']:.1f} MB, SQL {first['sql']:.1f} "
                      f"MB, {faults:.1f} faults per model, peak budget {budget:.0f} MB")
                for mode in MODES:
                    print(row(f"{mode} MB/s", [r["rate"] for r in results[mode]], ("", 1),
                              args.against))
                warm_ratio = [w["seconds"] / b["seconds"]
                              for w, b in zip(results["warm"], results["baseline"])]
                print(row("warm/baseline", warm_ratio, ("x", 2), args.against, True))
                for mode in ("cold", "warm", "off"):
                    print(row(f"{mode} peak MB", [r["peak"] for r in results[mode]], ("", 1),
                              args.against, True))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
