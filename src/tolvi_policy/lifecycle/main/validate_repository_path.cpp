/*
 * Exposes the shared path helper unchanged, so callers and the library apply one rule.
 */
#include "tolvi_policy/lifecycle/main/validate_repository_path.hpp"

#include "tolvi_policy/lifecycle/_helpers/paths.hpp"

namespace tolvi_policy::lifecycle {

std::expected<void, LifecycleError> validate_repository_path(std::string_view path) {
    return _helpers::validate_repository_path(path);
}

}  // namespace tolvi_policy::lifecycle
