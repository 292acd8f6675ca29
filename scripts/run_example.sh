#!/usr/bin/env bash
# Installs the module into the current Python environment and runs the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/python_env.sh
"$PYTHON" -m pip install -q --root-user-action=ignore --no-build-isolation .
"$PYTHON" examples/sample_project.py
