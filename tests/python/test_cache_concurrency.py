"""Processes that evaluate one project at once share its cache without ever seeing a torn or
foreign result, also when some of them are killed in the middle of writing."""

import json
import os
import pathlib
import random
import re
import shutil
import signal
import subprocess
import sys
import time

from vantorel import _vesk_native

ROOT = pathlib.Path(__file__).resolve().parents[2]
MODELS = 200
PROCESSES = 8
EVALUATIONS = 50
KILLED = 3
SELECTS = [["VTRV"], ["VTRVS", "VTRVJ", "VTRVX"]]

WORKER = """
import json, sys
from vantorel import _vesk_native
request = open(sys.argv[1]).read()
with open(sys.argv[2], "w") as out:
    for _ in range(int(sys.argv[3])):
        out.write(_vesk_native.evaluate_json(request) + "\\n")
        out.flush()
"""

NAME = re.compile(r"^[0-9a-f]{64}\.json$|^[0-9a-f]{64}\.[0-9]+-ThreadId\([0-9]+\)-[0-9]+\.tmp$")


def without_counters(response: dict) -> dict:
    return {key: value for key, value in response.items() if key not in ("cache_hits", "cache_misses")}


def write_requests(base: pathlib.Path, project: pathlib.Path) -> list[pathlib.Path]:
    request = json.loads((base / "request.json").read_text())
    request["project_dir"] = str(project)
    paths = []
    for index, select in enumerate(SELECTS):
        request["config"]["select"] = select
        path = project.parent / f"{project.name}-request-{index}.json"
        path.write_text(json.dumps(request))
        paths.append(path)
    return paths


def test_concurrent_evaluations_share_one_cache(tmp_path):
    subprocess.run([sys.executable, str(ROOT / "bench" / "gen_project.py"), str(tmp_path / "gen"),
                    "--models", str(MODELS)], check=True)
    shared = tmp_path / "shared"
    untouched = tmp_path / "untouched"
    shutil.copytree(tmp_path / "gen" / "project", shared)
    shutil.copytree(tmp_path / "gen" / "project", untouched)
    shared_requests = write_requests(tmp_path / "gen", shared)
    reference_requests = write_requests(tmp_path / "gen", untouched)

    references = []
    for path in reference_requests:
        text = path.read_text()
        first = _vesk_native.evaluate_json(text)
        second = _vesk_native.evaluate_json(text)
        references.append((without_counters(json.loads(first)), second))

    seed = random.randrange(1 << 30)
    print(f"kill seed {seed}")
    rng = random.Random(seed)
    workers = []
    for index in range(PROCESSES):
        out = tmp_path / f"worker-{index}.out"
        process = subprocess.Popen([sys.executable, "-c", WORKER,
                                    str(shared_requests[index % 2]), str(out), str(EVALUATIONS)])
        workers.append((index, process, out))
    victims = rng.sample(range(PROCESSES), KILLED)
    for index in victims:
        time.sleep(rng.uniform(0.05, 0.5))
        workers[index][1].send_signal(signal.SIGKILL)
    for index, process, out in workers:
        code = process.wait(timeout=300)
        lines = out.read_text().splitlines() if out.exists() else []
        if index not in victims:
            assert code == 0, index
            assert len(lines) == EVALUATIONS
        for line in lines:
            try:
                response = json.loads(line)
            except json.JSONDecodeError:
                assert index in victims  # a killed worker may leave half a line
                continue
            assert without_counters(response) == references[index % 2][0]
            assert response["cache_hits"] + response["cache_misses"] == MODELS

    cache = shared / "target" / "vesk-cache"
    for entry in cache.iterdir():
        assert NAME.match(entry.name), entry.name
        if entry.suffix == ".json":
            text = entry.read_text()
            envelope = json.loads(text)
            assert list(envelope) == ["identity", "schema", "value"]
            assert json.dumps(envelope, sort_keys=True, separators=(",", ":"),
                              ensure_ascii=False) == text

    for path, (reference, second_reference) in zip(shared_requests, references):
        text = path.read_text()
        final = json.loads(_vesk_native.evaluate_json(text))
        assert without_counters(final) == reference
        again = _vesk_native.evaluate_json(text)
        assert json.loads(again)["cache_hits"] == MODELS
        assert again == second_reference
