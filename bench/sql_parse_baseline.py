"""Baseline for sql_parse_bench: the throughput of the pure-Python sqlglot parser on the same
corpus, one query at a time, printed as "baseline MB/s <number>". The package is not a
dependency of the project: install it into a scratch environment to compare, for example
`pip install --no-binary sqlglot sqlglot` for the pure-Python build.

    python3 bench/sql_parse_baseline.py ../shared/corpora/sql
"""

import pathlib
import sys
import time


def main() -> int:
    try:
        import sqlglot
    except ImportError:
        print("baseline: sqlglot is not installed")
        return 1
    root = pathlib.Path(sys.argv[1])
    texts = []
    for path in sorted(root.rglob("*.sql")):
        text = path.read_text(encoding="utf-8")
        try:
            sqlglot.parse(text)
        except sqlglot.errors.ParseError:
            # A text its default dialect refuses (backtick identifiers) is left out of both the
            # byte count and the timing.
            print(f"baseline: skipping {path.name}")
            continue
        texts.append(text)
    total = sum(len(text.encode("utf-8")) for text in texts)
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        for text in texts:
            sqlglot.parse(text)
        best = min(best, time.perf_counter() - start)
    print(f"baseline MB/s {total / 1e6 / best:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
