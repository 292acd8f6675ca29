#!/usr/bin/env bash
# Installs the module into the current Python environment and runs the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
python3 -m pip install -q --root-user-action=ignore --no-build-isolation .
python3 examples/sample_project.py
