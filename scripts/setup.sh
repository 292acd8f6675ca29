#!/usr/bin/env bash
# Installs what building and testing need, and nothing that is already there.
# Safe to run any number of times.
set -euo pipefail

apt_packages=(cmake ninja-build g++ libssl-dev libtomlplusplus-dev libgtest-dev unicode-data
              clang-19 libclang-rt-19-dev clang-format-14)
# Debian's own Python comes without pip, venv or the headers an extension is built against.
python_prefix=$(python3 -c 'import sys; print(sys.base_prefix)' 2>/dev/null || echo none)
if [ "$python_prefix" = /usr ] || [ "$python_prefix" = none ]; then
    apt_packages+=(python3-dev python3-pip python3-venv)
fi
missing=()
for package in "${apt_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

source "$(dirname "$0")/python_env.sh"
pip_packages=()
"$PYTHON" -c 'import pytest' 2>/dev/null || pip_packages+=(pytest)
"$PYTHON" -c 'import scikit_build_core' 2>/dev/null || pip_packages+=("scikit-build-core>=0.10")
# The extension is built with FindPython's stable-ABI support, which CMake has from 3.26 on.
if ! printf '3.26\n%s\n' "$(cmake --version 2>/dev/null | sed -n 's/^cmake version //p')" |
        sort -V -C; then
    pip_packages+=("cmake>=3.26")
fi
if [ ${#pip_packages[@]} -gt 0 ]; then
    echo "setup: pip installing ${pip_packages[*]}"
    "$PYTHON" -m pip install -q --root-user-action=ignore "${pip_packages[@]}"
fi
