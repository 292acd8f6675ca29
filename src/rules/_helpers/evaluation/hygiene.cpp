#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "json/writer.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/evaluation/first_model.hpp"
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

}  // namespace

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
