"""The rule catalogue and rule selection as the host sees them."""

import json
import pathlib

import pytest

from conftest import TextFunctionContract
from vantorel import _vesk_native

FIXTURE = pathlib.Path(__file__).resolve().parents[1] / "cpp" / "rules" / "fixtures" / "catalogue.json"


def test_catalogue_lists_the_44_rules_in_code_order():
    response = json.loads(_vesk_native.catalogue_json())
    assert list(response) == ["version", "rules"]
    assert response["version"] == 1
    codes = [rule["code"] for rule in response["rules"]]
    assert len(codes) == 44
    assert codes == sorted(codes)
    assert codes[0] == "VTRVH001" and codes[-1] == "VTRVX201"
    assert list(response["rules"][0]) == [
        "code", "family", "slug", "message", "remediation", "guidance",
        "implementation_fingerprint", "enabled_by_default", "project_wide", "custom"]


def test_catalogue_matches_the_hand_checked_transcription():
    assert json.loads(_vesk_native.catalogue_json()) == json.loads(FIXTURE.read_text("utf-8"))


def test_catalogue_is_compact_json():
    text = _vesk_native.catalogue_json()
    assert text.startswith('{"version":1,"rules":[{"code":"VTRVH001","family":"hygiene",')
    assert text == json.dumps(json.loads(text), separators=(",", ":"), ensure_ascii=False)


@pytest.mark.parametrize("args, kwargs", [((None,), {}), (("x",), {}), ((), {"request_json": "{}"})])
def test_catalogue_takes_no_arguments(args, kwargs):
    with pytest.raises(TypeError):
        _vesk_native.catalogue_json(*args, **kwargs)


def selection_request(config=None, custom_rules=(), version=1):
    return json.dumps({"version": version, "config": config or {}, "custom_rules": list(custom_rules)})


def custom_rule(code="XVTRVA001", enabled_by_default=False):
    return {"code": code, "family": "custom", "slug": "no-magic", "message": "m",
            "remediation": "r", "enabled_by_default": enabled_by_default,
            "implementation_fingerprint": "1.0.0"}


STRUCTURE = ["VTRVS000", "VTRVS001", "VTRVS002", "VTRVS101", "VTRVS201", "VTRVS202", "VTRVS301",
             "VTRVS302", "VTRVS401", "VTRVS501"]


@pytest.mark.parametrize("config, custom_rules, expected", [
    ({}, [custom_rule()], []),
    ({"select": ["VTRVS", "VTRVS001"]}, [], STRUCTURE),
    ({"select": ["VTRV"], "ignore": ["VTRVH", "VTRVJ", "VTRVL", "VTRVN", "VTRVR", "VTRVT", "VTRVX"]},
     [], STRUCTURE),
    ({"select": ["XVTRVA001"]}, [custom_rule()], ["VTRVX201", "XVTRVA001"]),
    ({"select": ["XVTRVA001"], "ignore": ["VTRVX201"]}, [custom_rule()], ["XVTRVA001"]),
    ({"select": ["XVTRVA001"], "ignore": ["XVTRVA001"]}, [custom_rule()], ["VTRVX201"]),
    ({"select": ["XVTRV"]}, [custom_rule()], []),
    ({"select": ["XVTRV"]}, [custom_rule(enabled_by_default=True)], ["VTRVX201", "XVTRVA001"]),
])
def test_selected_codes_for_configurations(config, custom_rules, expected):
    text = _vesk_native.selected_codes_json(selection_request(config, custom_rules))
    assert json.loads(text) == expected
    assert text == json.dumps(expected, separators=(",", ":"))


def test_selected_codes_by_keyword_and_in_array_form():
    assert _vesk_native.selected_codes_json(request_json='[1, {"select": ["VTRVJ0"]}, []]') == \
        '["VTRVJ001","VTRVJ002"]'


@pytest.mark.parametrize("request_json, message", [
    ("{", "invalid vesk policy request: EOF while parsing an object at line 1 column 1"),
    ("{}", "invalid vesk policy request: missing field `version` at line 1 column 2"),
    ('{"version": 1, "config": {}}',
     "invalid vesk policy request: missing field `custom_rules` at line 1 column 28"),
    ('{"version": -1}',
     "invalid vesk policy request: invalid value: integer `-1`, expected u32 at line 1 column 14"),
    (selection_request({"select": ["vtrvs"]}, version=2),
     "unsupported vesk native API version 2; expected 1"),
    (selection_request({"select": ["vtrvs"]}), "malformed vesk rule selector: vtrvs"),
    (selection_request({"threshold_overrides": [
        {"paths": ["models/[z-a].sql"], "thresholds": {"min_tests_per_model": 2}, "reason": "r"}]}),
     "invalid vesk threshold override path models/[z-a].sql: error parsing glob "
     "'models/[z-a].sql': invalid range; 'z' > 'a'"),
    (selection_request({"ignore": ["VTRVQ"]}), "vesk rule selector matches no rules: VTRVQ"),
    (selection_request({}, [custom_rule("VTRVS001")]), "invalid vesk rule code: VTRVS001"),
    (selection_request({}, [custom_rule("XVTRVB002"), custom_rule("XVTRVB002")]),
     "duplicate vesk rule codes: XVTRVB002"),
])
def test_selected_codes_failures_are_value_errors(request_json, message):
    with pytest.raises(ValueError) as raised:
        _vesk_native.selected_codes_json(request_json)
    assert raised.value.args == (message,)


class TestSelectedCodesArguments(TextFunctionContract):
    function = staticmethod(_vesk_native.selected_codes_json)
    valid_arguments = {"request_json": selection_request({"select": ["VTRVS0"]})}
