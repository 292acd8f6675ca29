# Sourced by the other scripts: sets PYTHON to the interpreter the module is installed into and
# puts that environment's scripts (cmake, ninja, pytest) first on PATH.
#
# The python3 on PATH is used as it is, unless it is a system Python that refuses pip installs
# (an externally managed one, such as Debian's own); then a virtual environment in .venv beside
# the sources is made once and used from then on.
vesk_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ ! -x "$vesk_root/.venv/bin/python" ] && python3 - <<'PY'
import os, sys, sysconfig
managed = os.path.exists(os.path.join(sysconfig.get_path("stdlib"), "EXTERNALLY-MANAGED"))
sys.exit(0 if managed and sys.prefix == sys.base_prefix else 1)
PY
then
    echo "setup: the system Python is externally managed; using a virtual environment in .venv"
    python3 -m venv "$vesk_root/.venv"
fi
if [ -x "$vesk_root/.venv/bin/python" ]; then
    PYTHON="$vesk_root/.venv/bin/python"
    PATH="$vesk_root/.venv/bin:$PATH"
else
    PYTHON=$(command -v python3)
fi
export PATH
