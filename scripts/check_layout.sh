#!/usr/bin/env bash
# Fails when a file includes a _helpers/ header of a component it does not belong to, and prints
# every such include as path:line:text. A component's _helpers/ folder is its own business; other
# components use it through its top-level headers (main.hpp, models.hpp, errors.hpp, the record
# headers), so that its helpers can change without breaking anyone.
#
# What a file belongs to:
# - src/<c>/...: component <c>. tolvi_policy is one library of two components, so
#   src/tolvi_policy/policy/... belongs to tolvi_policy/policy and src/tolvi_policy/lifecycle/...
#   to tolvi_policy/lifecycle, and neither may include the other's helpers.
# - tests/cpp/<c>/...: the tests of <c>, which may use <c>'s helpers; tests/cpp/tolvi_policy/
#   tests both parts of the library. tests/cpp/support/ is shared by the tests of every
#   component and belongs to none.
# - fuzz/<name>.cpp and bench/<name>.cpp: the component of the library that the fuzzer or
#   benchmark links first in the cmake part that builds it (fuzz/*.cmake: the first target after
#   DEPS in its vesk_add_fuzzer(); bench/*.cmake: the first target after vesk_options in the
#   target_link_libraries() of the executable built from it). vesk_<c> is component <c>, and
#   tolvi_policy is both parts of that library. A file that no cmake part builds (a shared
#   header such as bench/bench_support.hpp) belongs to none.
#
# The owner of an include "<owner>/_helpers/..." is everything before its first /_helpers/
# (rules, engine, tolvi_policy/lifecycle); a relative include is first resolved against the
# including file's folder. A file may include it when the file belongs to <owner> or to the
# library <owner> is a part of.
set -euo pipefail
cd "$(dirname "$0")/.."

# The first library the fuzzer or benchmark built from $1 (fuzz/x.cpp, bench/x.cpp) links.
linked_library() {
    local folder=${1%%/*} source
    source=$(basename "$1")
    sed 's/#.*//' "$folder"/*.cmake | awk -v source="$source" '
        BEGIN { RS = ")" }
        {
            call = $0
            gsub(/[ \t\r\n]+/, " ", call)
            call = call " "
        }
        call ~ /vesk_add_fuzzer\(/ && index(call, "/" source " ") {
            n = split(call, word, /[ (]+/)
            for (i = 1; i < n; i++) if (word[i] == "DEPS") { print word[i + 1]; exit }
        }
        call ~ /add_executable\(/ && index(call, "/" source " ") {
            split(substr(call, index(call, "add_executable(") + 15), word, / +/)
            target = word[1] == "" ? word[2] : word[1]
            next
        }
        target != "" && call ~ /target_link_libraries\(/ {
            n = split(substr(call, index(call, "target_link_libraries(") + 22), word, / +/)
            first = 1
            while (first <= n && word[first] == "") first++
            if (word[first] != target) next
            for (i = first + 1; i <= n; i++) {
                if (word[i] == "" || word[i] ~ /^(PRIVATE|PUBLIC|INTERFACE|vesk_options)$/) continue
                print word[i]
                exit
            }
        }'
}

# The component $1 belongs to, or nothing when it belongs to none.
component_of() {
    local path=$1 rest library
    case $path in
        src/tolvi_policy/*/*)
            rest=${path#src/tolvi_policy/}
            echo "tolvi_policy/${rest%%/*}"
            ;;
        src/*/* | tests/cpp/*/*)
            rest=${path#src/}
            rest=${rest#tests/cpp/}
            [[ ${rest%%/*} == support ]] || echo "${rest%%/*}"
            ;;
        fuzz/*.cpp | bench/*.cpp)
            library=$(linked_library "$path")
            echo "${library#vesk_}"
            ;;
    esac
}

offences=0
declare -A components
while IFS= read -r hit; do
    path=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    included=${text#*\"}
    included=${included%%\"*}
    if [[ $included == .* || $included == _helpers/* ]]; then
        included=$(realpath -m --relative-to=src "$(dirname "$path")/$included")
    fi
    owner=${included%%/_helpers/*}
    if [[ -z ${components[$path]+set} ]]; then
        components[$path]=$(component_of "$path")
    fi
    component=${components[$path]}
    if [[ -n $component && ($owner == "$component" || $owner == "$component"/*) ]]; then
        continue
    fi
    echo "$path:$line:$text"
    offences=$((offences + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*_helpers/' \
    --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.def' src tests fuzz bench |
    sort -t: -k1,1 -k2,2n)

if ((offences > 0)); then
    echo "check_layout: $offences include(s) of another component's _helpers/ header;" \
        "include its top-level headers instead" >&2
    exit 1
fi
