// The hygiene checks: enum values and numbers written by hand where a named declaration belongs
// (per comparison of the model query), and, in the first model's evaluation only, duplicate
// enum domains and public declarations outside a domain folder.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "json/writer.hpp"
#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/evaluation/first_model.hpp"
#include "rules/_helpers/evaluation/needle_search.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::evaluation {

namespace {

void append_sized(std::string& out, std::string_view text) {
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

// The enum domain of a declaration as one text: its (member name, member value) pairs sorted,
// each part length-prefixed so that no two different lists share a key. A value is rendered as
// compact JSON, which keeps its kind and its object key order: 1, 1.0 and "1" stay apart.
std::string enum_domain_key(const models::Declaration& declaration) {
    std::vector<std::pair<std::string_view, std::string>> members;
    members.reserve(declaration.members.size());
    for (const models::DeclarationMember& member : declaration.members) {
        members.emplace_back(member.name, json::write_compact(member.value));
    }
    std::ranges::sort(members);
    std::string key;
    for (const auto& [name, rendering] : members) {
        append_sized(key, name);
        append_sized(key, rendering);
    }
    return key;
}

// -1, 0 and 1 need no name.
bool self_explanatory(std::string_view number) {
    return number == "0" || number == "1" || number == "-1";
}

using StringList = std::vector<std::string>;

// The literals whose presence in the authored SQL the literal checks ask about: the string
// values of comparisons that concern an enum, and the numbers that are not self-explanatory.
// Each shared list of a walk is read once, however many nested comparisons slice it, and each
// distinct text becomes one needle.
class LiteralNeedles {
  public:
    // Marks the fact's string values as asked about.
    void ask_strings(const ValueSlice<std::string>& slice) {
        if (slice.empty()) {
            return;
        }
        std::vector<int>& starts = coverage_[slice.list()];
        starts.resize(slice.list()->size() + 1);
        ++starts[slice.first_index()];
        --starts[slice.end_index()];
    }

    // Marks the whole list the fact's numbers come from as asked about.
    void ask_numbers(const ValueSlice<std::string>& slice) {
        if (slice.list() != nullptr && numbers_.insert(slice.list()).second) {
            for (const std::string& number : *slice.list()) {
                if (!self_explanatory(number)) {
                    static_cast<void>(search_.add(number));
                }
            }
        }
    }

    // Searches the text once for every needle asked about.
    const NeedleSearch& run(std::string_view text) {
        for (const auto& [list, starts] : coverage_) {
            int depth = 0;
            for (std::size_t i = 0; i < list->size(); ++i) {
                depth += starts[i];
                if (depth > 0) {
                    static_cast<void>(search_.add((*list)[i]));
                }
            }
        }
        search_.run(text);
        return search_;
    }

  private:
    // Per string list, +1 where a slice asked about starts and -1 where it ends.
    std::unordered_map<const StringList*, std::vector<int>> coverage_;
    std::unordered_set<const StringList*> numbers_;
    NeedleSearch search_;
};

}  // namespace

// VTRVH001 and VTRVH002, per comparison of every SELECT, in order. A decision on an enum column
// must compare with a declared member, not a hand-written value, and a threshold must be a
// named constant. Fails: status = 'paid' with 'paid' in the authored SQL, amount > 100;
// passes: status = @enum("order_status").PAID, amount > 0.
//
// Whether a literal occurs in the authored SQL is asked of many literals; all of them are
// collected first and found in one pass over the text, and each comparison is then answered
// from per-list indexes (`EntryQuestion`), so nested comparison chains stay linear.
void evaluate_literal_rules(Context& context) {
    const models::RuleMetadata* named_enum = selected_rule(context.selected, "VTRVH001");
    const models::RuleMetadata* named_number = selected_rule(context.selected, "VTRVH002");
    if (named_enum == nullptr && named_number == nullptr) {
        return;
    }
    const models::Model& model = context.model;
    const std::vector<SelectFacts>& selects = context.select_facts();
    const std::unordered_set<std::string_view> enum_columns(model.enum_columns.begin(),
                                                            model.enum_columns.end());
    const bool asks_enums = named_enum != nullptr && !enum_columns.empty();

    EntryQuestion<std::string> names_enum_column(
        [&](const std::string& identifier) { return enum_columns.contains(identifier); });
    // An enum column inside a function, read from elsewhere than the SELECT's own source side.
    EntryQuestion<ColumnFact> normalizes_enum_column(
        [&](const ColumnFact& column, const SourceContext& source) {
            if (!enum_columns.contains(column.column)) {
                return false;
            }
            return column.qualifier ? !source.source_relations.contains(*column.qualifier)
                                    : !source.single_source;
        });

    LiteralNeedles needles;
    std::vector<bool> concerns_enum;
    for (const SelectFacts& select : selects) {
        for (const ComparisonFact& comparison : select.comparisons) {
            const bool concerns = asks_enums && names_enum_column.any(comparison.identifiers());
            concerns_enum.push_back(concerns);
            if (concerns) {
                needles.ask_strings(comparison.string_values());
            }
            if (named_number != nullptr) {
                needles.ask_numbers(comparison.numeric_values());
            }
        }
    }
    const NeedleSearch& written = needles.run(model.authored_sql);
    EntryQuestion<std::string> literal_written(
        [&](const std::string& literal) { return written.occurs(literal); });
    EntryQuestion<std::string> number_written([&](const std::string& number) {
        return !self_explanatory(number) && written.occurs(number);
    });

    std::size_t index = 0;
    for (const SelectFacts& select : selects) {
        for (const ComparisonFact& comparison : select.comparisons) {
            if (concerns_enum[index++] &&
                (literal_written.any(comparison.string_values()) ||
                 normalizes_enum_column.any(comparison.wrapped_columns()) ||
                 comparison.wrapped_string)) {
                context.collector.push(fault(*named_enum, model, comparison.position));
            }
            if (named_number != nullptr && number_written.any(comparison.numeric_values())) {
                context.collector.push(fault(*named_number, model, comparison.position));
            }
        }
    }
}

// VTRVH101: two enums with the same members and values are one domain declared twice, and the
// copies drift apart. Each declaration is compared with the latest earlier one of its domain, so
// a third copy names the second. Fails: enums status {a: 1} and state {a: 1}; passes: status
// {a: 1} and state {a: "1"}.
void duplicate_enums(const models::EvaluateRequest& request, const models::RuleMetadata& rule,
                     FaultCollector& collector) {
    std::unordered_map<std::string, const models::Declaration*> latest;
    const auto visit = [&](const models::Declaration& declaration) {
        auto [entry, inserted] = latest.try_emplace(enum_domain_key(declaration), &declaration);
        if (!inserted) {
            collector.push(
                path_fault(declaration.relative_path, rule,
                           text::fill("enum {} duplicates {}", text::quoted(declaration.name),
                                      text::quoted(entry->second->name)),
                           rule.remediation));
            entry->second = &declaration;
        }
    };
    for (const models::Declaration& declaration : request.public_enums) {
        visit(declaration);
    }
    for (const models::Model& model : request.models) {
        for (const models::Declaration& declaration : model.enum_declarations) {
            visit(declaration);
        }
    }
}

// VTRVH201: public declarations belong under <kind>/<domain>/ so that each domain owns its
// enums and constants. Fails: enums/status with domains [finance]; passes:
// enums/finance/status.
void declaration_domain_placement(const models::EvaluateRequest& request,
                                  std::span<const std::string> domains,
                                  const models::RuleMetadata& rule, FaultCollector& collector) {
    const std::unordered_set<std::string_view> known(domains.begin(), domains.end());
    std::string folders = domains.empty() ? "<domain>" : "";
    for (std::size_t i = 0; i < domains.size(); ++i) {
        if (i > 0) {
            folders += '|';
        }
        folders += domains[i];
    }

    const auto visit = [&](const models::Declaration& declaration) {
        const std::string_view path = declaration.relative_path;
        const std::size_t first_slash = path.find('/');
        const std::string_view first = path.substr(0, first_slash);
        if (first_slash != std::string_view::npos) {
            const std::string_view rest = path.substr(first_slash + 1);
            const std::size_t second_slash = rest.find('/');
            if (second_slash != std::string_view::npos &&
                (domains.empty() || known.contains(rest.substr(0, second_slash)))) {
                return;
            }
        }
        collector.push(path_fault(
            declaration.relative_path, rule,
            text::fill("public declaration {} has no configured domain folder",
                       text::quoted(declaration.name)),
            text::fill("Move this declaration under {}/{}/ at this file path.", first, folders)));
    };
    for (const models::Declaration& declaration : request.public_enums) {
        visit(declaration);
    }
    for (const models::Declaration& declaration : request.public_constants) {
        visit(declaration);
    }
}

}  // namespace vesk::rules::_helpers::evaluation
