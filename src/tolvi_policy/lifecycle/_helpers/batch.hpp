// The parts of checking an analysis batch that do not depend on the fact record: the checks in
// their fixed order and the fingerprint of the batch once it is written as a JSON value.
//
//   auto supported = check_batch(request.schema_version, ..., input_paths, supported);
//   std::string id = batch_value_fingerprint(json::to_value(request), *supported);
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "tolvi_policy/lifecycle/batch_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// Schema, identity texts, capabilities (required, then supported), input paths (valid and
// unique), missing capabilities; the first failure wins. Returns the supported capabilities
// sorted by bytes without repeats.
[[nodiscard]] std::expected<std::vector<std::string>, LifecycleError> check_batch(
    std::uint32_t schema_version, std::span<const std::string> required_capabilities,
    const RuntimeIdentity& identity, std::span<const std::string_view> input_paths,
    std::span<const std::string> supported_capabilities);

// The fingerprint of a batch written as a JSON object: its required capabilities sorted without
// repeats, with "cache_identity_schema" 2 and the sorted supported capabilities added, hashed in
// canonical form.
[[nodiscard]] std::string batch_value_fingerprint(vesk::json::Value request,
                                                  std::span<const std::string> sorted_supported);

}  // namespace tolvi_policy::lifecycle::_helpers
