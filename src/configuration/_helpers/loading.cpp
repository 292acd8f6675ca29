#include "configuration/_helpers/loading.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "configuration/_helpers/toml_conversions.hpp"
#include "configuration/_helpers/toml_parsing.hpp"
#include "configuration/main.hpp"
#include "files/main.hpp"
#include "json/main.hpp"
#include "text/fill.hpp"
#include "text/utf8.hpp"

namespace vesk::configuration {

namespace _helpers {

namespace {

using Loaded = std::expected<std::string, std::string>;

constexpr std::string_view project_file_name = "vantorel_project.toml";

constexpr std::array<std::string_view, 18> config_keys{
    "select",
    "ignore",
    "thresholds",
    "threshold_overrides",
    "rule_options",
    "rule_exceptions",
    "rule_ignores",
    "select_star_allow",
    "rule_paths",
    "rule_modules",
    "domains",
    "approved_source_tokens",
    "retired_source_tokens",
    "cte_name_whitelist",
    "cte_name_denylist",
    "sql_tests",
    "layout",
    "cache",
};

struct EntryKeys {
    std::string_view setting;
    std::array<std::string_view, 3> keys;
    std::size_t count;
};

// The list settings whose table entries must name every key, in the order they are tested.
constexpr std::array<EntryKeys, 4> entry_keys{{
    {"rule_exceptions", {"rule", "path", "reason"}, 3},
    {"rule_ignores", {"rules", "paths", "reason"}, 3},
    {"select_star_allow", {"paths", "reason", ""}, 2},
    {"threshold_overrides", {"paths", "thresholds", "reason"}, 3},
}};

std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

// Every key of the table that the configuration does not declare, in key order (the table is
// already sorted), all at once.
std::optional<std::string> unknown_keys(const TomlTable& vesk) {
    std::string listed;
    for (const TomlEntry& entry : vesk) {
        if (std::find(config_keys.begin(), config_keys.end(), entry.key) == config_keys.end()) {
            listed += listed.empty() ? "" : ", ";
            listed += entry.key;
        }
    }
    if (listed.empty()) {
        return std::nullopt;
    }
    return text::fill("unknown vesk config keys: {}", listed);
}

// A table entry of a list setting must hold every key of its record, whatever the value; an
// entry written in array form is left to the typed read.
std::optional<std::string> missing_entry_key(const TomlTable& vesk) {
    for (const EntryKeys& setting : entry_keys) {
        const TomlValue* list = find_entry(vesk, setting.setting);
        if (list == nullptr || !list->is(TomlKind::Array)) {
            continue;
        }
        for (const TomlValue& entry : list->as_array()) {
            if (!entry.is(TomlKind::Table)) {
                continue;
            }
            for (std::size_t i = 0; i < setting.count; ++i) {
                if (find_entry(entry.as_table(), setting.keys[i]) == nullptr) {
                    return text::fill("vesk.{}.{} must be a non-empty value", setting.setting,
                                      setting.keys[i]);
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string project_file_path(std::string_view project_dir) {
    std::string path(project_dir);
    if (!path.empty() && !path.ends_with('/')) {
        path += '/';
    }
    path += project_file_name;
    return path;
}

std::expected<std::string, std::string> read_text_file(const std::string& path) {
    // Read only as a regular file, and only as far as its size: the project directory may hold
    // a link to a device or an endless pseudo file in its place.
    auto content = files::read_regular_file(path, max_project_file_bytes);
    if (!content) {
        return std::unexpected(content.error().text());
    }
    return std::move(*content);
}

}  // namespace _helpers

std::expected<std::string, std::string> load_config_json(std::string_view project_dir) {
    using namespace _helpers;

    const std::string path = project_file_path(project_dir);
    const auto load_failure = [&](std::string_view detail) {
        return fail(text::fill("could not load vesk config from {}: {}", path, detail));
    };

    auto content = read_text_file(path);
    if (!content) {
        return load_failure(content.error());
    }
    if (!text::is_valid_utf8(*content)) {
        return load_failure("stream did not contain valid UTF-8");
    }
    auto vesk = parse_toml_key(*content, "vesk");
    if (!vesk) {
        return load_failure(vesk.error());
    }

    models::VeskConfig config{};
    if (vesk->has_value()) {
        const TomlValue& table = **vesk;
        if (!table.is(TomlKind::Table)) {
            return fail("vesk must be a table");
        }
        if (auto unknown = unknown_keys(table.as_table())) {
            return fail(std::move(*unknown));
        }
        if (auto missing = missing_entry_key(table.as_table())) {
            return fail(std::move(*missing));
        }
        auto read = read_toml(table, config);
        if (!read) {
            return fail("invalid vesk config: " + read.error().text());
        }
    }
    if (auto valid = validate(config); !valid) {
        return fail(std::move(valid.error()));
    }
    return json::write_compact(config);
}

}  // namespace vesk::configuration
