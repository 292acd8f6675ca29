#!/usr/bin/env python3
"""Writes a request-shaped JSON document for the JSON reader benchmark.

Many models with long SQL texts, settings, references and columns, plus declarations and SQL test
facts with nested lists. Deterministic for a given seed.

    python3 bench/gen_request.py out.json --megabytes 12
"""
import argparse
import json
import random


def sql_text(rng, n):
    parts = [f"with source_{n} as (\n    select * from {{{{ ref('stg_orders_{n}') }}}}\n)"]
    for i in range(rng.randint(3, 8)):
        cols = ",\n        ".join(
            f"coalesce(t{i}.col_{j}, 'n/a') as col_{j}_\u00e9" if j % 7 == 0 else f"t{i}.col_{j}"
            for j in range(rng.randint(8, 20))
        )
        parts.append(
            f", step_{i} as (\n    select\n        {cols}\n    from source_{n} as t{i}\n"
            f"    where t{i}.status in ('open', 'closed') and t{i}.amount > {rng.randint(0, 999)}.5\n)"
        )
    parts.append(f"select * from step_{i}\t-- final \"quoted\" note\n")
    return "\n".join(parts)


def model(rng, n):
    query = sql_text(rng, n)
    return {
        "name": f"mart_sales__orders_{n}",
        "relative_path": f"models/mart/sales/mart_sales__orders_{n}.sql",
        "query_sql": query,
        "authored_sql": query.replace("select", "SELECT"),
        "config": {
            "materialized": "table",
            "tags": ["daily", "finance"],
            "meta": {"owner": f"team_{n % 9}", "tier": n % 3, "weight": n / 7.0},
        },
        "references": [
            {"ref_kind": "ref", "ref_name": f"stg_orders_{n}", "ref_package": None},
            {"ref_kind": "source", "ref_name": "raw.orders", "ref_package": "core"},
        ],
        "columns": [
            {"name": f"col_{j}", "type": "VARCHAR" if j % 2 else "INTEGER",
             "nullable": bool(j % 3), "audit_count": j % 4}
            for j in range(rng.randint(5, 25))
        ],
        "enum_columns": [f"col_{j}" for j in range(3)],
        "enum_declarations": [],
        "constant_declarations": [],
        "declared_audit_count": n % 5,
        "targeting_test_count": n % 4,
    }


def sql_test(rng, n):
    return {
        "source_path": f"tests/unit/pipelines/test_{n}.sql",
        "name": f"test_orders_{n}",
        "expected_model_names": [f"mart_sales__orders_{n}"],
        "assertion_names": [f"assert_{k}" for k in range(rng.randint(1, 6))],
        "parameters": [[{"name": "p", "type": "INTEGER", "value": k} for k in range(3)]],
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--megabytes", type=float, default=12.0)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    request = {"version": 1, "project_dir": "/work/project", "models": [], "sql_tests": []}
    target = int(args.megabytes * 1024 * 1024)
    size = 0
    n = 0
    while size < target:
        m = model(rng, n)
        t = sql_test(rng, n)
        request["models"].append(m)
        request["sql_tests"].append(t)
        size += len(json.dumps(m)) + len(json.dumps(t))
        n += 1
    request["public_enums"] = [
        {"name": f"status_{k}", "relative_path": "enums/status.py",
         "members": [{"name": "open", "value": 1}, {"name": "closed", "value": 2.5}],
         "value": None, "value_type": None, "render_as": None}
        for k in range(50)
    ]
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(request, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
