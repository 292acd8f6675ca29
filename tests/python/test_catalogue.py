"""The rule catalogue and rule selection as the host sees them."""

import json
import pathlib

import pytest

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
