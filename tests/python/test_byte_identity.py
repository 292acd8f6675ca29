"""Every response and every cache file stays the same, byte for byte, whatever the engine does to
go faster: the example project and a generated fault-heavy project are evaluated with the cache
off, cold and warm, and each response and cache file is compared with its SHA-256 and size as
recorded from the engine before its speed work (`byte_identity_expected.json`).

Only a change that is meant to alter the engine's output may record them anew, by running this
file with VESK_RECORD_BYTE_IDENTITY=1, and its commit says why. When a comparison fails, the
outputs of the run are left under the test's temporary folder (named in the message).
"""

import hashlib
import importlib.util
import json
import os
import pathlib
import shutil
import subprocess
import sys

import pytest
from vantorel import _vesk_native

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXPECTED = pathlib.Path(__file__).with_name("byte_identity_expected.json")
RECORD = os.environ.get("VESK_RECORD_BYTE_IDENTITY") == "1"
# The generated project: small enough to evaluate in a moment, fault-heavy like real projects.
GENERATED_MODELS = 40
GENERATED_SEED = 11


def example_request(folder: pathlib.Path) -> tuple[dict, pathlib.Path]:
    project = folder / "sample_project"
    shutil.copytree(ROOT / "examples" / "sample_project", project,
                    ignore=shutil.ignore_patterns("target", "__pycache__"))
    spec = importlib.util.spec_from_file_location("sample_project", ROOT / "examples" / "sample_project.py")
    example = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(example)
    config = json.loads(_vesk_native.load_config_json(str(project)))
    return example.build_request(project, config), project


def generated_request(folder: pathlib.Path, given_fingerprint: bool) -> tuple[dict, pathlib.Path]:
    subprocess.run([sys.executable, str(ROOT / "bench" / "gen_project.py"), str(folder),
                    "--models", str(GENERATED_MODELS), "--seed", str(GENERATED_SEED),
                    "--fault-heavy"] + (["--given-fingerprint"] if given_fingerprint else []),
                   check=True)
    return json.loads((folder / "request.json").read_text()), folder / "project"


CASES = {
    "example": example_request,
    "fault-heavy, project walked": lambda folder: generated_request(folder, False),
    "fault-heavy, fingerprint given": lambda folder: generated_request(folder, True),
}


def cache_files(project: pathlib.Path) -> dict[str, bytes]:
    folder = project / "target" / "vesk-cache"
    return {path.name: path.read_bytes() for path in sorted(folder.iterdir())} if folder.exists() else {}


def evaluate_every_mode(request: dict, project: pathlib.Path) -> dict[str, bytes]:
    """The responses of the cache off, cold and warm runs, and the cache files after each run."""
    switched_off = dict(request, config=dict(request["config"], cache={"enabled": False}))
    outputs = {"off/response": _vesk_native.evaluate_json(json.dumps(switched_off)).encode()}
    assert cache_files(project) == {}, "the cache was touched while switched off"
    on = json.dumps(request)
    outputs["cold/response"] = _vesk_native.evaluate_json(on).encode()
    cold = cache_files(project)
    outputs["warm/response"] = _vesk_native.evaluate_json(on).encode()
    assert cache_files(project) == cold, "a warm run rewrote the cache"
    outputs.update({f"cache/{name}": data for name, data in cold.items()})
    return outputs


def digests(outputs: dict[str, bytes]) -> dict[str, str]:
    return {name: f"{hashlib.sha256(data).hexdigest()} {len(data)}" for name, data in outputs.items()}


@pytest.mark.parametrize("case", CASES)
def test_responses_and_cache_files_keep_every_byte(case, tmp_path):
    request, project = CASES[case](tmp_path)
    outputs = evaluate_every_mode(request, project)

    # The modes agree among themselves: the same faults, and counters that say where they came from.
    responses = {mode: json.loads(outputs[f"{mode}/response"]) for mode in ("off", "cold", "warm")}
    models = len(request["models"])
    assert [(r["cache_hits"], r["cache_misses"]) for r in responses.values()] == [
        (0, models), (0, models), (models, 0)]
    assert responses["cold"]["faults"] == responses["off"]["faults"]
    assert responses["warm"]["faults"] == responses["off"]["faults"]
    assert len(outputs) == 3 + models, "one cache file per model"

    recorded = json.loads(EXPECTED.read_text()) if EXPECTED.exists() else {}
    if RECORD:
        recorded[case] = digests(outputs)
        EXPECTED.write_text(json.dumps(recorded, indent=1, sort_keys=True) + "\n")
        return
    kept = tmp_path / "outputs"
    for name, data in outputs.items():
        (kept / name).parent.mkdir(parents=True, exist_ok=True)
        (kept / name).write_bytes(data)
    assert digests(outputs) == recorded[case], f"outputs differ; this run's are under {kept}"
