"""Runs the native core of vesk the way a calling program does."""

from vantorel import _vesk_native

print(f"API_VERSION {_vesk_native.API_VERSION}")
