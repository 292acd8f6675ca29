/*
 * Validates an analysis batch request in a fixed order and returns the first failure as a
 * LifecycleError. On success it yields the supported capabilities sorted and without repeats.
 * sorted_unique prepares both capability lists, so the missing-capability check and the result
 * work on byte-sorted copies rather than on the caller's order.
 */
#include "tolvi_policy/lifecycle/_helpers/batch.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "text/fill.hpp"
#include "text/trim.hpp"
#include "tolvi_policy/lifecycle/_helpers/paths.hpp"

namespace tolvi_policy::lifecycle::_helpers {

using vesk::text::is_blank;

std::expected<std::vector<std::string>, LifecycleError> check_batch(
    std::uint32_t schema_version, std::span<const std::string> required_capabilities,
    const RuntimeIdentity& identity, std::span<const std::string_view> input_paths,
    std::span<const std::string> supported_capabilities) {
    constexpr std::uint32_t understood_schema = 1;
    // Only schema 1 is accepted; the error carries both the received number and the understood
    // one.
    if (schema_version != understood_schema) {
        return std::unexpected(
            LifecycleError::UnsupportedBatchSchema{schema_version, understood_schema});
    }
    // A text made only of white space counts as empty, so "  " fails just as "" does.
    for (const std::string* text : {&identity.producer, &identity.fact_schema, &identity.runtime,
                                    &identity.rule_pack, &identity.configuration}) {
        if (is_blank(*text)) {
            return std::unexpected(LifecycleError::InvalidInput{
                "analysis batch version identities must be non-empty"});
        }
    }
    // Required capabilities are checked before supported ones; one blank entry in either list
    // fails the whole batch.
    for (const auto capabilities : {required_capabilities, supported_capabilities}) {
        if (std::any_of(capabilities.begin(), capabilities.end(),
                        [](const std::string& capability) { return is_blank(capability); })) {
            return std::unexpected(
                LifecycleError::InvalidInput{"analysis capabilities must be non-empty"});
        }
    }
    std::unordered_set<std::string_view> seen_paths;
    for (const std::string_view path : input_paths) {
        if (auto valid = validate_repository_path(path); !valid) {
            return std::unexpected(std::move(valid.error()));
        }
        // Paths are compared byte for byte after each has passed validate_repository_path; the
        // first repeat is reported with its text.
        if (!seen_paths.insert(path).second) {
            return std::unexpected(LifecycleError::InvalidInput{
                vesk::text::fill("duplicate analysis input path: {}", path)});
        }
    }

    // Both lists are sorted without repeats, so binary_search applies and a capability required
    // twice is listed as missing only once.
    std::vector<std::string> supported = sorted_unique(supported_capabilities);
    std::vector<std::string> missing;
    for (const std::string& capability : sorted_unique(required_capabilities)) {
        if (!std::binary_search(supported.begin(), supported.end(), capability)) {
            missing.push_back(capability);
        }
    }
    if (!missing.empty()) {
        return std::unexpected(LifecycleError::MissingCapabilities{std::move(missing)});
    }
    // The result is the sorted, deduplicated supported list, not the caller's order.
    return supported;
}

std::vector<std::string> sorted_unique(std::span<const std::string> texts) {
    std::vector<std::string> sorted(texts.begin(), texts.end());
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only adjacent repeats, which is why sorting comes first; {"b","a","b"}
    // becomes {"a","b"}.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

}  // namespace tolvi_policy::lifecycle::_helpers
