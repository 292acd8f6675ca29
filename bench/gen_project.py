#!/usr/bin/env python3
"""Writes a generated Vantorel project and the evaluation request for it.

N models under models/<domain>/<layer>/, each a CTE chain of 1-10 KB: two to four import CTEs
over __ref/__source, three to six logical CTEs with keyed joins, CASE, GROUP BY and windows, then
a terminal SELECT. A few percent carry a seeded fault. The request (with an absolute
`project_dir`) selects every built-in rule and carries public enums and SQL test facts.
Deterministic for a given seed.

With --fault-heavy every model carries about 15-20 faults, as real projects do: some names
outside the model-name grammar (and references to them), columns declared without a type,
hand-written decision literals (a threshold and an enum value in every logical CTE), comments
away from a CTE's first inner line, scratch-named CTEs and star selects. The plain project's SQL
is the same with or without the mode's code: the extra faults draw from their own random stream.

    python3 bench/gen_project.py OUT_DIR --models 2000 [--seed 11] [--select VTRV]
        [--given-fingerprint] [--fault-heavy] [--request-bytes N]

writes OUT_DIR/project/... and OUT_DIR/request.json. --request-bytes pads the request text with
blanks before its closing brace to exactly N bytes (the records read from it are the same), so
that a request lands on either side of a size the evaluation road decides by; it fails when the
text is already longer. engine_bench's `off` mode inserts 26 bytes ("cache":{"enabled":false},)
into the text it evaluates.
"""
import argparse
import json
import pathlib
import random

DOMAINS = ["sales", "finance", "marketing", "supply", "people", "product", "support", "risk"]
LAYERS = [
    ("stg", "staging"),
    ("int_clean", "intermediate/clean"),
    ("int_enriched", "intermediate/enriched"),
    ("mart", "mart"),
]
SOURCES = ["stripe", "shopify", "hubspot", "zendesk"]


def model_name(domain, layer, n, misnamed=False):
    # A misnamed model drops the double underscores between the name's pieces.
    return f"{domain}_{layer}_entity_{n}" if misnamed else f"{domain}__{layer}__entity_{n}"


# The faults that --fault-heavy adds to one model, drawn from their own random stream.
class HeavyFaults:
    def __init__(self, rng):
        self.misnamed = rng.random() < 0.25
        # Columns whose names promise a type that the declaration leaves out.
        self.untyped = rng.sample(["is_active", "has_items", "created_at", "closed_date",
                                   "loaded_ts", "can_ship"], rng.randint(3, 5))
        self.comments = rng.randint(1, 3)
        self.scratch_step = rng.randint(0, 2)
        self.star_step = rng.choice([None, 1, 2])
        self.thresholds = [rng.randint(2, 9999) for _ in range(6)]


def import_ctes(rng, index, upstream):
    ctes = []
    for k in range(rng.randint(2, 4)):
        if upstream and k % 2 == 0:
            call = f"__ref('{rng.choice(upstream)}')"
        else:
            call = f"__source('{rng.choice(SOURCES)}', 'table_{index}_{k}')"
        ctes.append((f"import_{k}", f"  SELECT * FROM {call}"))
    return ctes


def logical_cte(rng, i, previous, imports, faulty, heavy):
    columns = ", ".join(f"p.col_{j}" for j in range(rng.randint(4, 12)))
    other = rng.choice(imports)
    if faulty and i == 0:
        join = f"  CROSS JOIN {other} AS o"
    else:
        join = f"  JOIN {other} AS o ON p.key_id = o.key_id AND p.part_id = o.part_id"
    name = f"step_{i}_rows_enriched"
    threshold = 1000 if faulty else 0
    comment = ""
    selected = columns
    if heavy:
        if heavy.scratch_step == i:
            name = f"cte{i}"
        if heavy.star_step == i:
            selected = "p.*"
        threshold = heavy.thresholds[i]
        if i < heavy.comments:
            comment = "  -- amounts are in cents from here on\n"
    return (
        name,
        f"  SELECT\n    {selected},\n"
        f"    CASE WHEN p.status = 'open' THEN p.amount ELSE 0 END AS open_amount,\n"
        f"    SUM(p.amount) OVER (PARTITION BY p.key_id ORDER BY p.updated_at) AS running_amount,\n"
        f"    COUNT(*) AS row_count,\n"
        f"    p.key_id, p.part_id, p.status, p.amount, p.updated_at\n"
        f"  FROM {previous} AS p\n{join}\n{comment}"
        f"  WHERE p.amount > {threshold} AND p.status IS NOT NULL\n"
        f"  GROUP BY {columns}, p.key_id, p.part_id, p.status, p.amount, p.updated_at",
    )


def model_sql(rng, index, upstream, faulty, target_bytes, heavy=None):
    ctes = import_ctes(rng, index, upstream)
    imports = [name for name, _ in ctes]
    previous = imports[0]
    for i in range(rng.randint(3, 6)):
        name, body = logical_cte(rng, i, previous, imports, faulty, heavy)
        ctes.append((name, body))
        previous = name
    text = "WITH\n" + ",\n".join(f"{name} AS (\n{body}\n)" for name, body in ctes)
    text += f"\nSELECT key_id, part_id, status, amount, open_amount\nFROM {previous}\n"
    # Pad with further columns of the final step until the size is reached.
    while len(text) < target_bytes:
        extra = ", ".join(f"col_{j}" for j in range(rng.randint(5, 20)))
        text = text.replace("\nFROM " + previous, f", {extra}\nFROM {previous}", 1)
        if len(extra) == 0:
            break
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--models", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--select", action="append", default=None)
    parser.add_argument("--given-fingerprint", action="store_true")
    parser.add_argument("--fault-heavy", action="store_true")
    parser.add_argument("--request-bytes", type=int)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    heavy_rng = random.Random(args.seed + 1)

    out = pathlib.Path(args.out).resolve()
    project = out / "project"
    project.mkdir(parents=True, exist_ok=True)
    (project / "vantorel_project.toml").write_text('[vesk]\nselect = ["VTRV"]\n')

    models = []
    names_by_layer = {layer: [] for layer, _ in LAYERS}
    for n in range(args.models):
        domain = DOMAINS[n % len(DOMAINS)]
        layer_index = min(n * len(LAYERS) // max(args.models, 1), len(LAYERS) - 1)
        layer, folder = LAYERS[layer_index]
        heavy = HeavyFaults(heavy_rng) if args.fault_heavy else None
        name = model_name(domain, layer, n, heavy is not None and heavy.misnamed)
        upstream = [m for earlier, _ in LAYERS[:layer_index] for m in names_by_layer[earlier][-50:]]
        faulty = rng.random() < 0.04
        sql = model_sql(rng, n, upstream, faulty, rng.randint(1024, 10 * 1024), heavy)
        relative = f"models/{domain}/{folder}/{name}.sql"
        path = project / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(sql)
        names_by_layer[layer].append(name)
        references = [{"ref_kind": "ref", "ref_name": r} for r in upstream[:2]]
        models.append({
            "name": name,
            "relative_path": relative,
            "query_sql": sql,
            "authored_sql": sql,
            "config": {"materialized": "table", "contract": "enforced"},
            "references": references,
            "columns": [{"name": "key_id", "type": "BIGINT"},
                        {"name": "updated_at", "type": "TIMESTAMP"},
                        {"name": "is_open", "type": "VARCHAR" if faulty else "BOOLEAN"}]
                       + [{"name": column, "type": ""} for column in (heavy.untyped if heavy else [])],
            "enum_columns": ["status"] if heavy or n % 5 == 0 else [],
            "declared_audit_count": 1,
            "targeting_test_count": 0 if faulty else 1,
        })

    request = {
        "version": 1,
        "project_dir": str(project),
        "config": {"select": args.select or ["VTRV"], "domains": DOMAINS,
                   "layout": {"domain_roots": DOMAINS}},
        "models": models,
        "public_enums": [
            {"name": f"status_{k}", "relative_path": f"enums/{DOMAINS[k % len(DOMAINS)]}/status_{k}.yml",
             "members": [{"name": "open", "value": "open"}, {"name": "closed", "value": k}]}
            for k in range(20)
        ],
        "sql_tests": [
            {"source_path": f"tests/unit/{m['relative_path'][len('models/'):-len('.sql')]}.sql",
             "ownership_root": "models", "block_index": 0, "name": f"test_{m['name']}",
             "explicit_name": f"{m['name']}: keeps open rows", "mode": "model",
             "expected_model_names": [m["name"]], "assertion_names": ["keeps_open_rows"],
             "assertion_target_model_names": [m["name"]], "target_model_names": [m["name"]],
             "tested_resources": []}
            for m in models[:: 10]
        ],
    }
    if args.given_fingerprint:
        request["project_fingerprint"] = "bench-project-1"
    text = json.dumps(request)
    if args.request_bytes is not None:
        # json.dumps escapes every non-ASCII character, so characters are bytes here.
        if len(text) > args.request_bytes:
            parser.error(f"the request is {len(text)} bytes, more than --request-bytes")
        text = text[:-1] + " " * (args.request_bytes - len(text)) + text[-1]
    (out / "request.json").write_text(text)


if __name__ == "__main__":
    main()
