"""The project's custom host: answers XVTRVA001, "mart models read staging models only through
the intermediate layer".

The engine writes one request line on standard input and reads one response from standard
output: {"protocol": 1, "runtime_version": ..., "payload": [fault, ...], "messages": []}.
"""

import json
import pathlib
import re
import sys

CODE = "XVTRVA001"
STAGING_REF = re.compile(r"__ref\(\s*'([a-z0-9_]+__stg(?:_v)?__[a-z0-9_]+)'\s*\)")


def faults(project: pathlib.Path) -> list[dict]:
    found = []
    for path in sorted(project.glob("models/*/mart/*.sql")):
        lines = path.read_text(encoding="utf-8").splitlines()
        for number, line in enumerate(lines, start=1):
            match = STAGING_REF.search(line)
            if match:
                found.append({
                    "code": CODE,
                    "path": path.relative_to(project).as_posix(),
                    "line": number,
                    "column": match.start() + 1,
                    "message": f"mart model reads staging model {match.group(1)} directly",
                    "remediation": "Read the intermediate model built on it instead.",
                })
    return found


def main() -> None:
    request = json.loads(sys.stdin.readline())
    payload = request["payload"]
    answer = faults(pathlib.Path(payload["project_dir"])) if CODE in payload["selected_codes"] else []
    json.dump({"protocol": 1, "runtime_version": request["runtime_version"], "payload": answer,
               "messages": []}, sys.stdout)


if __name__ == "__main__":
    main()
