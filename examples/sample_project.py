"""Runs the native core of vesk the way a calling program does.

The calling program reads the project's configuration through the module, so that it sees the
same defaults and the same checks as the engine, and then carries it inside its requests.
"""

import hashlib
import json
import pathlib

from vantorel import _vesk_native

PROJECT = pathlib.Path(__file__).resolve().with_name("sample_project")

print(f"API_VERSION {_vesk_native.API_VERSION}")

config = json.loads(_vesk_native.load_config_json(str(PROJECT)))
print(f"configuration of {PROJECT.name}:")
print(f"  select {config['select']}, ignore {config['ignore']}")
print(f"  thresholds {config['thresholds']}, {len(config['threshold_overrides'])} override(s)")
print(f"  layout levels {config['layout']['levels']}")
print(f"  domain roots {config['layout']['domain_roots']}")
print(f"  cache enabled {config['cache']['enabled']}")

# The rules the configuration selects, described from the built-in catalogue.
catalogue = {rule["code"]: rule for rule in json.loads(_vesk_native.catalogue_json())["rules"]}
selection_request = {"version": _vesk_native.API_VERSION, "config": config, "custom_rules": []}
selected = json.loads(_vesk_native.selected_codes_json(json.dumps(selection_request)))
print(f"selected rules ({len(selected)} of {len(catalogue)}):")
for code in selected:
    rule = catalogue[code]
    print(f"  {code} {rule['family']}/{rule['slug']}")

# A generated skill text is stamped with an ownership marker that records what it was generated
# from; later runs check whether the copy in the project is still the one they would write.
skill = "# Checking models with vesk\n\nRun the policy checks before every commit.\n"
inputs = hashlib.sha256(skill.encode()).hexdigest()
stamped = _vesk_native.render_owned_skill(skill, inputs)
print(stamped.splitlines()[-1])
print(f"skill freshness: {_vesk_native.skill_freshness(stamped, inputs)}")
print(f"after an edit: {_vesk_native.skill_freshness(stamped.replace('every', 'each'), inputs)}")
print(f"no file yet: {_vesk_native.skill_freshness(None, inputs)}")
