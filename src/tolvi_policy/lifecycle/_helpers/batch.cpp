#include "tolvi_policy/lifecycle/_helpers/batch.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "text/fill.hpp"
#include "text/trim.hpp"
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"
#include "tolvi_policy/lifecycle/_helpers/paths.hpp"

namespace tolvi_policy::lifecycle::_helpers {

namespace {

namespace json = vesk::json;
using vesk::text::is_blank;

std::vector<std::string> sorted_unique(std::span<const std::string> texts) {
    std::vector<std::string> sorted(texts.begin(), texts.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// Elements that are not texts first, in their order, then texts by bytes; adjacent repeats go.
// (Partitioned by hand: the standard stable algorithms use a buffer API that clang deprecates.)
void sort_capabilities(json::Array& capabilities) {
    json::Array others;
    json::Array texts;
    for (json::Value& capability : capabilities) {
        (capability.as_string() == nullptr ? others : texts).push_back(std::move(capability));
    }
    std::sort(texts.begin(), texts.end(), [](const json::Value& a, const json::Value& b) {
        return *a.as_string() < *b.as_string();
    });
    others.insert(others.end(), std::make_move_iterator(texts.begin()),
                  std::make_move_iterator(texts.end()));
    others.erase(std::unique(others.begin(), others.end()), others.end());
    capabilities = std::move(others);
}

}  // namespace

std::expected<std::vector<std::string>, LifecycleError> check_batch(
    std::uint32_t schema_version, std::span<const std::string> required_capabilities,
    const RuntimeIdentity& identity, std::span<const std::string_view> input_paths,
    std::span<const std::string> supported_capabilities) {
    constexpr std::uint32_t understood_schema = 1;
    if (schema_version != understood_schema) {
        return std::unexpected(
            LifecycleError::UnsupportedBatchSchema{schema_version, understood_schema});
    }
    for (const std::string* text : {&identity.producer, &identity.fact_schema, &identity.runtime,
                                    &identity.rule_pack, &identity.configuration}) {
        if (is_blank(*text)) {
            return std::unexpected(LifecycleError::InvalidInput{
                "analysis batch version identities must be non-empty"});
        }
    }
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
        if (!seen_paths.insert(path).second) {
            return std::unexpected(LifecycleError::InvalidInput{
                vesk::text::fill("duplicate analysis input path: {}", path)});
        }
    }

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
    return supported;
}

std::string batch_value_fingerprint(json::Value request,
                                    std::span<const std::string> sorted_supported) {
    if (json::Object* object = request.as_object()) {
        if (json::Value* required = object->find("required_capabilities")) {
            if (json::Array* capabilities = required->as_array()) {
                sort_capabilities(*capabilities);
            }
        }
        // Versions the layout of the hashed identity, so that a new layout never matches a
        // cache entry written under an old one.
        object->insert_or_assign("cache_identity_schema", json::Value(2u));
        json::Array supported;
        supported.reserve(sorted_supported.size());
        for (const std::string& capability : sorted_supported) {
            supported.emplace_back(capability);
        }
        object->insert_or_assign("supported_capabilities", json::Value(std::move(supported)));
    }
    return fingerprint(request);
}

}  // namespace tolvi_policy::lifecycle::_helpers
