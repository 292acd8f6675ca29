// The ownership marker of a generated skill text: one line "<!-- tolvi-policy-skill-owner: "
// + canonical JSON of the ownership record + " -->", how to write it, find it, and splice it.
//
//   auto line = marker(ownership);              // std::expected<std::string, LifecycleError>
//   if (auto found = parse_marker(content)) { use(found->ownership, found->line); }
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"
#include "tolvi_policy/lifecycle/skill_models.hpp"

namespace tolvi_policy::lifecycle::_helpers {

inline constexpr std::string_view marker_prefix = "<!-- tolvi-policy-skill-owner: ";
inline constexpr std::string_view marker_suffix = " -->";

// The earlier ownership record (schema 1), which named no owner. It is only ever read, so that
// such a text can be reported as not owned.
struct LegacySkillOwnership {
    std::uint32_t schema = 1;
    std::string identity{};
    std::string input_fingerprint{};
    std::string content_fingerprint{};
};

// The single marker line of a text. `ownership` is absent for a schema-1 marker; `line` is the
// line as it stands in the text, without the carriage return that may have ended it.
struct ParsedMarker {
    std::optional<SkillOwnership> ownership;
    std::string line;
};

// The marker line of a record, without a line feed. Fails with `SerializationFailed` only when a
// field holds invalid UTF-8, which a host text never does.
[[nodiscard]] std::expected<std::string, LifecycleError> marker(const SkillOwnership& ownership);

// Every line of `text` that starts with the marker prefix, each without its carriage return.
// Lines are split at "\n" only; a blank before the prefix makes a line an ordinary one.
[[nodiscard]] std::vector<std::string_view> marker_lines(std::string_view text);

// The one well-formed marker of a text, or nothing: no marker, two markers, a line that does not
// end with the suffix, JSON that is not an object, a schema that is not 1 or 2 or any record
// fault. Never fails otherwise, whatever the text holds.
[[nodiscard]] std::optional<ParsedMarker> parse_marker(std::string_view text);

// The content, a line feed unless the content is non-empty and already ends with one, the
// marker line and a final line feed.
[[nodiscard]] std::string append_marker(std::string_view content, std::string_view line);

// `text` with the last occurrence of `needle` replaced, or nothing when it does not occur.
[[nodiscard]] std::optional<std::string> replace_last(std::string_view text,
                                                      std::string_view needle,
                                                      std::string_view replacement);

}  // namespace tolvi_policy::lifecycle::_helpers

template <>
struct vesk::json::Record<tolvi_policy::lifecycle::_helpers::LegacySkillOwnership> {
    using LegacySkillOwnership = tolvi_policy::lifecycle::_helpers::LegacySkillOwnership;
    static constexpr std::string_view name = "LegacySkillOwnership";
    static constexpr auto fields = std::tuple{
        json::field("schema", &LegacySkillOwnership::schema, json::required),
        json::field("identity", &LegacySkillOwnership::identity, json::required),
        json::field("input_fingerprint", &LegacySkillOwnership::input_fingerprint, json::required),
        json::field("content_fingerprint", &LegacySkillOwnership::content_fingerprint,
                    json::required),
    };
};
