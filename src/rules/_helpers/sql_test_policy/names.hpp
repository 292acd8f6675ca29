// The naming vocabulary of SQL unit tests and scenarios: the slug of a name, the generic labels
// a test must not hide behind, the subject__behavior file-name grammar, and the texts derived
// from a source path and from a "subject: behavior" test name.
//
//   if (generic(subject) || slug(subject) != slug(target)) { ... }
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesk::rules::_helpers::sql_test_policy {

// The text lower-cased (full Unicode mapping), every run of characters that are neither
// alphabetic nor numeric between two that are turned into one "_", and such runs at either end
// dropped: "Orders - Daily!" gives "orders_daily", "!!!" the empty text.
[[nodiscard]] std::string slug(std::string_view text);

// True when the slug is a placeholder label ("scenario", "works", "basic", "test", "case") or
// "case_" followed by ASCII digits only ("case_12"; not "case_٣").
[[nodiscard]] bool generic(std::string_view text);

// `generic` for a text that is already a slug.
[[nodiscard]] bool generic_slug(std::string_view slugged);

// True when the text splits at its first "__" into two non-empty parts that are each their own
// slug (lower-case words joined by single "_").
[[nodiscard]] bool valid_filename_parts(std::string_view text);

// The text after the last "/" of a path (the whole path without one). A backslash is an
// ordinary character.
[[nodiscard]] std::string_view file_name(std::string_view path);

// The file name of a path without a final ".sql" (exactly that; ".SQL" and ".yml" stay).
[[nodiscard]] std::string_view stem(std::string_view path);

// The text after the first "__", or the empty text when there is none.
[[nodiscard]] std::string_view after_double_underscore(std::string_view text);

// A test name split at its first ":", both sides trimmed of Unicode white space.
struct NameParts {
    std::string_view subject;
    std::string_view behavior;
};

// The trimmed subject and behavior, or none when the name has no ":" or either side is empty
// once trimmed.
[[nodiscard]] std::optional<NameParts> structured_name(std::string_view name);

}  // namespace vesk::rules::_helpers::sql_test_policy
