"""load_config_json: the project's `vesk` table as compact JSON."""

import json

import pytest

from vantorel import _vesk_native

DEFAULT = {
    "select": [], "ignore": [], "thresholds": {}, "threshold_overrides": [], "rule_options": {},
    "rule_exceptions": [], "rule_ignores": [], "select_star_allow": [], "rule_paths": [],
    "rule_modules": [], "domains": [], "approved_source_tokens": [], "retired_source_tokens": {},
    "cte_name_whitelist": [], "cte_name_denylist": [],
    "sql_tests": {"pipeline_directory": "pipelines"},
    "layout": {"levels": ["staging", "intermediate/clean", "intermediate/enriched", "mart"],
               "domain_roots": []},
    "cache": {"enabled": True, "require_cacheable": False},
}

FULL = """
[project]
name = "shop"

[vesk]
select = ["VTRV"]
ignore = ["VTRVH"]
domains = ["sales"]
retired_source_tokens = { sfdc = "salesforce", crm = "hubspot" }

[vesk.thresholds]
min_tests_per_model = 2

[vesk.rule_options.VTRVN001]
style = "snake"
when = 1979-05-27T07:32:00-00:00

[[vesk.threshold_overrides]]
paths = ["models/legacy/**"]
thresholds = { min_tests_per_model = 0 }
reason = "retired next quarter"

[[vesk.rule_exceptions]]
rule = "VTRVS001"
path = "models/legacy/orders.sql"
reason = "old dashboard"

[vesk.layout]
levels = ["staging", "mart"]

[vesk.cache]
require_cacheable = true
"""


def write_project(tmp_path, content):
    (tmp_path / "vantorel_project.toml").write_text(content, encoding="utf-8")
    return str(tmp_path)


def test_full_configuration_gives_its_exact_json(tmp_path):
    text = _vesk_native.load_config_json(write_project(tmp_path, FULL))
    assert text == (
        '{"select":["VTRV"],"ignore":["VTRVH"],"thresholds":{"min_tests_per_model":2},'
        '"threshold_overrides":[{"paths":["models/legacy/**"],"thresholds":'
        '{"min_tests_per_model":0},"reason":"retired next quarter"}],'
        '"rule_options":{"VTRVN001":{"style":"snake","when":"1979-05-27T07:32:00Z"}},'
        '"rule_exceptions":[{"rule":"VTRVS001","path":"models/legacy/orders.sql",'
        '"reason":"old dashboard"}],"rule_ignores":[],"select_star_allow":[],"rule_paths":[],'
        '"rule_modules":[],"domains":["sales"],"approved_source_tokens":[],'
        '"retired_source_tokens":{"crm":"hubspot","sfdc":"salesforce"},"cte_name_whitelist":[],'
        '"cte_name_denylist":[],"sql_tests":{"pipeline_directory":"pipelines"},'
        '"layout":{"levels":["staging","mart"],"domain_roots":[]},'
        '"cache":{"enabled":false,"require_cacheable":true}}')


def test_positional_and_keyword_calls_agree(tmp_path):
    project = write_project(tmp_path, "[project]\nname = \"shop\"\n")
    assert _vesk_native.load_config_json(project) == _vesk_native.load_config_json(
        project_dir=project)
    assert json.loads(_vesk_native.load_config_json(project)) == DEFAULT


@pytest.mark.parametrize("content, message", [
    ("[vesk]\nzeta = 1\nAlpha = 2\n", "unknown vesk config keys: Alpha, zeta"),
    ("vesk = 1\n", "vesk must be a table"),
    ("[vesk.thresholds]\nmin_tests_per_model = -1\n",
     "invalid vesk config: invalid value: integer `-1`, expected u32\n"
     "in `thresholds.min_tests_per_model`\n"),
    ("[vesk]\nselect = [\"vtrv\"]\n", "malformed vesk rule selector: vtrv"),
])
def test_configuration_faults(tmp_path, content, message):
    with pytest.raises(ValueError) as raised:
        _vesk_native.load_config_json(write_project(tmp_path, content))
    assert raised.value.args == (message,)


def test_parse_error_shows_the_faulty_line(tmp_path):
    project = write_project(tmp_path, "[vesk]\nselect = = 1\n")
    with pytest.raises(ValueError) as raised:
        _vesk_native.load_config_json(project)
    path = tmp_path / "vantorel_project.toml"
    assert str(raised.value).startswith(
        f"could not load vesk config from {path}: TOML parse error at line 2, column 10\n"
        "  |\n2 | select = = 1\n  |          ^\n")


def test_missing_file(tmp_path):
    with pytest.raises(ValueError) as raised:
        _vesk_native.load_config_json(str(tmp_path) + "/")
    assert str(raised.value) == (f"could not load vesk config from {tmp_path}/vantorel_project.toml:"
                                 " No such file or directory (os error 2)")


def test_nul_byte_in_the_directory_opens_nothing(tmp_path):
    write_project(tmp_path, "[vesk]\n")
    with pytest.raises(ValueError) as raised:
        _vesk_native.load_config_json(str(tmp_path) + "\0")
    assert str(raised.value).startswith("could not load vesk config from ")


@pytest.mark.parametrize("argument", [None, 1, b"/tmp", ["/tmp"]])
def test_project_dir_must_be_a_str(argument):
    with pytest.raises(TypeError, match="project_dir"):
        _vesk_native.load_config_json(argument)


def test_argument_binding():
    with pytest.raises(TypeError):
        _vesk_native.load_config_json()
    with pytest.raises(TypeError):
        _vesk_native.load_config_json("a", "b")
    with pytest.raises(TypeError):
        _vesk_native.load_config_json(directory=".")
    with pytest.raises(UnicodeEncodeError):
        _vesk_native.load_config_json("\udc00")
