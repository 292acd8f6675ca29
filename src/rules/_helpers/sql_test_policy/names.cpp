/*
 * Implements the naming helpers. slug normalises a name into lower-case alphabetic or numeric runs
 * joined by "_", and generic_slug, valid_filename_parts and the callers' comparisons build on it.
 * ASCII bytes are classified directly, while other bytes are decoded as UTF-8 and classified with
 * the Unicode helpers after lower-casing. The path and name helpers return views into their
 * argument, so they are valid only as long as it is.
 */
#include "rules/_helpers/sql_test_policy/names.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "text/trim.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vesk::rules::_helpers::sql_test_policy {

namespace {

constexpr std::string_view sql_extension = ".sql";
constexpr std::array<std::string_view, 5> generic_labels = {"scenario", "works", "basic", "test",
                                                            "case"};

[[nodiscard]] constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Builds a slug one kept character at a time: a separator only marks that an "_" is owed, and
// it is paid when the next kept character arrives, so none lands at either end.
class SlugBuilder {
  public:
    explicit SlugBuilder(std::size_t size_hint) { out_.reserve(size_hint); }

    void keep_ascii(char c) {
        settle();
        out_.push_back(c);
    }
    void keep(char32_t code_point) {
        settle();
        text::append_utf8(out_, code_point);
    }
    // A separator before any kept character owes nothing, which drops leading runs. Repeated
    // separators only reset the same flag, so a run yields one "_". A trailing run stays owed and
    // is never paid, so nothing is appended at the end.
    void separate() { owed_separator_ = !out_.empty(); }

    [[nodiscard]] std::string take() && { return std::move(out_); }

  private:
    void settle() {
        if (owed_separator_) {
            out_.push_back('_');
            owed_separator_ = false;
        }
    }

    std::string out_;
    bool owed_separator_ = false;
};

}  // namespace

std::string slug(std::string_view text) {
    SlugBuilder built(text.size());
    std::u32string lowered;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            // In ASCII exactly the letters and digits are alphabetic or numeric.
            if (byte >= 'A' && byte <= 'Z') {
                built.keep_ascii(static_cast<char>(byte - 'A' + 'a'));
            } else if ((byte >= 'a' && byte <= 'z') || is_ascii_digit(static_cast<char>(byte))) {
                built.keep_ascii(static_cast<char>(byte));
            } else {
                built.separate();
            }
            ++at;
            continue;
        }
        // Invalid bytes decode to U+FFFD, which is neither alphabetic nor numeric.
        const text::Decoded decoded = text::decode_utf8(text, at);
        at += decoded.length;
        lowered.clear();
        // One code point can lower-case to several, so each result is classified on its own. The
        // buffer is cleared and reused for every decoded code point.
        text::append_lowercase(lowered, decoded.code_point);
        for (const char32_t code_point : lowered) {
            if (text::is_alphabetic(code_point) || text::is_numeric(code_point)) {
                built.keep(code_point);
            } else {
                built.separate();
            }
        }
    }
    return std::move(built).take();
}

bool generic(std::string_view text) {
    return generic_slug(slug(text));
}

bool generic_slug(std::string_view slugged) {
    if (std::ranges::find(generic_labels, slugged) != generic_labels.end()) {
        return true;
    }
    constexpr std::string_view numbered_case = "case_";
    // The bare "case_" is not generic. Because every character after the prefix must be a digit,
    // "case_1_2" is rejected as well.
    if (!slugged.starts_with(numbered_case) || slugged.size() == numbered_case.size()) {
        return false;
    }
    // Only ASCII digits count, so "case_12" is generic while a slug whose suffix holds other
    // Unicode numerics is not.
    return std::all_of(slugged.begin() + numbered_case.size(), slugged.end(), is_ascii_digit);
}

bool valid_filename_parts(std::string_view text) {
    const std::size_t split = text.find("__");
    if (split == std::string_view::npos) {
        return false;
    }
    const std::string_view subject = text.substr(0, split);
    const std::string_view behavior = text.substr(split + 2);
    // Comparing each part with its own slug rejects upper case, stray underscores and other
    // characters. "orders__late_rows" passes. "orders___late" splits into "orders" and "_late",
    // and since "_late" slugs to "late", it fails.
    return !subject.empty() && !behavior.empty() && slug(subject) == subject &&
           slug(behavior) == behavior;
}

std::string_view file_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view stem(std::string_view path) {
    std::string_view name = file_name(path);
    if (name.ends_with(sql_extension)) {
        name.remove_suffix(sql_extension.size());
    }
    return name;
}

std::string_view after_double_underscore(std::string_view text) {
    const std::size_t split = text.find("__");
    return split == std::string_view::npos ? std::string_view() : text.substr(split + 2);
}

std::optional<NameParts> structured_name(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    // Only the first colon splits, so "a: b: c" has subject "a" and behavior "b: c"; both parts
    // are views into the name.
    const NameParts parts{text::trim_white_space(name.substr(0, colon)),
                          text::trim_white_space(name.substr(colon + 1))};
    if (parts.subject.empty() || parts.behavior.empty()) {
        return std::nullopt;
    }
    return parts;
}

}  // namespace vesk::rules::_helpers::sql_test_policy
