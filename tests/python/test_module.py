"""The module's surface: import, attributes, function signatures and exported symbols."""

import importlib.metadata
import pathlib
import shutil
import subprocess

import pytest

from conftest import REGISTERED_FUNCTIONS
from vantorel import _vesk_native


def test_api_version():
    assert _vesk_native.API_VERSION == 1
    assert type(_vesk_native.API_VERSION) is int


def test_public_names_are_the_functions_in_offer_order_then_api_version():
    public = [name for name in vars(_vesk_native) if not name.startswith("_")]
    assert public == [name for name, _ in REGISTERED_FUNCTIONS] + ["API_VERSION"]


def test_module_documentation_is_empty_not_absent():
    assert _vesk_native.__doc__ == ""


def test_functions_document_only_their_text_signature():
    for name, signature in REGISTERED_FUNCTIONS:
        function = getattr(_vesk_native, name)
        assert f"{name}{function.__text_signature__}" == signature, name
        assert function.__doc__ is None, name


def test_shared_object_exports_only_the_initialiser():
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    result = subprocess.run(
        [nm, "-D", "--defined-only", _vesk_native.__file__],
        check=True, capture_output=True, text=True)
    symbols = [line.split()[-1] for line in result.stdout.splitlines() if line.strip()]
    assert symbols == ["PyInit__vesk_native"]


def test_no_package_init_is_installed_by_us():
    files = importlib.metadata.files("vesk-native") or []
    assert [str(f) for f in files if pathlib.PurePath(f).name == "__init__.py"] == []
    assert any(pathlib.PurePath(f).name.startswith("_vesk_native") for f in files)
