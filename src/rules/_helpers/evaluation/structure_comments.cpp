// The comment discipline check, a scan of the model's raw SQL text line by line. It needs no
// parse tree: comments never reach the tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "text/ascii.hpp"
#include "text/trim.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_comment_line(std::string_view trimmed) {
    return trimmed.size() >= 2 && (trimmed.starts_with("--") || trimmed.starts_with("/*"));
}

// The last piece of `text` between White_Space characters that is not empty; empty when there
// is none.
std::string_view last_piece(std::string_view text) {
    std::string_view last;
    std::size_t piece_start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const text::Decoded decoded = text::decode_utf8(text, at);
        if (decoded.valid && text::is_white_space(decoded.code_point)) {
            if (at > piece_start) {
                last = text.substr(piece_start, at - piece_start);
            }
            piece_start = at + decoded.length;
        }
        at += decoded.length;
    }
    if (text.size() > piece_start) {
        last = text.substr(piece_start);
    }
    return last;
}

bool is_plain_name(std::string_view piece) {
    if (piece.empty() || !(is_ascii_letter(piece[0]) || piece[0] == '_')) {
        return false;
    }
    for (char c : piece) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') {
            return false;
        }
    }
    return true;
}

// Whether a trimmed code line opens a CTE body: "orders AS (", "), top_two as (". Only the
// piece right before "as" is looked at, so "alias(" qualifies and a bare "as (" does not.
bool is_cte_header(std::string_view line) {
    line = text::trim_white_space(line);
    if (!line.ends_with('(')) {
        return false;
    }
    const std::string_view before = text::trim_white_space(line.substr(0, line.size() - 1));
    if (before.size() < 2 || text::ascii_lower(before[before.size() - 2]) != 'a' ||
        text::ascii_lower(before[before.size() - 1]) != 's') {
        return false;
    }
    return is_plain_name(last_piece(before.substr(0, before.size() - 2)));
}

}  // namespace

// Flags a standalone comment anywhere but on the first inner line of a CTE, and a code line
// that carries a comment. Comments elsewhere drift away from the logic they explain.
//   fails:  SELECT id  -- the key
//   passes: orders AS (
//             -- open orders only
void comment_discipline(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS000");
    if (rule == nullptr) {
        return;
    }
    const std::string_view sql = context.model.query_sql;
    std::string_view remembered;
    bool accepted = false;
    std::uint64_t number = 0;
    for (std::size_t start = 0; start < sql.size();) {
        std::size_t end = sql.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? sql.size() : end + 1;
        if (end == std::string_view::npos) {
            end = sql.size();
        } else if (end > start && sql[end - 1] == '\r') {
            --end;
        }
        const std::string_view line = sql.substr(start, end - start);
        start = next;
        ++number;

        const std::string_view trimmed = text::trim_white_space(line);
        if (is_comment_line(trimmed)) {
            if (!accepted && is_cte_header(remembered)) {
                accepted = true;
            } else {
                context.collector.push(fault(*rule, context.model, Position{number, 1}));
            }
            continue;
        }
        if (line.find("--") != std::string_view::npos ||
            line.find("/*") != std::string_view::npos) {
            context.collector.push(fault(*rule, context.model, Position{number, 1}));
        }
        if (!trimmed.empty()) {
            remembered = trimmed;
            accepted = false;
        }
    }
}

}  // namespace vesk::rules::_helpers::evaluation
