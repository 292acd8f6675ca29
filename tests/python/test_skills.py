"""The skill functions: stamping a generated text with its ownership marker and checking it."""

import json

import pytest

from conftest import TextFunctionContract
from vantorel import _vesk_native

PREFIX = "<!-- tolvi-policy-skill-owner: "
SUFFIX = " -->"
CONTENT = "# Checking models with vesk\n\nRun the checks before every commit.\n"


def marker_of(text: str) -> tuple[str, dict]:
    [line] = [line for line in text.split("\n") if line.startswith(PREFIX)]
    return line, json.loads(line[len(PREFIX):-len(SUFFIX)])


class TestRenderOwnedSkillArguments(TextFunctionContract):
    function = staticmethod(_vesk_native.render_owned_skill)
    valid_arguments = {"content": CONTENT, "input_fingerprint": "inputs-1"}


class TestSkillFreshnessArguments(TextFunctionContract):
    function = staticmethod(_vesk_native.skill_freshness)
    valid_arguments = {"content": CONTENT, "input_fingerprint": "inputs-1"}
    accepts_none = frozenset({"content"})


def test_rendering_then_checking_is_fresh():
    stamped = _vesk_native.render_owned_skill(CONTENT, "inputs-1")
    assert stamped.startswith(CONTENT)
    line, record = marker_of(stamped)
    assert stamped == CONTENT + line + "\n"
    assert list(record) == ["content_fingerprint", "identity", "input_fingerprint", "owner", "schema"]
    assert record["owner"] == "vantorel"
    assert record["identity"] == "vantorel-vesk"
    assert record["input_fingerprint"] == "inputs-1"
    assert record["schema"] == 2
    assert len(record["content_fingerprint"]) == 64
    assert _vesk_native.skill_freshness(stamped, "inputs-1") == "fresh"


def test_non_ascii_and_nul_characters_round_trip():
    content = "caf\u00e9 \u2603\x00 \U0001f600"
    stamped = _vesk_native.render_owned_skill(content, "f\u00fcr")
    assert stamped.startswith(content + "\n")
    assert _vesk_native.skill_freshness(stamped, "f\u00fcr") == "fresh"


def legacy_text() -> str:
    record = {"content_fingerprint": "c", "identity": "vantorel-vesk", "input_fingerprint": "inputs-1",
              "schema": 1}
    return CONTENT + PREFIX + json.dumps(record) + SUFFIX + "\n"


def other_owner_text() -> str:
    line, record = marker_of(_vesk_native.render_owned_skill(CONTENT, "inputs-1"))
    record["owner"] = "someone-else"
    return CONTENT + PREFIX + json.dumps(record) + SUFFIX + "\n"


@pytest.mark.parametrize(
    ("name", "content", "input_fingerprint", "expected"),
    [
        ("fresh", lambda stamped: stamped, "inputs-1", "fresh"),
        ("missing", lambda stamped: None, "anything at all", "missing"),
        ("unowned by another owner", lambda stamped: other_owner_text(), "inputs-1", "unowned"),
        ("unowned without owner", lambda stamped: legacy_text(), "inputs-1", "unowned"),
        ("stale", lambda stamped: stamped, "inputs-2", "stale"),
        ("divergent", lambda stamped: stamped.replace("every", "each"), "inputs-1", "divergent"),
        ("malformed without marker", lambda stamped: CONTENT, "inputs-1", "malformed"),
        ("malformed with two markers", lambda stamped: stamped + stamped, "inputs-1", "malformed"),
    ],
)
def test_every_freshness_state(name, content, input_fingerprint, expected):
    stamped = _vesk_native.render_owned_skill(CONTENT, "inputs-1")
    assert _vesk_native.skill_freshness(content(stamped), input_fingerprint) == expected, name


@pytest.mark.parametrize(
    ("content", "input_fingerprint", "message"),
    [
        (CONTENT, "   ", "skill owner, identity, and input fingerprint must be non-empty"),
        (CONTENT, "", "skill owner, identity, and input fingerprint must be non-empty"),
        (CONTENT + PREFIX + "not a marker\n", "inputs-1",
         "generated skill content already contains an ownership marker"),
    ],
)
def test_library_errors_come_back_unchanged(content, input_fingerprint, message):
    with pytest.raises(ValueError) as raised:
        _vesk_native.render_owned_skill(content, input_fingerprint)
    assert raised.value.args == (message,)


def test_rendering_a_rendered_text_is_refused():
    stamped = _vesk_native.render_owned_skill(CONTENT, "inputs-1")
    with pytest.raises(ValueError, match="already contains an ownership marker"):
        _vesk_native.render_owned_skill(stamped, "inputs-1")
