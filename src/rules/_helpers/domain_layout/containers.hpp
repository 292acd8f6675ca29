// The declaration container checks: public macros, enums and constants grouped by the role
// container directory (`role_root`) that holds them, and each container's shape, depth, bucket
// names, capacity and file-name prefixes checked in turn.
//
//   inspect_container(selected, request, faults);  // after the domain layout faults
#pragma once

#include <string_view>
#include <vector>

#include "models/evaluate_request.hpp"
#include "models/scope/declarations.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::domain_layout {

// One declaration placed in its role container; the views point into the request.
struct ContainerEntry {
    std::string_view file_path;
    // The bucket directories between the container and the file: none when `bucket_path` is
    // absent, one empty component when it is "".
    std::vector<std::string_view> bucket_components;
    // The file name without its last extension: ".env" gives "", "orders.daily.sql"
    // "orders.daily".
    std::string_view stem;
    models::DeclarationKind declaration_kind = models::DeclarationKind::Macro;

    [[nodiscard]] bool grouped() const { return !bucket_components.empty(); }
    // The bucket components as the one text they were read from ("" for a direct entry).
    [[nodiscard]] std::string_view bucket_text() const;
};

// The container faults (VTRVH301 to VTRVH305), container by container in byte order of the
// `role_root`.
void inspect_container(const SelectedRuleMap& selected, const models::EvaluateRequest& request,
                       FaultCollector& faults);

}  // namespace vesk::rules::_helpers::domain_layout
