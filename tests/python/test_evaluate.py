"""evaluate_json: one evaluation request in, the response text out."""

import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

import pytest

from conftest import TextFunctionContract
from vantorel import _vesk_native

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
SCRATCH = pathlib.Path(tempfile.mkdtemp(prefix="vesk-evaluate-"))


def no_rule_request(**extra) -> str:
    return json.dumps({"version": 1, "project_dir": str(SCRATCH), "config": {"select": []},
                       **extra})


class TestEvaluateJsonArguments(TextFunctionContract):
    function = staticmethod(_vesk_native.evaluate_json)
    valid_arguments = {"request_json": no_rule_request()}


def test_no_rule_request_answers_without_parsing_models():
    models = [{"name": "m", "relative_path": "models/m.sql", "query_sql": "NOT SQL ((("}]
    response = json.loads(_vesk_native.evaluate_json(no_rule_request(models=models)))
    assert response["faults"] == []
    assert response["evaluated_models"] == 0
    assert (response["cache_hits"], response["cache_misses"]) == (0, 0)
    assert len(response["ruleset_fingerprint"]) == 64
    assert not (SCRATCH / "target").exists()


@pytest.mark.parametrize("text, message", [
    ("{", "invalid vesk request: "),
    ('{"version": 2}', "unsupported vesk native API version 2; expected 1"),
])
def test_failures_are_value_errors_with_the_engines_message(text, message):
    with pytest.raises(ValueError) as raised:
        _vesk_native.evaluate_json(text)
    assert str(raised.value).startswith(message)


def test_example_project_reports_seeded_faults_then_serves_them_from_the_cache(tmp_path):
    # Without the cache that `scripts/run_example.sh` leaves in the checkout, so that the first
    # run here evaluates every model.
    source = EXAMPLES / "sample_project"
    project = tmp_path / "sample_project"
    shutil.copytree(
        source, project,
        ignore=lambda folder, names: ["target"] if pathlib.Path(folder) == source else [])
    run = subprocess.run([sys.executable, str(EXAMPLES / "sample_project.py"), str(project)],
                         check=True, capture_output=True, text=True)
    lines = run.stdout.splitlines()
    codes = sorted({line.split()[1] for line in lines if line.startswith("  ") and
                    line.split()[0].count(":") == 1})
    assert codes == EXPECTED_CODES, run.stdout
    paths = sorted({line for line in lines if line.startswith("models/")})
    assert paths == EXPECTED_PATHS
    summaries = [line for line in lines if " faults in " in line]
    assert summaries == [
        f"{EXPECTED_FAULTS} faults in {EXPECTED_FILES} files; {EXPECTED_RULES} rules; "
        f"16 models: 0 from cache, 16 evaluated",
        f"{EXPECTED_FAULTS} faults in {EXPECTED_FILES} files; {EXPECTED_RULES} rules; "
        f"16 models: 16 from cache, 0 evaluated",
    ]


# Pinned from the example project's seeded faults (one per family and a custom rule); the
# exception on the cross join and the ignore on the staging comment take theirs away.
EXPECTED_CODES = ["VTRVH001", "VTRVH002", "VTRVN001", "VTRVR201", "VTRVS501", "VTRVX002",
                  "XVTRVA001"]
EXPECTED_PATHS = [
    "models/finance/intermediate/clean/finance__int_clean__invoices.sql",
    "models/finance/mart/finance__mart__monthly_close.sql",
    "models/finance/mart/finance__mart__receivables.sql",
    "models/sales/intermediate/clean/sales__int_clean__orders.sql",
    "models/sales/mart/sales__mart__customer_ltv.sql",
    "models/sales/mart/sales__mart__daily_revenue.sql",
    "models/sales/staging/sales__stg__refunds__sfdc.sql",
]
EXPECTED_FAULTS = 9
EXPECTED_FILES = len(EXPECTED_PATHS)
EXPECTED_RULES = 45
