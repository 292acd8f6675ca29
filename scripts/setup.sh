#!/usr/bin/env bash
# Installs what building and testing need, and nothing that is already there.
# Safe to run any number of times.
set -euo pipefail

apt_packages=(cmake ninja-build g++ libssl-dev libtomlplusplus-dev libgtest-dev unicode-data
              clang-19 libclang-rt-19-dev clang-format-14)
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

python3 -m pip --version >/dev/null
pip_packages=()
python3 -c 'import pytest' 2>/dev/null || pip_packages+=(pytest)
python3 -c 'import scikit_build_core' 2>/dev/null || pip_packages+=("scikit-build-core>=0.10")
if [ ${#pip_packages[@]} -gt 0 ]; then
    echo "setup: pip installing ${pip_packages[*]}"
    python3 -m pip install -q --root-user-action=ignore "${pip_packages[@]}"
fi
