"""Shared facts about the module surface.

REGISTERED_FUNCTIONS lists the host functions in the order the module offers them, each with its
text signature; a new function is one more entry here.
"""

REGISTERED_FUNCTIONS: list[tuple[str, str]] = [
    ("load_config_json", "load_config_json(project_dir)"),
    ("catalogue_json", "catalogue_json()"),
    ("selected_codes_json", "selected_codes_json(request_json)"),
]
