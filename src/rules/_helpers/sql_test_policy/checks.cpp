#include "rules/_helpers/sql_test_policy/checks.hpp"

#include <algorithm>
#include <string>

#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/sql_test_policy/names.hpp"
#include "text/fill.hpp"
#include "text/trim.hpp"

namespace vesk::rules::_helpers::sql_test_policy {

namespace {

using evaluation::path_fault;

constexpr std::string_view unit_root = "tests/unit";
constexpr std::string_view scenario_root = "tests/scenarios";
constexpr std::string_view unit_root_prefix = "tests/unit/";
// The subject of a model test whose targets share no directory, whatever the configured
// directory of such tests is called.
constexpr std::string_view pipeline_subject = "pipeline";

[[nodiscard]] bool beneath(std::string_view ownership_root, std::string_view source_path,
                           std::string_view root) {
    return ownership_root == root && source_path.size() > root.size() &&
           source_path.starts_with(root) && source_path[root.size()] == '/';
}

[[nodiscard]] std::optional<NameParts> explicit_parts(const models::SqlTestFact& block) {
    return block.explicit_name ? structured_name(*block.explicit_name) : std::nullopt;
}

// test_<r>: with "__", both halves slug-clean; without, r itself a non-empty slug.
[[nodiscard]] bool valid_unit_test_file_name(std::string_view file_stem) {
    constexpr std::string_view prefix = "test_";
    if (!file_stem.starts_with(prefix)) {
        return false;
    }
    const std::string_view rest = file_stem.substr(prefix.size());
    if (rest.find("__") != std::string_view::npos) {
        return valid_filename_parts(rest);
    }
    return !rest.empty() && slug(rest) == rest;
}

// The behavior half of the file name must begin the slug of the name's behavior at a word
// boundary; a name without both halves, or a file name without a behavior, asks nothing.
[[nodiscard]] bool name_agrees(std::string_view file_stem, const std::optional<NameParts>& parts) {
    const std::size_t split = file_stem.find("__");
    if (!parts || split == std::string_view::npos) {
        return true;
    }
    const std::string_view expected = file_stem.substr(split + 2);
    const std::string behavior = slug(parts->behavior);
    return behavior == expected ||
           (behavior.size() > expected.size() && behavior.starts_with(expected) &&
            behavior[expected.size()] == '_');
}

// The parent directory of the test file as written, with backslashes read as "/".
[[nodiscard]] std::string actual_directory(std::string_view source_path) {
    const std::size_t slash = source_path.rfind('/');
    std::string parent(slash == std::string_view::npos ? std::string_view()
                                                       : source_path.substr(0, slash));
    std::ranges::replace(parent, '\\', '/');
    return parent;
}

template <class Find>
[[nodiscard]] std::optional<std::string> direct_expected_directory(const models::SqlTestFact& block,
                                                                   Find find) {
    std::vector<Components> lists;
    lists.reserve(block.tested_resources.size());
    for (const models::TestedResource& tested : block.tested_resources) {
        const auto* found = find(tested.name);
        if (found == nullptr) {
            return std::nullopt;
        }
        std::optional<Components> parent =
            direct_parent_components(found->path, found->ownership_root);
        if (!parent) {
            return std::nullopt;
        }
        lists.push_back(std::move(*parent));
    }
    return direct_expected_parent(lists);
}

// Where the block's test file should lie, or none when what it tests cannot be resolved. The
// kind written on a tested resource is not consulted: the block's mode says where to look.
[[nodiscard]] std::optional<std::string> expected_directory(
    const models::SqlTestFact& block, const std::optional<std::vector<Components>>& model_parents,
    const ScopeLookup& lookup, std::string_view pipeline_directory) {
    switch (block.mode) {
        case models::SqlTestMode::Model: {
            if (block.target_model_names.empty() || !model_parents) {
                return std::nullopt;
            }
            const Components common = common_components(*model_parents);
            return std::string(unit_root_prefix) +
                   (common.empty() ? std::string(pipeline_directory) : join_components(common));
        }
        case models::SqlTestMode::Udf:
        case models::SqlTestMode::TableFn:
            return direct_expected_directory(
                block, [&](std::string_view name) { return lookup.function(name); });
        case models::SqlTestMode::Macro:
            return direct_expected_directory(
                block, [&](std::string_view name) { return lookup.macro(name); });
    }
    return std::nullopt;
}

// The subjects a block's name may use, or none when there is nothing to hold it against.
[[nodiscard]] std::optional<std::vector<std::string_view>> allowed_subjects(
    const models::SqlTestFact& block, const std::optional<std::vector<Components>>& model_parents) {
    std::vector<std::string_view> allowed;
    if (block.mode != models::SqlTestMode::Model) {
        if (block.tested_resources.empty()) {
            return std::nullopt;
        }
        for (const models::TestedResource& tested : block.tested_resources) {
            allowed.emplace_back(tested.name);
        }
        return allowed;
    }
    if (block.target_model_names.empty()) {
        return std::nullopt;
    }
    if (block.target_model_names.size() == 1) {
        allowed.emplace_back(block.target_model_names.front());
        return allowed;
    }
    if (!model_parents) {
        return std::nullopt;
    }
    const Components common = common_components(*model_parents);
    allowed.push_back(common.empty() ? pipeline_subject : common.back());
    return allowed;
}

[[nodiscard]] bool has_piece(std::string_view slugged, std::string_view piece) {
    for (std::size_t start = 0;;) {
        const std::size_t end = slugged.find('_', start);
        if (slugged.substr(start, end - start) == piece) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start = end + 1;
    }
}

[[nodiscard]] bool subject_identifies(std::string_view subject_slug,
                                      const std::vector<std::string_view>& allowed) {
    return std::ranges::any_of(allowed, [&](std::string_view subject) {
        const std::string allowed_slug = slug(subject);
        return allowed_slug == subject_slug ||
               (allowed_slug == pipeline_subject && has_piece(subject_slug, pipeline_subject));
    });
}

[[nodiscard]] std::string joined(const std::vector<std::string_view>& texts,
                                 std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.append(texts[i]);
    }
    return out;
}

}  // namespace

// Flags a unit test or scenario filed outside its canonical root, where the tooling that
// discovers tests does not look.
//   fails: tests/unitx/a.sql, or tests/unit/a.sql under the root "tests"
//   passes: tests/unit/sales/test_orders.sql under the root "tests/unit"
void check_canonical_roots(const models::RuleMetadata& rule, const SortedFacts& facts,
                           FaultCollector& collector) {
    for (const models::SqlTestFact* block : facts.blocks) {
        if (!beneath(block->ownership_root, block->source_path, unit_root)) {
            collector.push(
                path_fault(block->source_path, rule,
                           text::fill("unit test block {} is outside the canonical {}/ root",
                                      block->block_index, unit_root),
                           text::fill("Move this unit test beneath {}/.", unit_root)));
        }
    }
    for (const models::SqlScenarioFact* scenario : facts.scenarios) {
        if (!beneath(scenario->ownership_root, scenario->source_path, scenario_root)) {
            collector.push(
                path_fault(scenario->source_path, rule,
                           text::fill("scenario is outside the canonical {}/ root", scenario_root),
                           text::fill("Move this scenario beneath {}/.", scenario_root)));
        }
    }
}

// Flags a file name that does not say what it tests: a reader finds a behavior by its file.
//   fails: test_Orders.sql; test_orders__late.sql named "orders: early shipments"
//   passes: test_orders__late_shipments.sql named "orders: late shipments are flagged"
void check_file_names(const models::RuleMetadata& rule, const SortedFacts& facts,
                      FaultCollector& collector) {
    for (const models::SqlTestFact* block : facts.blocks) {
        const std::string_view file_stem = stem(block->source_path);
        const std::optional<NameParts> parts = explicit_parts(*block);
        if (valid_unit_test_file_name(file_stem) && name_agrees(file_stem, parts)) {
            continue;
        }
        std::string remediation =
            parts ? text::fill("Rename this file to test_{}__{}.sql.", slug(parts->subject),
                               slug(parts->behavior))
                  : std::string("Rename this file to test_<subject>__<behavior>.sql.");
        collector.push(path_fault(
            block->source_path, rule,
            text::fill("unit test block {} filename does not follow test_<subject>__<behavior>.sql",
                       block->block_index),
            std::move(remediation)));
    }
    for (const models::SqlScenarioFact* scenario : facts.scenarios) {
        if (!valid_filename_parts(stem(scenario->source_path))) {
            collector.push(path_fault(scenario->source_path, rule,
                                      "scenario filename does not follow <subject>__<behavior>.sql",
                                      "Rename this file to <business subject>__<behavior>.sql."));
        }
    }
}

// Flags a unit test whose directory does not mirror what it tests, so tests stay findable
// next to the domain they cover.
//   fails: tests/unit/test_orders.sql for the model models/sales/orders.sql (root "models")
//   passes: tests/unit/sales/test_orders.sql for that model
void check_mirroring(const models::RuleMetadata& rule, const SortedFacts& facts,
                     const ScopeLookup& lookup, std::string_view pipeline_directory,
                     FaultCollector& collector) {
    for (std::size_t i = 0; i < facts.blocks.size(); ++i) {
        const models::SqlTestFact& block = *facts.blocks[i];
        const std::optional<std::string> expected =
            expected_directory(block, facts.model_parents[i], lookup, pipeline_directory);
        if (!expected || *expected == actual_directory(block.source_path)) {
            continue;
        }
        collector.push(
            path_fault(block.source_path, rule,
                       text::fill("unit test block {} resolves to resources mirrored by {}/",
                                  block.block_index, *expected),
                       text::fill("Move this test file beneath {}/.", *expected)));
    }
}

// Flags a unit-test block whose name is missing, unstructured, generic or about something other
// than its target: the name is what a failing run reports.
//   fails: "x: works", "order: ships" for the target orders
//   passes: "Orders: late shipments are flagged" for the target orders
void check_structured_names(const models::RuleMetadata& rule, const SortedFacts& facts,
                            FaultCollector& collector) {
    for (std::size_t i = 0; i < facts.blocks.size(); ++i) {
        const models::SqlTestFact& block = *facts.blocks[i];
        if (!block.explicit_name) {
            collector.push(
                name_fault(rule, block, "the TEST block has no explicit name", std::nullopt));
            continue;
        }
        const std::optional<NameParts> parts = structured_name(*block.explicit_name);
        if (!parts) {
            collector.push(name_fault(
                rule, block,
                "the TEST name must contain a nonempty subject and behavior separated by ':'",
                std::nullopt));
            continue;
        }
        const std::string subject_slug = slug(parts->subject);
        if (generic_slug(subject_slug) || generic(parts->behavior)) {
            collector.push(name_fault(
                rule, block, "the TEST name uses a generic subject or behavior", std::nullopt));
            continue;
        }
        const std::optional<std::vector<std::string_view>> allowed =
            allowed_subjects(block, facts.model_parents[i]);
        if (!allowed || subject_identifies(subject_slug, *allowed)) {
            continue;
        }
        collector.push(name_fault(
            rule, block,
            text::fill("the TEST subject '{}' does not identify its resolved target; expected {}",
                       parts->subject, joined(*allowed, " or ")),
            allowed->front()));
    }
}

// Flags a scenario whose description or file name is a placeholder: a scenario documents a
// business behavior.
//   fails: no description, "Basic", or the file checkout__case_2.sql
//   passes: checkout__refund_flow.sql described "refunds return the full amount"
void check_scenario_descriptions(const models::RuleMetadata& rule, const SortedFacts& facts,
                                 FaultCollector& collector) {
    for (const models::SqlScenarioFact* scenario : facts.scenarios) {
        const std::string_view description = scenario->description
                                                 ? text::trim_white_space(*scenario->description)
                                                 : std::string_view();
        const std::string_view behavior = after_double_underscore(stem(scenario->source_path));
        if (description.empty() || generic(description) || generic(behavior)) {
            collector.push(path_fault(
                scenario->source_path, rule,
                "scenario description or filename uses a generic case label",
                "Write a concrete business description and a <subject>__<behavior>.sql filename."));
        }
    }
}

models::Fault name_fault(const models::RuleMetadata& rule, const models::SqlTestFact& block,
                         std::string_view reason, std::optional<std::string_view> subject) {
    return path_fault(block.source_path, rule,
                      text::fill("unit test block {} {}", block.block_index, reason),
                      text::fill("Add name \"{}: <expected behavior>\" to this TEST header.",
                                 subject.value_or("<resolved subject>")));
}

}  // namespace vesk::rules::_helpers::sql_test_policy
