// The evaluation road: one request in, the response text or one message out. Every step
// runs in a fixed order and the first failure ends the call with that step's message; cache
// files already written stay on disk.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "configuration/main.hpp"
#include "engine/_helpers/cache.hpp"
#include "engine/_helpers/evaluation.hpp"
#include "models/evaluate_request.hpp"
#include "models/evaluate_response.hpp"
#include "rules/main.hpp"
#include "rules/models.hpp"
#include "text/fill.hpp"

namespace vesk::engine::_helpers::evaluation {
namespace {

using Faults = std::vector<models::Fault>;

bool holds_project_facts(const rules::Selection& selection) {
    return std::ranges::any_of(selection, [](const models::RuleMetadata* rule) {
        return rule->project_wide || rule->custom || rule->code.starts_with("VTRVX");
    });
}

bool cache_is_on(const models::CacheConfig& cache, const rules::Selection& selection) {
    const bool any_custom = std::ranges::any_of(
        selection, [](const models::RuleMetadata* rule) { return rule->custom; });
    return cache.enabled && (!any_custom || cache.require_cacheable);
}

// A request text from this size on makes a call whose own freed records are worth handing back
// to the system. The hand-back walks every free block of the caller's heap, not of this call:
// beside a long-lived caller's gigabyte of half-freed blocks it takes about 80 ms, a hundred
// times a one-model call; and the pages handed back are faulted in again by the next call, which
// costs a warm call of 2,000 models (25 MB of request) about a quarter more CPU time.
//
// Below this size a call's peak keeps clear of twice its request plus 50 MB without them. Above
// it, a caller that holds the request as text and takes the response as a copy (the interpreter
// does both) peaks with this call's freed records still resident: read from a file and evaluated
// once, a fault-heavy request of 24 MiB - 1 byte peaked at that budget and one of 32 MiB - 1
// byte 3.4 MB above it. From 16 MiB on, the freed records go back before the response is written
// and its copy taken (10 MB under the budget at 16 MiB - 1 byte).
//
// A large call also hands back before its request is read. The caller's last response (up to
// 32 MiB) was one mapped block; the allocator, seeing it freed, raises its own limits, so that
// the next response of that size is carved from the heap and, once freed, stays resident at its
// top (the allocator keeps up to twice such a block there). Read beside it, a fault-heavy request
// of 4,500 to 5,500 models (57 to 70 MB) peaked up to 5% above twice the request plus 50 MB; so
// did the caller's own leftovers of reading the request beside a 24 MiB one. From about 75 MB on
// the response passes 32 MiB and goes back to the system as soon as it is freed.
constexpr std::size_t large_request_bytes = std::size_t{16} << 20;

// How much response text is written between two hand-backs of the faults written so far: each
// costs as much as the first, and the text written in between stays below the peak that the
// model loop reached.
constexpr std::size_t hand_back_stride = std::size_t{48} << 20;

// Hands the heap's free pages back to the system: freed small blocks otherwise stay resident,
// and the large blocks that come next are mapped apart from them.
void return_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The faults of every step in one list of exactly their number, each step's list freed as soon
// as it is moved over (a list grown by doubling would hold up to three times the records).
Faults join(std::vector<Faults>&& parts) {
    std::size_t total = 0;
    for (const Faults& part : parts) {
        total += part.size();
    }
    Faults faults;
    faults.reserve(total);
    for (Faults& part : parts) {
        faults.insert(faults.end(), std::make_move_iterator(part.begin()),
                      std::make_move_iterator(part.end()));
        Faults().swap(part);
    }
    return faults;
}

// Once a model's faults are in, nothing reads its SQL again: its room goes to the faults of the
// models after it.
void release_sql(models::Model& model) {
    std::string().swap(model.query_sql);
    std::string().swap(model.authored_sql);
}

// The request's models by relative path (bytes), request order breaking ties: the pointers
// all point into one vector, so their order is the request order.
std::vector<models::Model*> model_order(std::vector<models::Model>& models) {
    std::vector<models::Model*> ordered;
    ordered.reserve(models.size());
    for (models::Model& model : models) {
        ordered.push_back(&model);
    }
    std::ranges::sort(ordered, [](const models::Model* a, const models::Model* b) {
        const int order = a->relative_path.compare(b->relative_path);
        return order != 0 ? order < 0 : a < b;
    });
    return ordered;
}

std::expected<std::optional<std::string>, std::string> project_fingerprint(
    const models::EvaluateRequest& request, const rules::Selection& selection) {
    if (!holds_project_facts(selection)) {
        return std::nullopt;
    }
    if (request.project_fingerprint) {
        return std::optional<std::string>(
            fingerprint_request_facts(*request.project_fingerprint, request));
    }
    auto fingerprint = fingerprint_project(request.project_dir, request);
    if (!fingerprint) {
        return std::unexpected(std::move(fingerprint.error()));
    }
    return std::optional<std::string>(std::move(*fingerprint));
}

}  // namespace

std::expected<void, std::string> validate_suppression_codes(
    const models::VeskConfig& config, const std::vector<models::RuleMetadata>& catalogue) {
    // The catalogue is in code order, so both look-ups are binary searches.
    const auto first_not_below = [&](std::string_view text) {
        return std::ranges::lower_bound(
            catalogue, text, std::less<>{},
            [](const models::RuleMetadata& rule) -> std::string_view { return rule.code; });
    };
    std::vector<std::string_view> unknown;
    for (const models::RuleException& exception : config.rule_exceptions) {
        const auto found = first_not_below(exception.rule);
        if (found == catalogue.end() || found->code != exception.rule) {
            unknown.push_back(exception.rule);
        }
    }
    if (!unknown.empty()) {
        std::ranges::sort(unknown);
        const auto [last, end] = std::ranges::unique(unknown);
        unknown.erase(last, end);
        std::string joined;
        for (const std::string_view code : unknown) {
            joined += joined.empty() ? "" : ", ";
            joined += code;
        }
        return std::unexpected(text::fill("vesk exceptions target unknown rules: {}", joined));
    }
    for (const models::RuleIgnore& ignore : config.rule_ignores) {
        for (const std::string& selector : ignore.rules) {
            const auto found = first_not_below(selector);
            if (found == catalogue.end() || !std::string_view(found->code).starts_with(selector)) {
                return std::unexpected(
                    text::fill("vesk rule-ignore selector matches no rules: {}", selector));
            }
        }
    }
    return {};
}

void make_room_for_request(std::size_t request_bytes) {
    if (request_bytes >= large_request_bytes) {
        return_free_memory();
    }
}

std::expected<std::string, std::string> evaluate_request(models::EvaluateRequest request,
                                                         std::size_t request_bytes) {
    if (request.version != rules::supported_request_version) {
        return std::unexpected(text::fill("unsupported vesk native API version {}; expected {}",
                                          request.version, rules::supported_request_version));
    }
    const models::VeskConfig& config = request.config;
    if (auto valid = configuration::validate(config); !valid) {
        return std::unexpected(std::move(valid.error()));
    }
    auto catalogue = rules::with_custom(request.custom_rules);
    if (!catalogue) {
        return std::unexpected(std::move(catalogue.error()));
    }
    auto selection = rules::select(*catalogue, config.select, config.ignore);
    if (!selection) {
        return std::unexpected(std::move(selection.error()));
    }
    if (auto known = validate_suppression_codes(config, *catalogue); !known) {
        return std::unexpected(std::move(known.error()));
    }
    auto ruleset_fingerprint = rules::fingerprint(*selection, config);
    if (!ruleset_fingerprint) {
        return std::unexpected(std::move(ruleset_fingerprint.error()));
    }
    const rules::SelectedRuleMap selected = rules::selected_rule_map(*selection);
    auto custom_faults = evaluate_custom_rules(request, selected);
    if (!custom_faults) {
        return std::unexpected(std::move(custom_faults.error()));
    }
    auto overrides = rules::resolve_threshold_overrides(config.threshold_overrides);
    if (!overrides) {
        return std::unexpected(std::move(overrides.error()));
    }

    models::EvaluateResponse response;
    response.ruleset_fingerprint = std::move(*ruleset_fingerprint);
    if (selection->empty()) {
        if (auto paths = validate_exception_paths(request); !paths) {
            return std::unexpected(std::move(paths.error()));
        }
        if (auto suppressed = suppress_faults(request, *selection, {}); !suppressed) {
            return std::unexpected(std::move(suppressed.error()));
        }
        return models::write_evaluate_response(response);
    }

    auto project = project_fingerprint(request, *selection);
    if (!project) {
        return std::unexpected(std::move(project.error()));
    }
    std::optional<cache::Cache> model_cache;
    if (cache_is_on(config.cache, *selection)) {
        model_cache.emplace(std::filesystem::path(request.project_dir) / "target/vesk-cache");
    }

    auto project_faults = rules::evaluate_project(selected, request);
    if (!project_faults) {
        return std::unexpected(std::move(project_faults.error()));
    }
    // Each model's faults as they came, joined once their number is known.
    std::vector<Faults> parts;
    parts.reserve(request.models.size() + 2);
    parts.push_back(std::move(*project_faults));

    const std::vector<models::Model*> ordered = model_order(request.models);
    for (std::size_t position = 0; position < ordered.size(); ++position) {
        models::Model& model = *ordered[position];
        std::optional<std::string> identity;
        if (model_cache) {
            auto computed = model_cache_identity(model, response.ruleset_fingerprint, *project);
            if (!computed) {
                return std::unexpected(std::move(computed.error()));
            }
            identity = std::move(*computed);
            auto cached = model_cache->get(model.relative_path, *identity);
            if (!cached) {
                return std::unexpected(std::move(cached.error()));
            }
            if (*cached) {
                Faults served =
                    cached_model_faults(std::move(**cached), position, config, selected, request);
                parts.push_back(std::move(served));
                release_sql(model);
                ++response.cache_hits;
                continue;
            }
        }
        auto evaluated =
            rules::evaluate_model(model, config, selected, request, *overrides, position == 0);
        if (!evaluated) {
            return std::unexpected(std::move(evaluated.error()));
        }
        if (model_cache) {
            if (auto stored = model_cache->put(model.relative_path, *identity, *evaluated);
                !stored) {
                return std::unexpected(std::move(stored.error()));
            }
        }
        parts.push_back(std::move(*evaluated));
        release_sql(model);
        ++response.cache_misses;
    }
    parts.push_back(std::move(*custom_faults));
    // The models' SQL is gone: in a large call its pages go back before the joined list is taken.
    const bool large = request_bytes >= large_request_bytes;
    if (large) {
        return_free_memory();
    }
    Faults faults = join(std::move(parts));

    if (auto paths = validate_exception_paths(request); !paths) {
        return std::unexpected(std::move(paths.error()));
    }
    auto suppressed = suppress_faults(request, *selection, std::move(faults));
    if (!suppressed) {
        return std::unexpected(std::move(suppressed.error()));
    }
    response.faults = std::move(*suppressed);
    response.evaluated_models = request.models.size();
    // The request's records are of no more use: gone before the response text is written, so
    // the two are never held at once.
    request = {};
    if (!large) {
        return models::write_evaluate_response(std::move(response),
                                               std::numeric_limits<std::size_t>::max(), [] {});
    }
    // A large call hands its freed records back first, then the room of the faults as they are
    // written, so the response text takes the place of the faults rather than joining them.
    return_free_memory();
    return models::write_evaluate_response(std::move(response), hand_back_stride,
                                           return_free_memory);
}

}  // namespace vesk::engine::_helpers::evaluation
