/*
 * Resolves threshold values: the configured or built-in default value of a name, the compiled glob
 * set of each threshold override, and a per-model value in which matching overrides replace the
 * configured one in turn.
 */
#include "rules/_helpers/thresholds.hpp"

#include <string>
#include <utility>

#include "glob/main.hpp"
#include "rules/main.hpp"

namespace vesk::rules {

std::uint32_t _helpers::configured_threshold(const models::VeskConfig& config,
                                             models::ThresholdName name) {
    // The thresholds map is keyed by the name's text, so the enum is turned into a std::string for
    // the look-up.
    const auto found = config.thresholds.find(std::string(models::to_text(name)));
    return found == config.thresholds.end() ? models::threshold_default(name) : found->second;
}

std::expected<std::vector<ResolvedThresholdOverride>, std::string> resolve_threshold_overrides(
    std::span<const models::ThresholdOverride> overrides) {
    std::vector<ResolvedThresholdOverride> resolved;
    resolved.reserve(overrides.size());
    for (const models::ThresholdOverride& entry : overrides) {
        // All of an override's patterns compile into one set. The first override that fails ends
        // the call, and the overrides resolved before it are discarded.
        auto set = glob::GlobSet::compile(entry.paths, glob::Options::defaults());
        if (!set) {
            return std::unexpected(set.error().message());
        }
        resolved.push_back(ResolvedThresholdOverride{std::move(*set), entry.thresholds});
    }
    return resolved;
}

std::uint32_t _helpers::model_threshold(const models::VeskConfig& config,
                                        std::span<const ResolvedThresholdOverride> overrides,
                                        models::ThresholdName name,
                                        std::string_view relative_path) {
    const std::string key(models::to_text(name));
    std::uint32_t required = configured_threshold(config, name);
    // Every override is visited with no early exit, so each later match overwrites an earlier one.
    for (const ResolvedThresholdOverride& entry : overrides) {
        // The name first: it is a map lookup, the path match walks the glob automaton.
        const auto named = entry.thresholds.find(key);
        if (named != entry.thresholds.end() && entry.glob_set.is_match(relative_path)) {
            required = named->second;
        }
    }
    return required;
}

}  // namespace vesk::rules
