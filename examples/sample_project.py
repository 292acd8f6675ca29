"""Runs the native core of vesk the way a calling program does.

The calling program reads the project's configuration through the module, so that it sees the
same defaults and the same checks as the engine, gathers the project's facts (the model files,
their dependency calls, and the columns, test counts and settings kept in `vesk_facts.json`),
and asks the engine to evaluate them. It evaluates twice: the second run is served from the
per-model cache under `target/vesk-cache`.

    python examples/sample_project.py [PROJECT_DIR]
"""

import hashlib
import json
import pathlib
import re
import sys
from collections import defaultdict

from vantorel import _vesk_native

DEFAULT_PROJECT = pathlib.Path(__file__).resolve().with_name("sample_project")
DEPENDENCY_CALL = re.compile(r"__(ref|source)\(\s*'([^']*)'")


def references(sql: str) -> list[dict]:
    """One reference per dependency call: a model for __ref, a source system for __source."""
    return [{"ref_kind": kind, "ref_name": name} for kind, name in DEPENDENCY_CALL.findall(sql)]


def build_request(project: pathlib.Path, config: dict) -> dict:
    facts = json.loads((project / "vesk_facts.json").read_text(encoding="utf-8"))
    models = []
    for path in sorted(project.glob("models/**/*.sql")):
        sql = path.read_text(encoding="utf-8")
        name = path.stem
        models.append({
            "name": name,
            "relative_path": path.relative_to(project).as_posix(),
            "query_sql": sql,
            "authored_sql": sql,
            "references": references(sql),
            **facts["models"].get(name, {}),
        })
    host = facts["custom_host"]
    return {
        "version": _vesk_native.API_VERSION,
        "project_dir": str(project),
        "config": config,
        "models": models,
        "public_enums": facts["public_enums"],
        "custom_rules": facts["custom_rules"],
        "custom_host": {
            "program": sys.executable,
            "arguments": [str(project / host["script"])],
            "timeout_millis": host["timeout_millis"],
            "runtime_version": host["runtime_version"],
            "payload": {"project_dir": str(project)},
        },
    }


def print_faults(faults: list[dict]) -> None:
    by_file = defaultdict(list)
    for fault in faults:
        by_file[fault["path"]].append(fault)
    for path, file_faults in by_file.items():
        print(path)
        for fault in file_faults:
            print(f"  {fault['line']}:{fault['column']}  {fault['code']}  {fault['message']}")
            print(f"      {fault['remediation'].splitlines()[0] if fault['remediation'] else ''}")


def main() -> None:
    project = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else DEFAULT_PROJECT
    print(f"API_VERSION {_vesk_native.API_VERSION}")

    config = json.loads(_vesk_native.load_config_json(str(project)))
    print(f"configuration of {project.name}: select {config['select']}, "
          f"domains {config['domains']}, cache enabled {config['cache']['enabled']}")

    request = build_request(project, config)
    selection_request = {"version": request["version"], "config": config,
                         "custom_rules": request["custom_rules"]}
    selected = json.loads(_vesk_native.selected_codes_json(json.dumps(selection_request)))

    request_json = json.dumps(request)
    for run in ("first run", "second run"):
        response = json.loads(_vesk_native.evaluate_json(request_json))
        faults = response["faults"]
        print(f"== {run}")
        print_faults(faults)
        files = len({fault["path"] for fault in faults})
        print(f"{len(faults)} faults in {files} files; {len(selected)} rules; "
              f"{response['evaluated_models']} models: {response['cache_hits']} from cache, "
              f"{response['cache_misses']} evaluated")

    # A generated skill text is stamped with an ownership marker that records what it was
    # generated from; later runs check whether the copy in the project is still the one they
    # would write.
    skill = "# Checking models with vesk\n\nRun the policy checks before every commit.\n"
    inputs = hashlib.sha256(skill.encode()).hexdigest()
    stamped = _vesk_native.render_owned_skill(skill, inputs)
    print(stamped.splitlines()[-1])
    print(f"skill freshness: {_vesk_native.skill_freshness(stamped, inputs)}")
    print(f"after an edit: {_vesk_native.skill_freshness(stamped.replace('every', 'each'), inputs)}")
    print(f"no file yet: {_vesk_native.skill_freshness(None, inputs)}")


if __name__ == "__main__":
    main()
