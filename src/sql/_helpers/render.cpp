// Rendering a tree back to SQL text. The renderer keeps its own stack of pieces instead of
// recursing, so a tree of any depth (a chain of 10,000 UNION ALLs is 10,000 levels deep) renders
// in constant stack. Each node kind expands, in `expand`, into the pieces it is written with:
// keywords and punctuation, names, and child nodes that are expanded in their turn.
#include <array>
#include <span>
#include <vector>

#include "sql/_helpers/emitter.hpp"
#include "sql/_helpers/memory.hpp"
#include "sql/_helpers/parser.hpp"
#include "sql/main.hpp"

namespace vesk::sql {
namespace _helpers {
namespace {

// Whether a string literal's text, its quote opening at `open`, opens and closes with three
// quotes, as a triple-quoted string does.
bool looks_triple_quoted(std::string_view text, std::size_t open) {
    // The size test needs room for an opening and a closing run of three after `open`. With open
    // 0, the shortest text that passes is six quotes (''''''). A text of three to five quotes
    // fails, since its opening and closing runs would overlap.
    return text.size() >= open + 6 && text.substr(open, 3) == "'''" && text.ends_with("'''");
}

// Whether such a text may be a triple-quoted string, perhaps continued on a later line: the one
// that opens at `open`, a backslash hiding the byte after it, ends at the text's end or before
// a blank. Any other such text was read as a literal that opens with a doubled quote, whose
// backslashes may hide quotes like any other's.
bool may_be_triple_quoted(std::string_view text, std::size_t open) {
    // Scanning starts past the three opening quotes and goes on only while a full three-byte
    // window still fits. Trace '''a''': i=3 sees a, then i=4 finds the run at 4..6, and 4+3 equals
    // the size 7, so the answer is true.
    for (std::size_t i = open + 3; i + 2 < text.size(); ++i) {
        if (text[i] == '\\') {
            // Together with the loop's own increment, this steps over the byte the backslash
            // hides, so an escaped quote is never taken as part of a closing run.
            ++i;
        } else if (text.substr(i, 3) == "'''") {
            // Only the first unescaped run of three decides. For '''\'''''' (ten bytes), the
            // backslash at 3 hides the quote at 4. The run found at 5 is followed by a quote at 8,
            // neither the end nor a blank, so the answer is false.
            return i + 3 == text.size() ||
                   std::string_view(" \t\r\n\f\v").find(text[i + 3]) != std::string_view::npos;
        }
    }
    // No unescaped run of three quotes fits before the end, so the text cannot close as a
    // triple-quoted string anywhere.
    return false;
}

// Where the quote that opens a string literal's text stands, for the kinds whose backslashes
// the tokenizer reads as escapes only in its second reading ('..', N'..', U&'..'), or npos for
// any other text.
std::size_t plain_string_quote(std::string_view text) {
    // The result is the index of the opening quote: 0 for 'x', 1 for N'x', 2 for U&'x'. Or'ing
    // 0x20 maps only N and n to n, and only U and u to u, so either case matches. Each branch also
    // requires at least one byte after the quote; any other opening leaves npos.
    std::size_t open = std::string_view::npos;
    if (text.size() > 1 && text[0] == '\'') {
        open = 0;
    } else if (text.size() > 2 && (text[0] | 0x20) == 'n' && text[1] == '\'') {
        open = 1;
    } else if (text.size() > 3 && (text[0] | 0x20) == 'u' && text[1] == '&' && text[2] == '\'') {
        open = 2;
    }
    return open;
}

// Whether a string literal's text, its quote opening at `open`, was read with backslash
// escapes that hide a quote: read without them, it ends before its last quote ('a\'b') or
// never ends. Pieces continued on a later line ('a'<line break>'b') are followed as the
// tokenizer does.
bool hides_quotes_with_backslashes(std::string_view text, std::size_t open) {
    // Without a backslash at or after the opening quote, nothing can be hidden and the literal
    // reads the same either way, so the scan is skipped.
    if (text.find('\\', open) == std::string_view::npos) {
        return false;
    }
    // From here the text is read as it would be without escapes. Each quote found either ends the
    // literal, is the first of a doubled pair, or ends a piece that a later line continues.
    std::size_t at = open + 1;
    while (true) {
        const std::size_t quote = text.find('\'', at);
        if (quote == std::string_view::npos) {
            // No quote is left to close the literal. In 'a\'' the quote after the backslash pairs
            // with the last one as a doubled quote, so read without escapes the literal never
            // ends.
            return true;
        }
        if (quote + 1 == text.size()) {
            // The quote is the text's last byte, so read without escapes the literal closes
            // exactly where its text does and hides nothing.
            return false;
        }
        if (text[quote + 1] == '\'') {
            // Two quotes in a row stand for one quote inside the literal under either reading, so
            // both are stepped over.
            at = quote + 2;
            continue;
        }
        // A lone quote followed by more text ends the literal, unless only blanks lie between it
        // and another quote and those blanks hold a line break. 'a' 'b' written on one line does
        // not count as a continuation.
        const std::size_t next = text.find_first_not_of(" \t\r\n\f\v", quote + 1);
        if (next == std::string_view::npos || text[next] != '\'' ||
            text.substr(quote + 1, next - quote - 1).find('\n') == std::string_view::npos) {
            // Here the literal would stop before the end of its text. In 'it\'s' the first quote
            // found is at 4 and is followed by s, so the answer is true.
            return true;
        }
        // The continued piece opens at that quote, so the scan resumes just past it, as it did
        // past the first opening quote.
        at = next + 1;
    }
}

// The literal's text with every quote that a backslash hides written as a doubled quote,
// which stands for the same quote read with or without backslash escapes: 'it\'s' is 'it''s'.
// The other escapes stay as they are; read either way, they leave the literal whole.
std::string with_doubled_quotes(std::string_view text) {
    // The rewrite keeps the length exactly, since each backslash pair becomes another two bytes,
    // so reserving the input's size is enough.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash with a byte after it is handled as a pair. An escaped backslash (\\) is
        // copied whole, so in \\' the quote is not taken as hidden. A backslash that is the text's
        // last byte is copied alone.
        if (text[i] == '\\' && i + 1 < text.size()) {
            // Only a backslash before a quote is replaced, by a quote, turning 'it\'s' into
            // 'it''s'. Before any other byte the backslash is kept.
            out += text[i + 1] == '\'' ? '\'' : '\\';
            out += text[++i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// The string literals whose backslashes hide quotes, by how they may have been read.
enum class HiddenQuotesIn : std::uint8_t {
    // The values index wrote_hidden_quotes_, so their order fixes its slots 0, 1 and 2.
    Plain,           // a literal that does not look triple-quoted (looks_triple_quoted)
    OpeningDoubled,  // one that does and is none: it opens with a doubled quote
    MaybeTripled,    // one that may be a triple-quoted string (may_be_triple_quoted)
};

// How a renderer writes the string literals whose backslashes hide quotes.
enum class HiddenQuotes : std::uint8_t {
    // The choice only changes how emit_string writes literals; the renderer records which kinds
    // hid quotes under every choice.
    AsWritten,   // as written, noting that there are some
    Doubled,     // with those quotes doubled (with_doubled_quotes) in the plain literals
    AllDoubled,  // with those quotes doubled in every literal
};

// Holds the state of one rendering: the work stack, the scratch list of one node's pieces, the
// output emitter and the hidden-quote flags. render builds a fresh Renderer for each pass it
// makes.
class Renderer {
  public:
    // The default writes every literal as the tree holds it; render asks for Doubled or AllDoubled
    // only on a second pass.
    explicit Renderer(HiddenQuotes hidden_quotes = HiddenQuotes::AsWritten)
        : hidden_quotes_(hidden_quotes) {}

    // Writes the whole tree under `root` and returns the text. Pieces point into the tree and its
    // strings, so these must outlive the call.
    std::string run(const Node& root);
    // Whether a string literal of that kind written so far hides a quote behind a backslash.
    [[nodiscard]] bool wrote_hidden_quotes(HiddenQuotesIn in = HiddenQuotesIn::Plain) const {
        // The default asks about plain literals, the only kind the Doubled choice rewrites.
        return wrote_hidden_quotes_[static_cast<std::size_t>(in)];
    }

  private:
    // Node pieces are expanded when popped. Text goes out as written or through the string check.
    // Upper is written upper-cased. Ident goes through emit_ident. Element carries a numeric field
    // name to emit_element.
    enum class PieceKind : std::uint8_t { Node, Text, Upper, Ident, Element };

    // One piece to write: a node still to expand, a text (upper-cased or not) or a name.
    struct Piece {
        // run casts this pointer back by `kind` alone, so the two are always set together, as the
        // helpers below do.
        const void* pointer = nullptr;  // the Node, the Ident or the text's first byte
        // Zero for Node and Ident pieces, which carry no text; run still builds a view from it,
        // which stays empty and unread.
        std::uint32_t length = 0;       // of a text
        PieceKind kind = PieceKind::Text;
        Glue glue = Glue::None;
    };

    void expand(const Node& node);
    void emit_ident(const Ident& ident, Glue glue);

    // ---- pieces of the node being expanded, in source order
    void add(const Piece& piece) {
        // Growth is by doubling plus 32, and pieces_ is resized rather than appended to, so slots
        // past piece_count_ hold stale pieces that the next adds overwrite.
        if (piece_count_ == pieces_.size()) [[unlikely]] {
            pieces_.resize(pieces_.size() * 2 + 32);
        }
        // pieces_ is refilled from zero for each node run expands, so it only ever holds the
        // pieces of one node.
        pieces_[piece_count_++] = piece;
    }
    void node(const Node* child) {
        // A null child is skipped here, so optional parts such as a CASE operand or TRIM
        // characters can be passed without a check.
        if (child != nullptr) {
            add(Piece{child, 0, PieceKind::Node, Glue::None});
        }
    }
    void text(std::string_view text, Glue glue = Glue::None) {
        // The bytes are not copied; the piece keeps their address, so `text` must be a string
        // literal or text owned by the tree.
        add(Piece{text.data(), static_cast<std::uint32_t>(text.size()), PieceKind::Text, glue});
    }
    void upper(std::string_view text) {
        add(Piece{text.data(), static_cast<std::uint32_t>(text.size()), PieceKind::Upper,
                  Glue::None});
    }
    void ident(const Ident& name, Glue glue = Glue::None) {
        // Only the Ident's address is kept, so the name must stay alive until run writes it.
        add(Piece{&name, 0, PieceKind::Ident, glue});
    }
    void name(Name parts);
    // An opening parenthesis after a name, as in a call, is marked Glue::Both; open marks it only
    // Glue::After.
    void open_call() { text("(", Glue::Both); }
    void open() { text("(", Glue::After); }
    void close() { text(")", Glue::Before); }
    void comma() { text(",", Glue::Before); }
    void dot() { text(".", Glue::Both); }
    // Writes the (+) outer-join marker after a column, as the pieces (, + and ).
    void outer_join_marker() {
        open_call();
        text("+");
        close();
    }
    void list(NodeList items);
    void idents(Name items);  // a, b, c
    void column_list(Name columns);
    void alias(const std::optional<TableAlias>& table_alias);
    void order_by(std::span<const OrderItem> items);
    void order_items(std::span<const OrderItem> items);
    void aliased_values(std::span<const PivotValue> items);
    void from_list(std::span<const FromEntry> entries);
    void window(const WindowSpec& spec);
    void frame_bound(const FrameBound& bound);
    void type_name(const TypeName& type);
    void args(std::span<const FunctionArg> arguments, std::span<const JsonEntry> entries = {});
    void json_clause(const JsonClause& clause);
    void from_entry(const FromEntry& entry);
    void join(const Join& join);
    void select_item(const SelectItem& item);
    void hierarchy(const Hierarchy& tree);
    void select_tail(const Select& select, bool after_projection);
    void options_before_limit(const QueryOptions& options);
    void raw_tokens(std::span<const RawToken> tokens);

    // A text piece that may be a string literal (it ends with a quote).
    void emit_string(std::string_view text, Glue glue);

    // Pieces still to write, the next one at the back. Nesting depth grows this vector, not the
    // call stack.
    std::vector<Piece> stack_;
    // Scratch list for the node being expanded; only its first piece_count_ entries are live.
    std::vector<Piece> pieces_;
    std::size_t piece_count_ = 0;
    Emitter out_;
    HiddenQuotes hidden_quotes_;
    // One flag per HiddenQuotesIn value, set by emit_string when a literal of that kind hides a
    // quote.
    std::array<bool, 3> wrote_hidden_quotes_{};
};

void Renderer::emit_string(std::string_view text, Glue glue) {
    // Texts that are not '..', N'..' or U&'..' literals are written unchanged, as are such
    // literals whose quotes read the same without escapes.
    const std::size_t open = plain_string_quote(text);
    if (open == std::string_view::npos || !hides_quotes_with_backslashes(text, open)) {
        out_.emit(text, glue);
        return;
    }
    // The kind is chosen in order. A literal that does not open and close with three quotes is
    // Plain. Of the rest, one whose first unescaped run of three ends at a blank or at the end is
    // MaybeTripled, and any other is OpeningDoubled. 'it\'s' is Plain; '''\'''''' is
    // OpeningDoubled.
    const HiddenQuotesIn in = !looks_triple_quoted(text, open)   ? HiddenQuotesIn::Plain
                              : may_be_triple_quoted(text, open) ? HiddenQuotesIn::MaybeTripled
                                                                 : HiddenQuotesIn::OpeningDoubled;
    // The flag is set whether or not the literal is rewritten below. A first, unchanged pass can
    // therefore tell render whether a second pass is worth making.
    wrote_hidden_quotes_[static_cast<std::size_t>(in)] = true;
    // AllDoubled rewrites every kind. Doubled rewrites only Plain literals, leaving those that
    // open and close with three quotes as written.
    if (hidden_quotes_ == HiddenQuotes::AllDoubled ||
        (hidden_quotes_ == HiddenQuotes::Doubled && in == HiddenQuotesIn::Plain)) {
        out_.emit(with_doubled_quotes(text), glue);
    } else {
        out_.emit(text, glue);
    }
}

std::string Renderer::run(const Node& root) {
    // Initial room for both lists. add grows pieces_ when one node has more than 64 pieces, and
    // stack_ grows by push_back.
    stack_.reserve(64);
    pieces_.resize(64);
    // The root starts as the only piece; every other node enters the stack only as a piece of its
    // parent.
    stack_.push_back(Piece{&root, 0, PieceKind::Node, Glue::None});
    while (!stack_.empty()) {
        // The piece is copied out before pop_back, so it stays valid while the expansion below
        // pushes onto stack_.
        const Piece piece = stack_.back();
        stack_.pop_back();
        // The view is built for every kind but read only for Text, Upper and Element pieces.
        const std::string_view text(static_cast<const char*>(piece.pointer), piece.length);
        switch (piece.kind) {
            case PieceKind::Node:
                // Resetting the count reuses pieces_ for this node; the pieces of earlier nodes
                // have already moved onto stack_.
                piece_count_ = 0;
                expand(*static_cast<const Node*>(piece.pointer));
                // Pushed in reverse so the first piece is popped first. For a + b, expand lists
                // [a, +, b] and the stack receives b, +, a. So a is written, or expanded, before +
                // and b.
                for (std::size_t i = piece_count_; i > 0; --i) {
                    stack_.push_back(pieces_[i - 1]);
                }
                break;
            case PieceKind::Text:
                // Only a text ending in a quote can be a string literal that needs the
                // hidden-quote check; keywords and punctuation skip it.
                if (!text.empty() && text.back() == '\'') [[unlikely]] {
                    emit_string(text, piece.glue);
                } else {
                    out_.emit(text, piece.glue);
                }
                break;
            case PieceKind::Upper:
                out_.emit_upper(text, piece.glue);
                break;
            case PieceKind::Ident:
                emit_ident(*static_cast<const Ident*>(piece.pointer), piece.glue);
                break;
            case PieceKind::Element:
                out_.emit_element(text);
                break;
        }
    }
    // The stack empties only after every piece of every node has been written.
    return out_.take();
}

void Renderer::emit_ident(const Ident& name, Glue glue) {
    // Unquoted names go to emit_name as they are; quoted ones are first rebuilt with their quotes
    // by render_ident.
    if (name.quote == QuoteStyle::None) {
        out_.emit_name(name.text, glue);
        return;
    }
    out_.emit(render_ident(name), glue);
}

// Parts are separated by dots marked Glue::Both: a.b.c becomes a, ., b, ., c. An empty name adds
// nothing.
void Renderer::name(Name parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            dot();
        }
        ident(parts[i]);
    }
}

// Items are comma-separated, with each comma marked Glue::Before; a null item adds no piece.
void Renderer::list(NodeList items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            comma();
        }
        node(items[i]);
    }
}

void Renderer::idents(Name items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            comma();
        }
        ident(items[i]);
    }
}

// Writes (a, b, c); an empty list still writes the two parentheses.
void Renderer::column_list(Name columns) {
    open();
    idents(columns);
    close();
}

// Without an alias nothing is written. Otherwise AS and the name follow, then the column list only
// when it has names: AS t (a, b).
void Renderer::alias(const std::optional<TableAlias>& table_alias) {
    if (!table_alias) {
        return;
    }
    text("AS");
    ident(table_alias->name);
    if (!table_alias->columns.empty()) {
        column_list(table_alias->columns);
    }
}

void Renderer::order_by(std::span<const OrderItem> items) {
    text("ORDER");
    text("BY");
    order_items(items);
}

// Each item is [ALL] expr [ASC|DESC] [NULLS FIRST|LAST] [WITH FILL [FROM x] [TO y] [STEP z]],
// every part only when set. Items are comma-separated.
void Renderer::order_items(std::span<const OrderItem> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            comma();
        }
        if (items[i].all) {
            text("ALL");
        }
        node(items[i].expr);
        switch (items[i].direction) {
            case OrderDirection::Unspecified:
                break;
            case OrderDirection::Asc:
                text("ASC");
                break;
            case OrderDirection::Desc:
                text("DESC");
                break;
        }
        switch (items[i].nulls) {
            case NullsOrder::Unspecified:
                break;
            case NullsOrder::First:
                text("NULLS");
                text("FIRST");
                break;
            case NullsOrder::Last:
                text("NULLS");
                text("LAST");
                break;
        }
        // A null fill writes no WITH FILL; each of its three bounds is optional on its own.
        if (const OrderFill* fill = items[i].fill) {
            text("WITH");
            text("FILL");
            if (fill->from != nullptr) {
                text("FROM");
                node(fill->from);
            }
            if (fill->to != nullptr) {
                text("TO");
                node(fill->to);
            }
            if (fill->step != nullptr) {
                text("STEP");
                node(fill->step);
            }
        }
    }
}

// Each item is expr [AS alias]. This form serves PIVOT aggregates and IN values, and the arrays of
// JoinedArrays.
void Renderer::aliased_values(std::span<const PivotValue> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            comma();
        }
        node(items[i].expr);
        if (items[i].alias) {
            text("AS");
            ident(*items[i].alias);
        }
    }
}

// Offsets are written only for Preceding and Following; the unbounded kinds and CURRENT ROW ignore
// bound.offset.
void Renderer::frame_bound(const FrameBound& bound) {
    switch (bound.kind) {
        case FrameBoundKind::UnboundedPreceding:
            text("UNBOUNDED");
            text("PRECEDING");
            break;
        case FrameBoundKind::Preceding:
            node(bound.offset);
            text("PRECEDING");
            break;
        case FrameBoundKind::CurrentRow:
            text("CURRENT");
            text("ROW");
            break;
        case FrameBoundKind::Following:
            node(bound.offset);
            text("FOLLOWING");
            break;
        case FrameBoundKind::UnboundedFollowing:
            text("UNBOUNDED");
            text("FOLLOWING");
            break;
    }
}

// Writes the parenthesized window spec: base window name, PARTITION BY, ORDER BY and frame, each
// only when present. An empty spec writes ().
void Renderer::window(const WindowSpec& spec) {
    open();
    if (spec.base_window) {
        ident(*spec.base_window);
    }
    if (!spec.partition_by.empty()) {
        text("PARTITION");
        text("BY");
        list(spec.partition_by);
    }
    if (!spec.order_by.empty()) {
        order_by(spec.order_by);
    }
    // The frame units decide whether any frame is written. With None, the bounds and exclusion are
    // ignored even if set.
    const WindowFrame& frame = spec.frame;
    switch (frame.units) {
        case FrameUnits::None:
            break;
        case FrameUnits::Rows:
            text("ROWS");
            break;
        case FrameUnits::Range:
            text("RANGE");
            break;
        case FrameUnits::Groups:
            text("GROUPS");
            break;
    }
    if (frame.units != FrameUnits::None) {
        // With between, both bounds are written, as in ROWS BETWEEN 1 PRECEDING AND CURRENT ROW.
        // Without it only the start is written, as in ROWS UNBOUNDED PRECEDING.
        if (frame.between) {
            text("BETWEEN");
            frame_bound(frame.start);
            text("AND");
            frame_bound(frame.end);
        } else {
            frame_bound(frame.start);
        }
        switch (frame.exclusion) {
            case FrameExclusion::None:
                break;
            case FrameExclusion::CurrentRow:
                text("EXCLUDE");
                text("CURRENT");
                text("ROW");
                break;
            case FrameExclusion::Group:
                text("EXCLUDE");
                text("GROUP");
                break;
            case FrameExclusion::Ties:
                text("EXCLUDE");
                text("TIES");
                break;
            case FrameExclusion::NoOthers:
                text("EXCLUDE");
                text("NO");
                text("OTHERS");
                break;
        }
    }
    close();
}

void Renderer::type_name(const TypeName& type) {
    // Openers and dots are marked Glue::Both, closers and commas Glue::Before, and other tokens
    // get the default. In DECIMAL(10,2), the ( is marked for both sides, the comma and ) only
    // toward what precedes them.
    for (const TypePiece& piece : type.pieces) {
        switch (piece.kind) {
            case TokenKind::LeftParen:
            case TokenKind::Less:
            case TokenKind::LeftBracket:
            case TokenKind::Dot:
                text(piece.text, Glue::Both);
                break;
            case TokenKind::RightParen:
            case TokenKind::Greater:
            case TokenKind::RightBracket:
            case TokenKind::Comma:
                text(piece.text, Glue::Before);
                break;
            default:
                text(piece.text);
                break;
        }
    }
}

// The arguments of a call; `entries`, when given, says which are keys of JSON_OBJECT pairs.
void Renderer::args(std::span<const FunctionArg> arguments, std::span<const JsonEntry> entries) {
    // An argument's entry comes from `entries` at the same index; indexes past its end count as
    // Plain. The entry decides its KEY and its VALUE or colon.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The comma before an argument depends on the entry of the argument before it. A key,
        // marked Value, KeyValue or Colon, is followed by its value with no comma. Entries [Colon,
        // Plain] over 'a' and 1 give 'a' : 1; [KeyValue, Plain] gives KEY 'a' VALUE 1.
        const JsonEntry before =
            i > 0 && i - 1 < entries.size() ? entries[i - 1] : JsonEntry::Plain;
        const JsonEntry entry = i < entries.size() ? entries[i] : JsonEntry::Plain;
        if (i > 0 && before == JsonEntry::Plain) {
            comma();
        }
        if (entry == JsonEntry::KeyValue) {
            text("KEY");
        }
        const FunctionArg& arg = arguments[i];
        // Arrow and ColonEquals names go before the value (p => 1, p := 1). As goes after it (x AS
        // p), further below. None writes no name.
        switch (arg.name_style) {
            case ArgumentNameStyle::None:
            case ArgumentNameStyle::As:
                break;
            case ArgumentNameStyle::Arrow:
                ident(arg.name);
                text("=>");
                break;
            case ArgumentNameStyle::ColonEquals:
                ident(arg.name);
                text(":=");
                break;
        }
        switch (arg.kind) {
            case ArgumentKind::Expression:
                node(arg.value);
                break;
            case ArgumentKind::Star:
                text("*");
                break;
            // A qualified star is the qualifier, a dot and *, as in t.*.
            case ArgumentKind::QualifiedStar:
                name(arg.qualifier);
                dot();
                text("*");
                break;
        }
        if (arg.name_style == ArgumentNameStyle::As) {
            text("AS");
            ident(arg.name);
        }
        switch (entry) {
            case JsonEntry::Plain:
                break;
            case JsonEntry::Value:
            case JsonEntry::KeyValue:
                text("VALUE");
                break;
            case JsonEntry::Colon:
                text(":", Glue::Before);
                break;
        }
    }
}

// A value outside the listed ones yields an empty view, as it does in the other text lookups here.
std::string_view json_behavior_text(JsonBehavior behavior) {
    switch (behavior) {
        case JsonBehavior::Null:
            return "NULL";
        case JsonBehavior::Error:
            return "ERROR";
        case JsonBehavior::Empty:
            return "EMPTY";
        case JsonBehavior::EmptyArray:
            return "EMPTY ARRAY";
        case JsonBehavior::EmptyObject:
            return "EMPTY OBJECT";
        case JsonBehavior::Default:
            return "DEFAULT";
        case JsonBehavior::True:
            return "TRUE";
        case JsonBehavior::False:
            return "FALSE";
        case JsonBehavior::Unknown:
            return "UNKNOWN";
    }
    return {};
}

// Each kind returns on its own. leave_out picks the negative wording where a kind has one:
// WITHOUT, OMIT or ABSENT.
void Renderer::json_clause(const JsonClause& clause) {
    switch (clause.kind) {
        case JsonClauseKind::Passing:
            text("PASSING");
            args(clause.passing);
            return;
        case JsonClauseKind::Returning:
            text("RETURNING");
            type_name(clause.type);
            if (clause.format_json) {
                text("FORMAT JSON");
            }
            return;
        case JsonClauseKind::Wrapper:
            text(clause.leave_out ? "WITHOUT" : "WITH");
            switch (clause.condition) {
                case JsonWrapperCondition::Unspecified:
                    break;
                case JsonWrapperCondition::Conditional:
                    text("CONDITIONAL");
                    break;
                case JsonWrapperCondition::Unconditional:
                    text("UNCONDITIONAL");
                    break;
            }
            if (clause.array) {
                text("ARRAY");
            }
            text("WRAPPER");
            return;
        case JsonClauseKind::Quotes:
            text(clause.leave_out ? "OMIT QUOTES" : "KEEP QUOTES");
            if (clause.on_scalar_string) {
                text("ON SCALAR STRING");
            }
            return;
        case JsonClauseKind::OnNull:
            text(clause.leave_out ? "ABSENT ON NULL" : "NULL ON NULL");
            return;
        case JsonClauseKind::UniqueKeys:
            text(clause.leave_out ? "WITHOUT UNIQUE" : "WITH UNIQUE");
            if (clause.keys) {
                text("KEYS");
            }
            return;
        // ON EMPTY and ON ERROR share one form: the behavior word, an optional value node, then
        // the clause. This gives DEFAULT 0 ON ERROR or NULL ON EMPTY.
        case JsonClauseKind::OnEmpty:
        case JsonClauseKind::OnError:
            text(json_behavior_text(clause.behavior));
            node(clause.value);
            text(clause.kind == JsonClauseKind::OnEmpty ? "ON EMPTY" : "ON ERROR");
            return;
    }
}

// Maps each join operator to its keywords; several words stay one text piece.
std::string_view join_keywords(JoinOperator op) {
    switch (op) {
        case JoinOperator::Join:
            return "JOIN";
        case JoinOperator::Inner:
            return "INNER JOIN";
        case JoinOperator::Left:
            return "LEFT JOIN";
        case JoinOperator::LeftOuter:
            return "LEFT OUTER JOIN";
        case JoinOperator::Right:
            return "RIGHT JOIN";
        case JoinOperator::RightOuter:
            return "RIGHT OUTER JOIN";
        case JoinOperator::FullOuter:
            return "FULL OUTER JOIN";
        case JoinOperator::CrossJoin:
            return "CROSS JOIN";
        case JoinOperator::Semi:
            return "SEMI JOIN";
        case JoinOperator::LeftSemi:
            return "LEFT SEMI JOIN";
        case JoinOperator::RightSemi:
            return "RIGHT SEMI JOIN";
        case JoinOperator::Anti:
            return "ANTI JOIN";
        case JoinOperator::LeftAnti:
            return "LEFT ANTI JOIN";
        case JoinOperator::RightAnti:
            return "RIGHT ANTI JOIN";
        case JoinOperator::CrossApply:
            return "CROSS APPLY";
        case JoinOperator::OuterApply:
            return "OUTER APPLY";
        case JoinOperator::AsOf:
            return "ASOF JOIN";
        case JoinOperator::StraightJoin:
            return "STRAIGHT_JOIN";
        case JoinOperator::AsOfLeft:
            return "ASOF LEFT JOIN";
        case JoinOperator::AsOfInner:
            return "ASOF INNER JOIN";
        case JoinOperator::LateralView:
            return "LATERAL VIEW";
        case JoinOperator::LateralViewOuter:
            return "LATERAL VIEW OUTER";
        case JoinOperator::ArrayJoin:
            return "ARRAY JOIN";
        case JoinOperator::LeftArrayJoin:
            return "LEFT ARRAY JOIN";
        case JoinOperator::InnerArrayJoin:
            return "INNER ARRAY JOIN";
    }
    return {};
}

// None maps to an empty view, so join still adds a text piece for it, one with nothing in it.
std::string_view strictness_text(JoinStrictness strictness) {
    switch (strictness) {
        case JoinStrictness::None:
            return {};
        case JoinStrictness::All:
            return "ALL";
        case JoinStrictness::Any:
            return "ANY";
        case JoinStrictness::Semi:
            return "SEMI";
        case JoinStrictness::Anti:
            return "ANTI";
    }
    return {};
}

// The kind word of a join that reads the same with its strictness after it (LEFT ANY JOIN), or
// nothing when the kind has no such form.
std::string_view kind_before_strictness(JoinOperator op) {
    // LeftOuter, RightOuter and every kind not tested here return nothing. join then writes the
    // strictness before their keywords.
    if (op == JoinOperator::Inner) {
        return "INNER";
    }
    if (op == JoinOperator::Left) {
        return "LEFT";
    }
    if (op == JoinOperator::Right) {
        return "RIGHT";
    }
    if (op == JoinOperator::FullOuter) {
        return "FULL";
    }
    return {};
}

// Writes one join after the relation before it: [GLOBAL], the kind words, the joined relation and
// its constraint. A LATERAL VIEW whose relation is a TableRef takes its own form and returns
// early.
void Renderer::join(const Join& joined) {
    if (joined.global) {
        text("GLOBAL");
    }
    // ANY is no reserved word: before the kind it would read back as the alias of a relation
    // written without one (t ANY LEFT JOIN u), so it goes after the kind where the kind allows.
    const std::string_view kind = joined.strictness == JoinStrictness::Any
                                      ? kind_before_strictness(joined.op)
                                      : std::string_view{};
    // With ANY and one of those four kinds, the words are reordered: Any with Left writes LEFT ANY
    // JOIN. Otherwise the strictness comes first: All with Left writes ALL LEFT JOIN, and Any with
    // plain Join writes ANY JOIN. NATURAL is written only on this second path.
    if (!kind.empty()) {
        text(kind);
        text("ANY");
        text("JOIN");
    } else {
        text(strictness_text(joined.strictness));
        if (joined.constraint == JoinConstraint::Natural) {
            text("NATURAL");
        }
        text(join_keywords(joined.op));
    }
    // When node_cast yields a TableRef, the generator is written as a call, name(args), then its
    // alias and columns. Any other relation falls through to the usual form.
    if (joined.op == JoinOperator::LateralView || joined.op == JoinOperator::LateralViewOuter) {
        const auto* generator = node_cast<TableRef>(joined.relation);
        if (generator != nullptr) {
            name(generator->name);
            open_call();
            args(generator->args);
            close();
            if (generator->alias) {
                // An alias with an empty name writes no name but may still write its columns.
                if (!generator->alias->name.text.empty()) {
                    ident(generator->alias->name);
                }
                // Parenthesized columns come back as AS (a, b), even when there are none.
                // Otherwise they come back as AS a, b, and only if there is at least one.
                if (joined.columns_parenthesized) {
                    text("AS");
                    column_list(generator->alias->columns);
                } else if (!generator->alias->columns.empty()) {
                    text("AS");
                    idents(generator->alias->columns);
                }
            }
            return;
        }
    }
    node(joined.relation);
    // MATCH_CONDITION, when present, goes between the relation and its ON or USING.
    if (joined.match_condition != nullptr) {
        text("MATCH_CONDITION");
        open();
        node(joined.match_condition);
        close();
    }
    // Natural joins wrote their keyword earlier and have no condition to write here.
    switch (joined.constraint) {
        case JoinConstraint::None:
        case JoinConstraint::Natural:
            break;
        case JoinConstraint::On:
            text("ON");
            node(joined.on);
            break;
        case JoinConstraint::Using:
            text("USING");
            column_list(joined.using_columns);
            break;
    }
}

// A FROM entry is its first relation followed by each of its joins, in order.
void Renderer::from_entry(const FromEntry& entry) {
    node(entry.relation);
    for (const Join& joined : entry.joins) {
        join(joined);
    }
}

void Renderer::from_list(std::span<const FromEntry> entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            comma();
        }
        from_entry(entries[i]);
    }
}

// Expression and Aliased items return at once; only the wildcard kinds go on to the EXCLUDE,
// REPLACE and RENAME options.
void Renderer::select_item(const SelectItem& item) {
    switch (item.kind) {
        case SelectItemKind::Expression:
            node(item.expr);
            return;
        case SelectItemKind::Aliased:
            node(item.expr);
            text("AS");
            // An item with alias columns writes AS (a, b) instead of AS name.
            if (item.alias_columns().empty()) {
                ident(item.alias);
            } else {
                column_list(item.alias_columns());
            }
            return;
        case SelectItemKind::QualifiedWildcard:
            // The part before .* is an expression node when expr is set, and a name otherwise.
            if (item.expr != nullptr) {
                node(item.expr);
            } else {
                name(item.qualifier);
            }
            dot();
            text("*");
            break;
        case SelectItemKind::Wildcard:
            text("*");
            break;
    }
    const WildcardOptions& options = item.options;
    // except_keyword picks EXCEPT over EXCLUDE. Without qualifiers the names go out as a plain
    // column list. With them, excluded_qualifiers is read at each index of excluded, so it needs
    // at least as many entries. An empty qualifier writes the bare name: (t.a, b).
    if (!options.excluded.empty()) {
        text(options.except_keyword ? "EXCEPT" : "EXCLUDE");
        if (options.excluded_qualifiers.empty()) {
            column_list(options.excluded);
        } else {
            open();
            for (std::size_t i = 0; i < options.excluded.size(); ++i) {
                if (i > 0) {
                    comma();
                }
                if (!options.excluded_qualifiers[i].empty()) {
                    name(options.excluded_qualifiers[i]);
                    dot();
                }
                ident(options.excluded[i]);
            }
            close();
        }
    }
    // REPLACE items are written expr AS column; RENAME items below are written column AS alias.
    if (!options.replaced.empty()) {
        text("REPLACE");
        open();
        for (std::size_t i = 0; i < options.replaced.size(); ++i) {
            if (i > 0) {
                comma();
            }
            node(options.replaced[i].expr);
            text("AS");
            ident(options.replaced[i].column);
        }
        close();
    }
    if (!options.renamed.empty()) {
        text("RENAME");
        open();
        for (std::size_t i = 0; i < options.renamed.size(); ++i) {
            if (i > 0) {
                comma();
            }
            ident(options.renamed[i].column);
            text("AS");
            ident(options.renamed[i].alias);
        }
        close();
    }
}

// START WITH is optional and goes first. CONNECT BY always follows with its comma-separated
// conditions.
void Renderer::hierarchy(const Hierarchy& tree) {
    if (tree.start_with != nullptr) {
        text("START");
        text("WITH");
        node(tree.start_with);
    }
    text("CONNECT");
    text("BY");
    list(tree.connect_by);
}

// What follows FROM: PREWHERE, START WITH and CONNECT BY, WHERE, GROUP BY, HAVING, WINDOW and
// QUALIFY. Straight after a projection item without an alias, START or CONNECT would read back
// as that item's alias (FROM t SELECT a CONNECT BY ...), and straight after SELECT with no
// item (SELECT ALL, SELECT DISTINCT, SELECT TOP 5) as an item, so there the hierarchy follows
// WHERE, where it reads the same.
void Renderer::select_tail(const Select& select, bool after_projection) {
    if (select.prewhere != nullptr) {
        text("PREWHERE");
        node(select.prewhere);
    }
    // after_where holds only when the hierarchy may directly follow the projection, no PREWHERE
    // stands between, a WHERE exists, and the last item, if any, is an unaliased expression. Then
    // SELECT a CONNECT BY y WHERE x is written SELECT a WHERE x CONNECT BY y.
    const bool after_where =
        after_projection && select.prewhere == nullptr && select.where != nullptr &&
        (select.projection.empty() || select.projection.back().kind == SelectItemKind::Expression);
    if (select.hierarchy != nullptr && !after_where) {
        hierarchy(*select.hierarchy);
    }
    if (select.where != nullptr) {
        text("WHERE");
        node(select.where);
    }
    if (select.hierarchy != nullptr && after_where) {
        hierarchy(*select.hierarchy);
    }
    // GROUP BY ALL and GROUP BY items exclude each other. WITH ROLLUP or WITH CUBE is written
    // after either, and is written even when kind is None.
    switch (select.group_by.kind) {
        case GroupByKind::None:
            break;
        case GroupByKind::All:
            text("GROUP");
            text("BY");
            text("ALL");
            break;
        case GroupByKind::Expressions:
            text("GROUP");
            text("BY");
            list(select.group_by.items);
            break;
    }
    switch (select.group_by.modifier) {
        case GroupByModifier::None:
            break;
        case GroupByModifier::WithRollup:
            text("WITH");
            text("ROLLUP");
            break;
        case GroupByModifier::WithCube:
            text("WITH");
            text("CUBE");
            break;
    }
    if (select.having != nullptr) {
        text("HAVING");
        node(select.having);
    }
    // Named windows are written WINDOW w1 AS (...), w2 AS (...): the keyword before the first, a
    // comma before each later one.
    for (std::size_t i = 0; i < select.windows.size(); ++i) {
        if (i == 0) {
            text("WINDOW");
        } else {
            comma();
        }
        ident(select.windows[i].name);
        text("AS");
        window(*select.windows[i].spec);
    }
    if (select.qualify != nullptr) {
        text("QUALIFY");
        node(select.qualify);
    }
}

// INTERPOLATE, CLUSTER BY, DISTRIBUTE BY, SORT BY and LIMIT ... BY, between ORDER BY and LIMIT.
void Renderer::options_before_limit(const QueryOptions& options) {
    // INTERPOLATE may stand alone. Its list is parenthesized only when it has items, and each item
    // is column [AS expr].
    if (options.interpolate) {
        text("INTERPOLATE");
        for (std::size_t i = 0; i < options.interpolations.size(); ++i) {
            if (i == 0) {
                open();
            } else {
                comma();
            }
            ident(options.interpolations[i].column);
            if (options.interpolations[i].expr != nullptr) {
                text("AS");
                node(options.interpolations[i].expr);
            }
        }
        if (!options.interpolations.empty()) {
            close();
        }
    }
    if (!options.cluster_by.empty()) {
        text("CLUSTER");
        text("BY");
        list(options.cluster_by);
    }
    if (!options.distribute_by.empty()) {
        text("DISTRIBUTE");
        text("BY");
        list(options.distribute_by);
    }
    if (!options.sort_by.empty()) {
        text("SORT");
        text("BY");
        order_items(options.sort_by);
    }
    // LIMIT ... BY has two forms. With offset_comma it is LIMIT offset, count BY .... Otherwise it
    // is LIMIT count, then OFFSET offset only when there is an offset, then BY and its list.
    if (const LimitBy* limit_by = options.limit_by) {
        text("LIMIT");
        if (limit_by->offset_comma) {
            node(limit_by->offset);
            comma();
        }
        node(limit_by->count);
        if (limit_by->offset != nullptr && !limit_by->offset_comma) {
            text("OFFSET");
            node(limit_by->offset);
        }
        text("BY");
        list(limit_by->by);
    }
}

// Stored tokens are written back one by one, each with the glue raw_token_glue gives its kind; no
// structure is rebuilt.
void Renderer::raw_tokens(std::span<const RawToken> tokens) {
    for (const RawToken& token : tokens) {
        text(token.text, raw_token_glue(token.kind));
    }
}

// Only the operator word; the side, quantifier and CORRESPONDING are written by the SetOperation
// case around it.
std::string_view set_operator_text(SetOperator op) {
    switch (op) {
        case SetOperator::Union:
            return "UNION";
        case SetOperator::Except:
            return "EXCEPT";
        case SetOperator::Minus:
            return "MINUS";
        case SetOperator::Intersect:
            return "INTERSECT";
    }
    return {};
}

std::string_view like_operator_text(LikeOperator op) {
    switch (op) {
        case LikeOperator::Like:
            return "LIKE";
        case LikeOperator::ILike:
            return "ILIKE";
        case LikeOperator::SimilarTo:
            return "SIMILAR TO";
        case LikeOperator::RLike:
            return "RLIKE";
        case LikeOperator::Regexp:
            return "REGEXP";
    }
    return {};
}

// None yields an empty view, so LIKE and quantified comparisons without a quantifier add an empty
// text piece in its place.
std::string_view quantifier_text(Quantifier quantifier) {
    switch (quantifier) {
        case Quantifier::None:
            return {};
        case Quantifier::Any:
            return "ANY";
        case Quantifier::All:
            return "ALL";
        case Quantifier::Some:
            return "SOME";
    }
    return {};
}

// One case per node kind and no default, so a kind added without a rendering does not compile
// quietly.
void Renderer::expand(const Node& node_ref) {
    // Each case adds one node's pieces to pieces_ in source order and returns. Child nodes are
    // only referenced here and are expanded later, when run pops them.
    const Node* n = &node_ref;
    switch (n->kind) {
        case NodeKind::Query: {
            const auto& query = static_cast<const Query&>(*n);
            // RECURSIVE is written once, after WITH. Each CTE is name [(cols)] AS [[NOT]
            // MATERIALIZED] (query), and the CTEs are comma-separated.
            if (query.with != nullptr) {
                text("WITH");
                if (query.with->recursive) {
                    text("RECURSIVE");
                }
                for (std::size_t i = 0; i < query.with->ctes.size(); ++i) {
                    const Cte& cte = query.with->ctes[i];
                    if (i > 0) {
                        comma();
                    }
                    ident(cte.alias);
                    if (!cte.columns.empty()) {
                        column_list(cte.columns);
                    }
                    text("AS");
                    switch (cte.materialization) {
                        case Materialization::Unspecified:
                            break;
                        case Materialization::Materialized:
                            text("MATERIALIZED");
                            break;
                        case Materialization::NotMaterialized:
                            text("NOT");
                            text("MATERIALIZED");
                            break;
                    }
                    open();
                    node(cte.query);
                    close();
                }
            }
            node(query.body);
            if (!query.order_by.empty()) {
                order_by(query.order_by);
            }
            // options may be null. The same pointer is read again below for SETTINGS, which come
            // last.
            const QueryOptions* options = query.options;
            if (options != nullptr) {
                options_before_limit(*options);
            }
            // The comma form writes LIMIT offset, count, offset first, and nothing else of LIMIT
            // or OFFSET. The other form writes LIMIT ALL or LIMIT n, and OFFSET n [ROW|ROWS], each
            // only when set.
            if (query.limit_offset_comma) {
                text("LIMIT");
                node(query.offset);
                comma();
                node(query.limit);
            } else {
                if (query.limit_all) {
                    text("LIMIT");
                    text("ALL");
                } else if (query.limit != nullptr) {
                    text("LIMIT");
                    node(query.limit);
                }
                if (query.offset != nullptr) {
                    text("OFFSET");
                    node(query.offset);
                    switch (query.offset_rows) {
                        case OffsetRows::Unspecified:
                            break;
                        case OffsetRows::Row:
                            text("ROW");
                            break;
                        case OffsetRows::Rows:
                            text("ROWS");
                            break;
                    }
                }
            }
            // FETCH FIRST|NEXT count [PERCENT] ROW|ROWS, then WITH TIES or ONLY.
            if (const Fetch* fetch = query.fetch) {
                text("FETCH");
                text(fetch->next ? "NEXT" : "FIRST");
                node(fetch->count);
                if (fetch->percent) {
                    text("PERCENT");
                }
                text(fetch->rows ? "ROWS" : "ROW");
                if (fetch->with_ties) {
                    text("WITH");
                    text("TIES");
                } else {
                    text("ONLY");
                }
            }
            // Each lock is FOR strength [OF a, b] [NOWAIT|SKIP LOCKED]. OF comes before the first
            // target, and a comma marked Glue::Before comes before each later one.
            for (const Lock& lock : query.locks) {
                text("FOR");
                switch (lock.strength) {
                    case LockStrength::Update:
                        text("UPDATE");
                        break;
                    case LockStrength::NoKeyUpdate:
                        text("NO KEY UPDATE");
                        break;
                    case LockStrength::Share:
                        text("SHARE");
                        break;
                    case LockStrength::KeyShare:
                        text("KEY SHARE");
                        break;
                }
                for (std::size_t i = 0; i < lock.of.size(); ++i) {
                    text(i == 0 ? "OF" : ",", i == 0 ? Glue::None : Glue::Before);
                    name(lock.of[i]);
                }
                switch (lock.wait) {
                    case LockWait::Wait:
                        break;
                    case LockWait::NoWait:
                        text("NOWAIT");
                        break;
                    case LockWait::SkipLocked:
                        text("SKIP LOCKED");
                        break;
                }
            }
            // SETTINGS name = value, ... comes after the locks; without options nothing is
            // written.
            const std::span<const Setting> settings =
                options != nullptr ? options->settings : std::span<const Setting>{};
            for (std::size_t i = 0; i < settings.size(); ++i) {
                if (i == 0) {
                    text("SETTINGS");
                } else {
                    comma();
                }
                ident(settings[i].name);
                text("=");
                node(settings[i].value);
            }
            return;
        }
        case NodeKind::OtherStatement:
            raw_tokens(static_cast<const OtherStatement&>(*n).tokens);
            return;
        case NodeKind::Select: {
            const auto& select = static_cast<const Select&>(*n);
            // A FROM-first select with nothing else before its tail is written FROM t WHERE ...
            // with no SELECT at all. Nothing else means no items, quantifier, AS STRUCT or VALUE,
            // TOP or INTO. Its tail then does not count as following a projection.
            if (select.from_first) {
                text("FROM");
                from_list(select.from);
                if (select.projection.empty() && select.quantifier == SelectQuantifier::None &&
                    select.select_as == SelectAs::None && select.top == nullptr && !select.into) {
                    select_tail(select, false);
                    return;
                }
            }
            // The head is written in this order: SELECT, the quantifier, AS STRUCT or VALUE, TOP n
            // [PERCENT] [WITH TIES], the items, INTO target.
            text("SELECT");
            switch (select.quantifier) {
                case SelectQuantifier::None:
                    break;
                case SelectQuantifier::All:
                    text("ALL");
                    break;
                case SelectQuantifier::Distinct:
                    text("DISTINCT");
                    break;
                case SelectQuantifier::DistinctOn:
                    text("DISTINCT");
                    text("ON");
                    open();
                    list(select.distinct_on);
                    close();
                    break;
            }
            switch (select.select_as) {
                case SelectAs::None:
                    break;
                case SelectAs::Struct:
                    text("AS");
                    text("STRUCT");
                    break;
                case SelectAs::Value:
                    text("AS");
                    text("VALUE");
                    break;
            }
            if (select.top != nullptr) {
                text("TOP");
                node(select.top);
                if (select.top_percent) {
                    text("PERCENT");
                }
                if (select.top_with_ties) {
                    text("WITH");
                    text("TIES");
                }
            }
            for (std::size_t i = 0; i < select.projection.size(); ++i) {
                if (i > 0) {
                    comma();
                }
                select_item(select.projection[i]);
            }
            if (select.into) {
                text("INTO");
                name(*select.into);
            }
            // FROM goes here unless it was written first. The tail counts as following the
            // projection when no FROM or INTO stands between them, as in SELECT a ... or FROM t
            // SELECT a ....
            const bool from_after = !select.from.empty() && !select.from_first;
            if (from_after) {
                text("FROM");
                from_list(select.from);
            }
            select_tail(select, !from_after && !select.into);
            return;
        }
        // Written (query), then AS alias when there is one.
        case NodeKind::ParenthesizedQuery: {
            const auto& parenthesized = static_cast<const ParenthesizedQuery&>(*n);
            open();
            node(parenthesized.query);
            close();
            if (parenthesized.alias) {
                text("AS");
                ident(*parenthesized.alias);
            }
            return;
        }
        // Written left [side] operator [quantifier] [CORRESPONDING [BY (cols)]] right. The
        // operands are separate node pieces, so a long chain of operations is expanded one level
        // at a time by run's loop.
        case NodeKind::SetOperation: {
            const auto& operation = static_cast<const SetOperation&>(*n);
            node(operation.left);
            switch (operation.side) {
                case SetSide::None:
                    break;
                case SetSide::Full:
                    // outer adds OUTER only to FULL and LEFT; INNER is written alone.
                    text(operation.outer ? "FULL OUTER" : "FULL");
                    break;
                case SetSide::Left:
                    text(operation.outer ? "LEFT OUTER" : "LEFT");
                    break;
                case SetSide::Inner:
                    text("INNER");
                    break;
            }
            text(set_operator_text(operation.op));
            switch (operation.quantifier) {
                case SetQuantifier::None:
                    break;
                case SetQuantifier::All:
                    text("ALL");
                    break;
                case SetQuantifier::Distinct:
                    text("DISTINCT");
                    break;
                case SetQuantifier::ByName:
                    text("BY NAME");
                    break;
                case SetQuantifier::AllByName:
                    text("ALL BY NAME");
                    break;
                case SetQuantifier::DistinctByName:
                    text("DISTINCT BY NAME");
                    break;
            }
            if (operation.corresponding) {
                text("CORRESPONDING");
                if (!operation.corresponding_by.empty()) {
                    text("BY");
                    column_list(operation.corresponding_by);
                }
            }
            node(operation.right);
            return;
        }
        // VALUES, then its rows as comma-separated nodes.
        case NodeKind::Values:
            text("VALUES");
            list(static_cast<const Values&>(*n).rows);
            return;
        // TABLE, then the table's name.
        case NodeKind::TableBody:
            text("TABLE");
            name(static_cast<const TableBody&>(*n).name);
            return;
        case NodeKind::DataChange:
            raw_tokens(static_cast<const DataChange&>(*n).tokens);
            return;
        // [LATERAL] name[(args)] [WITH ORDINALITY] [time travel] [AS alias] [FINAL]. has_args, not
        // a non-empty args list, decides the parentheses, so f() keeps them.
        case NodeKind::TableRef: {
            const auto& table = static_cast<const TableRef&>(*n);
            if (table.lateral) {
                text("LATERAL");
            }
            name(table.name);
            if (table.has_args) {
                open_call();
                args(table.args);
                close();
            }
            if (table.with_ordinality) {
                text("WITH ORDINALITY");
            }
            // TIMESTAMP AS OF and VERSION AS OF take one point node; AT and BEFORE take a
            // call-style argument list.
            if (const TimeTravel* travel = table.time_travel) {
                switch (travel->kind) {
                    case TimeTravelKind::TimestampAsOf:
                        text("TIMESTAMP AS OF");
                        node(travel->point);
                        break;
                    case TimeTravelKind::VersionAsOf:
                        text("VERSION AS OF");
                        node(travel->point);
                        break;
                    case TimeTravelKind::At:
                    case TimeTravelKind::Before:
                        text(travel->kind == TimeTravelKind::At ? "AT" : "BEFORE");
                        open_call();
                        args(travel->args);
                        close();
                        break;
                }
            }
            alias(table.alias);
            if (table.final) {
                text("FINAL");
            }
            return;
        }
        // [LATERAL] (query) [AS alias].
        case NodeKind::DerivedTable: {
            const auto& derived = static_cast<const DerivedTable&>(*n);
            if (derived.lateral) {
                text("LATERAL");
            }
            open();
            node(derived.query);
            close();
            alias(derived.alias);
            return;
        }
        // An unparenthesized nested join is written as its entries alone, without its alias. A
        // parenthesized one is (entries) [AS alias].
        case NodeKind::NestedJoin: {
            const auto& nested = static_cast<const NestedJoin&>(*n);
            if (!nested.parenthesized) {
                from_list(nested.entries);
                return;
            }
            open();
            from_list(nested.entries);
            close();
            alias(nested.alias);
            return;
        }
        case NodeKind::TableFunction: {
            const auto& function = static_cast<const TableFunction&>(*n);
            // With bare_string the expression is written alone, without TABLE( ); either way the
            // alias follows.
            if (function.bare_string) {
                node(function.expr);
            } else {
                text("TABLE");
                open_call();
                node(function.expr);
                close();
            }
            alias(function.alias);
            return;
        }
        // UNNEST(args) [WITH ORDINALITY] [AS alias] [WITH OFFSET [AS name]]. offset_alias is read
        // only when with_offset is set.
        case NodeKind::Unnest: {
            const auto& unnest = static_cast<const Unnest&>(*n);
            text("UNNEST");
            open_call();
            list(unnest.args);
            close();
            if (unnest.with_ordinality) {
                text("WITH ORDINALITY");
            }
            alias(unnest.alias);
            if (unnest.with_offset) {
                text("WITH OFFSET");
                if (unnest.offset_alias) {
                    text("AS");
                    ident(*unnest.offset_alias);
                }
            }
            return;
        }
        // Written source PIVOT ( aggregates FOR column IN ( ... ) [DEFAULT ON NULL (expr)] ). The
        // two closes below end the IN list, then the PIVOT body.
        case NodeKind::Pivot: {
            const auto& pivot = static_cast<const Pivot&>(*n);
            node(pivot.source);
            text("PIVOT");
            open();
            aliased_values(pivot.aggregates);
            text("FOR");
            name(pivot.for_column);
            text("IN");
            open();
            // The IN list holds aliased values, or ANY with an optional ORDER BY, or a subquery
            // node.
            switch (pivot.in_kind) {
                case PivotSource::Values:
                    aliased_values(pivot.in_values);
                    break;
                case PivotSource::Any:
                    text("ANY");
                    if (!pivot.any_order_by.empty()) {
                        order_by(pivot.any_order_by);
                    }
                    break;
                case PivotSource::Subquery:
                    node(pivot.in_query);
                    break;
            }
            close();
            if (pivot.default_on_null != nullptr) {
                text("DEFAULT ON NULL");
                open();
                node(pivot.default_on_null);
                close();
            }
            close();
            alias(pivot.alias);
            return;
        }
        case NodeKind::Unpivot: {
            const auto& unpivot = static_cast<const Unpivot&>(*n);
            node(unpivot.source);
            text("UNPIVOT");
            switch (unpivot.nulls) {
                case UnpivotNulls::Unspecified:
                    break;
                case UnpivotNulls::Include:
                    text("INCLUDE NULLS");
                    break;
                case UnpivotNulls::Exclude:
                    text("EXCLUDE NULLS");
                    break;
            }
            open();
            // A single value column is a bare name; several are written as a parenthesized list.
            if (unpivot.value_columns.empty()) {
                ident(unpivot.value_column);
            } else {
                column_list(unpivot.value_columns);
            }
            text("FOR");
            ident(unpivot.name_column);
            text("IN");
            open();
            for (std::size_t i = 0; i < unpivot.columns.size(); ++i) {
                const UnpivotColumn& column = unpivot.columns[i];
                if (i > 0) {
                    comma();
                }
                // Each IN column is a name or a parenthesized group of names. It is followed by AS
                // and an identifier alias, or, with none, AS and the alias literal as written.
                if (column.group.empty()) {
                    name(column.name);
                } else {
                    open();
                    for (std::size_t j = 0; j < column.group.size(); ++j) {
                        if (j > 0) {
                            comma();
                        }
                        name(column.group[j]);
                    }
                    close();
                }
                if (column.alias) {
                    text("AS");
                    ident(*column.alias);
                } else if (!column.alias_literal.empty()) {
                    text("AS");
                    text(column.alias_literal);
                }
            }
            // The first close ends the IN list, the second the UNPIVOT body.
            close();
            close();
            alias(unpivot.alias);
            return;
        }
        // Comma-separated arrays, each expr [AS alias].
        case NodeKind::JoinedArrays:
            aliased_values(static_cast<const JoinedArrays&>(*n).arrays);
            return;
        case NodeKind::MatchRecognize: {
            const auto& match = static_cast<const MatchRecognize&>(*n);
            node(match.source);
            text("MATCH_RECOGNIZE");
            open();
            // The MATCH_RECOGNIZE body is kept as tokens and written back inside the parentheses.
            raw_tokens(match.body);
            close();
            alias(match.alias);
            return;
        }
        case NodeKind::Identifier: {
            const auto& identifier = static_cast<const Identifier&>(*n);
            ident(identifier.name);
            // An outer-join marker follows the name: a(+).
            if (identifier.outer_join) {
                outer_join_marker();
            }
            return;
        }
        case NodeKind::CompoundIdentifier: {
            const auto& compound = static_cast<const CompoundIdentifier&>(*n);
            name(compound.parts);
            if (compound.outer_join) {
                outer_join_marker();
            }
            return;
        }
        case NodeKind::Literal:
            // The literal's text goes out as it stands. One ending in a quote passes through
            // emit_string in run, where hidden quotes may be doubled.
            text(static_cast<const Literal&>(*n).text);
            return;
        case NodeKind::Parenthesized:
            open();
            node(static_cast<const Parenthesized&>(*n).inner);
            close();
            return;
        case NodeKind::UnaryOperation: {
            const auto& unary = static_cast<const UnaryOperation&>(*n);
            // NOT and PRIOR keep the default glue; symbolic operators such as - are marked
            // Glue::After, toward their operand.
            const bool word = unary.op == UnaryOperator::Not || unary.op == UnaryOperator::Prior;
            text(operator_text(unary.op), word ? Glue::None : Glue::After);
            node(unary.operand);
            return;
        }
        case NodeKind::BinaryOperation: {
            const auto& binary = static_cast<const BinaryOperation&>(*n);
            node(binary.left);
            text(operator_text(binary.op));
            node(binary.right);
            return;
        }
        case NodeKind::IsTest: {
            const auto& test = static_cast<const IsTest&>(*n);
            node(test.expr);
            text("IS");
            if (test.negated) {
                text("NOT");
            }
            // IS [NOT], then NULL, TRUE, FALSE or UNKNOWN, or DISTINCT FROM and the other operand.
            switch (test.what) {
                case IsWhat::Null:
                    text("NULL");
                    break;
                case IsWhat::True:
                    text("TRUE");
                    break;
                case IsWhat::False:
                    text("FALSE");
                    break;
                case IsWhat::Unknown:
                    text("UNKNOWN");
                    break;
                case IsWhat::DistinctFrom:
                    text("DISTINCT FROM");
                    node(test.other);
                    break;
            }
            return;
        }
        // expr [NOT] BETWEEN [SYMMETRIC] low AND high.
        case NodeKind::Between: {
            const auto& between = static_cast<const Between&>(*n);
            node(between.expr);
            if (between.negated) {
                text("NOT");
            }
            text("BETWEEN");
            if (between.symmetric) {
                text("SYMMETRIC");
            }
            node(between.low);
            text("AND");
            node(between.high);
            return;
        }
        case NodeKind::InList: {
            // expr [GLOBAL] [NOT] IN (items); GLOBAL comes before NOT IN.
            const auto& in = static_cast<const InList&>(*n);
            node(in.expr);
            if (in.global) {
                text("GLOBAL");
            }
            text(in.negated ? "NOT IN" : "IN");
            open();
            list(in.items);
            close();
            return;
        }
        case NodeKind::InSubquery: {
            const auto& in = static_cast<const InSubquery&>(*n);
            node(in.expr);
            if (in.global) {
                text("GLOBAL");
            }
            text(in.negated ? "NOT IN" : "IN");
            open();
            node(in.query);
            close();
            return;
        }
        case NodeKind::InUnnest: {
            const auto& in = static_cast<const InUnnest&>(*n);
            // expr [NOT] IN UNNEST(array), with UNNEST's parenthesis marked Glue::Both.
            node(in.expr);
            text(in.negated ? "NOT IN" : "IN");
            text("UNNEST");
            open_call();
            node(in.array);
            close();
            return;
        }
        // expr [NOT] operator [quantifier] pattern [ESCAPE e].
        case NodeKind::Like: {
            const auto& like = static_cast<const Like&>(*n);
            node(like.expr);
            if (like.negated) {
                text("NOT");
            }
            text(like_operator_text(like.op));
            text(quantifier_text(like.quantifier));
            node(like.pattern);
            if (like.escape != nullptr) {
                text("ESCAPE");
                node(like.escape);
            }
            return;
        }
        case NodeKind::QuantifiedComparison: {
            const auto& quantified = static_cast<const QuantifiedComparison&>(*n);
            // left operator quantifier right, as in a = ANY (...).
            node(quantified.left);
            text(operator_text(quantified.op));
            text(quantifier_text(quantified.quantifier));
            node(quantified.right);
            return;
        }
        case NodeKind::Case: {
            const auto& node_case = static_cast<const Case&>(*n);
            // A null operand adds nothing, so a searched CASE goes straight to its WHEN branches;
            // ELSE is written only when set.
            text("CASE");
            node(node_case.operand);
            for (const CaseWhen& when : node_case.whens) {
                text("WHEN");
                node(when.condition);
                text("THEN");
                node(when.result);
            }
            if (node_case.else_result != nullptr) {
                text("ELSE");
                node(node_case.else_result);
            }
            text("END");
            return;
        }
        case NodeKind::Cast: {
            const auto& cast = static_cast<const Cast&>(*n);
            // There are three forms. CAST, TRY_CAST or SAFE_CAST(expr AS type [FORMAT f] [AT TIME
            // ZONE z]) is one. expr::type with :: marked Glue::Both is another. CAST(expr, type)
            // is the third.
            switch (cast.style) {
                case CastStyle::Cast:
                case CastStyle::TryCast:
                case CastStyle::SafeCast:
                    text(cast.style == CastStyle::Cast      ? "CAST"
                         : cast.style == CastStyle::TryCast ? "TRY_CAST"
                                                            : "SAFE_CAST");
                    open_call();
                    node(cast.expr);
                    text("AS");
                    type_name(cast.type);
                    if (cast.format != nullptr) {
                        text("FORMAT");
                        node(cast.format);
                    }
                    if (cast.time_zone != nullptr) {
                        text("AT TIME ZONE");
                        node(cast.time_zone);
                    }
                    close();
                    break;
                case CastStyle::DoubleColon:
                    node(cast.expr);
                    text("::", Glue::Both);
                    type_name(cast.type);
                    break;
                case CastStyle::CommaType:
                    text("CAST");
                    open_call();
                    node(cast.expr);
                    comma();
                    type_name(cast.type);
                    close();
                    break;
            }
            return;
        }
        case NodeKind::TypedString: {
            const auto& typed = static_cast<const TypedString&>(*n);
            // The type name is written upper-cased. The value is a plain text piece, so if it ends
            // with a quote it passes through emit_string in run.
            upper(typed.type_name);
            text(typed.value);
            return;
        }
        case NodeKind::Interval: {
            // INTERVAL value [UNIT] [TO UNIT]; both units are written upper-cased, and TO only
            // when to_unit is set.
            const auto& interval = static_cast<const Interval&>(*n);
            text("INTERVAL");
            node(interval.value);
            if (!interval.unit.empty()) {
                upper(interval.unit);
            }
            if (!interval.to_unit.empty()) {
                text("TO");
                upper(interval.to_unit);
            }
            return;
        }
        case NodeKind::Extract: {
            const auto& extract = static_cast<const Extract&>(*n);
            text("EXTRACT");
            open_call();
            // The comma form keeps the field as written: EXTRACT(field, expr). The FROM form
            // upper-cases it: EXTRACT(FIELD FROM expr).
            if (extract.comma) {
                text(extract.field);
                comma();
            } else {
                upper(extract.field);
                text("FROM");
            }
            node(extract.expr);
            close();
            return;
        }
        case NodeKind::Substring: {
            const auto& substring = static_cast<const Substring&>(*n);
            // SUBSTRING(expr [FROM start] [FOR length]), each bound only when present.
            text("SUBSTRING");
            open_call();
            node(substring.expr);
            if (substring.from != nullptr) {
                text("FROM");
                node(substring.from);
            }
            if (substring.length != nullptr) {
                text("FOR");
                node(substring.length);
            }
            close();
            return;
        }
        case NodeKind::Trim: {
            const auto& trim = static_cast<const Trim&>(*n);
            text("TRIM");
            open_call();
            // TRIM([BOTH|LEADING|TRAILING] [characters] FROM expr). FROM is written even when
            // neither a side nor characters are set.
            switch (trim.where) {
                case TrimWhere::Unspecified:
                    break;
                case TrimWhere::Both:
                    text("BOTH");
                    break;
                case TrimWhere::Leading:
                    text("LEADING");
                    break;
                case TrimWhere::Trailing:
                    text("TRAILING");
                    break;
            }
            node(trim.characters);
            text("FROM");
            node(trim.expr);
            close();
            return;
        }
        case NodeKind::StringPosition: {
            const auto& position = static_cast<const StringPosition&>(*n);
            // POSITION(needle IN haystack).
            text("POSITION");
            open_call();
            node(position.needle);
            text("IN");
            node(position.haystack);
            close();
            return;
        }
        case NodeKind::Function: {
            const auto& call = static_cast<const Function&>(*n);
            // A windowed call named by a reserved word keeps the parentheses that let the word
            // read as a call where a projection item starts: (order()) OVER (...), never
            // order() OVER (...), which reads ORDER as a clause. LEFT, RIGHT, ASC and DESC are
            // calls there as they are; ALL before "(" can be SELECT's quantifier.
            const Keyword keyword = call.name.size() == 1 && call.name[0].quote == QuoteStyle::None
                                        ? find_keyword(call.name[0].text)
                                        : Keyword::None;
            // grouped needs a parenthesized call, a window (inline or named) and a reserved
            // keyword. The keyword must also be ALL or one whose use as a name is not Operand. The
            // parentheses then wrap the call through FILTER and leave OVER outside: (order()
            // FILTER (WHERE x)) OVER (...).
            const bool grouped =
                call.parentheses && (call.over != nullptr || call.over_window) &&
                is_reserved(keyword) &&
                (keyword_as_name(keyword) != AsName::Operand || keyword == Keyword::All);
            if (grouped) {
                open();
            }
            name(call.name);
            // A call written without parentheses is only its name; nothing else of the call is
            // written.
            if (!call.parentheses) {
                return;
            }
            // With parameters the call has two groups, name(parameters)(args); the second ( is
            // marked Glue::Both like the first.
            if (call.has_parameters) {
                open_call();
                args(call.parameters);
                close();
                text("(", Glue::Both);
            } else {
                open_call();
            }
            switch (call.quantifier) {
                case CallQuantifier::None:
                    break;
                case CallQuantifier::Distinct:
                    text("DISTINCT");
                    break;
                case CallQuantifier::All:
                    text("ALL");
                    break;
            }
            // JSON entries, when present, mark which arguments are keys and so change the commas
            // between them.
            args(call.args,
                 call.json != nullptr ? call.json->entries : std::span<const JsonEntry>{});
            auto null_treatment = [&]() {
                switch (call.null_treatment) {
                    case NullTreatment::Unspecified:
                        break;
                    case NullTreatment::IgnoreNulls:
                        text("IGNORE NULLS");
                        break;
                    case NullTreatment::RespectNulls:
                        text("RESPECT NULLS");
                        break;
                }
            };
            // IGNORE NULLS or RESPECT NULLS goes either inside, right after the arguments and
            // before ORDER BY, LIMIT and the JSON clauses, or right after the closing parenthesis.
            if (call.null_treatment_inside) {
                null_treatment();
            }
            if (!call.order_by.empty()) {
                order_by(call.order_by);
            }
            if (call.limit != nullptr) {
                text("LIMIT");
                node(call.limit);
            }
            if (call.json != nullptr) {
                for (const JsonClause& clause : call.json->clauses) {
                    json_clause(clause);
                }
            }
            close();
            if (!call.null_treatment_inside) {
                null_treatment();
            }
            // After the call come WITHIN GROUP (ORDER BY ...), then FILTER (WHERE ...), then the
            // grouping's close, then OVER with an inline window or a window name.
            if (call.within_group) {
                text("WITHIN GROUP");
                open();
                order_by(call.within_group_order_by);
                close();
            }
            if (call.filter != nullptr) {
                text("FILTER");
                open();
                text("WHERE");
                node(call.filter);
                close();
            }
            if (grouped) {
                close();
            }
            if (call.over != nullptr) {
                text("OVER");
                window(*call.over);
            } else if (call.over_window) {
                text("OVER");
                ident(*call.over_window);
            }
            return;
        }
        case NodeKind::Exists:
            text("EXISTS");
            open();
            // EXISTS (query); a Subquery below is the same without the keyword.
            node(static_cast<const Exists&>(*n).query);
            close();
            return;
        case NodeKind::Subquery:
            open();
            node(static_cast<const Subquery&>(*n).query);
            close();
            return;
        case NodeKind::Array: {
            const auto& array = static_cast<const Array&>(*n);
            // ARRAY[ has its bracket marked Glue::Both; a bare [ is marked Glue::After. Items are
            // comma-separated, and ] is marked Glue::Before.
            if (array.keyword) {
                text("ARRAY");
                text("[", Glue::Both);
            } else {
                text("[", Glue::After);
            }
            list(array.items);
            text("]", Glue::Before);
            return;
        }
        case NodeKind::ArraySubquery:
            // ARRAY(query), with the parenthesis marked Glue::Both.
            text("ARRAY");
            open_call();
            node(static_cast<const ArraySubquery&>(*n).query);
            close();
            return;
        case NodeKind::Subscript: {
            const auto& subscript = static_cast<const Subscript&>(*n);
            node(subscript.expr);
            text("[", Glue::Both);
            node(subscript.index);
            // A slice writes [index:upper]. A null bound adds no piece, so a slice with no index
            // writes [:upper].
            if (subscript.slice) {
                text(":", Glue::Both);
                node(subscript.upper);
            }
            text("]", Glue::Before);
            return;
        }
        case NodeKind::Tuple: {
            const auto& tuple = static_cast<const Tuple&>(*n);
            // ROW(items) has its parenthesis marked Glue::Both; a bare tuple is (items).
            if (tuple.row_keyword) {
                text("ROW");
                open_call();
            } else {
                open();
            }
            list(tuple.items);
            close();
            return;
        }
        case NodeKind::FieldAccess: {
            const auto& field = static_cast<const FieldAccess&>(*n);
            node(field.expr);
            const std::string_view text = field.field.text;
            // An unquoted field name starting with a digit, as in t.1, becomes an Element piece
            // marked Glue::Both, and no dot is added here. Every other field is a dot and the
            // name.
            if (field.field.quote == QuoteStyle::None && !text.empty() && text[0] >= '0' &&
                text[0] <= '9') {
                add(Piece{text.data(), static_cast<std::uint32_t>(text.size()), PieceKind::Element,
                          Glue::Both});
                return;
            }
            dot();
            ident(field.field);
            return;
        }
        case NodeKind::JsonAccess: {
            const auto& access = static_cast<const JsonAccess&>(*n);
            node(access.expr);
            // Each step is :key or .key, both marked Glue::Both, or [index].
            for (const JsonPathElement& element : access.path) {
                switch (element.step) {
                    case JsonStep::ColonKey:
                        text(":", Glue::Both);
                        ident(element.key);
                        break;
                    case JsonStep::DotKey:
                        dot();
                        ident(element.key);
                        break;
                    case JsonStep::Index:
                        text("[", Glue::Both);
                        node(element.index);
                        text("]", Glue::Before);
                        break;
                }
            }
            return;
        }
        case NodeKind::Collate: {
            const auto& collate = static_cast<const Collate&>(*n);
            node(collate.expr);
            text("COLLATE");
            // The collation is a name, or its literal text as written when the name is empty.
            if (collate.collation.empty()) {
                text(collate.collation_literal);
            } else {
                name(collate.collation);
            }
            return;
        }
        case NodeKind::AtTimeZone: {
            const auto& at_zone = static_cast<const AtTimeZone&>(*n);
            // expr AT TIME ZONE zone.
            node(at_zone.expr);
            text("AT TIME ZONE");
            node(at_zone.zone);
            return;
        }
        case NodeKind::GroupingSets:
            // GROUPING SETS (sets), the sets as comma-separated nodes.
            text("GROUPING SETS");
            open();
            list(static_cast<const GroupingSets&>(*n).sets);
            close();
            return;
        case NodeKind::Ternary: {
            const auto& ternary = static_cast<const Ternary&>(*n);
            node(ternary.condition);
            // cond ? a : b; both symbols keep the default glue.
            text("?");
            node(ternary.then_result);
            text(":");
            node(ternary.else_result);
            return;
        }
        case NodeKind::Overlay: {
            const auto& overlay = static_cast<const Overlay&>(*n);
            // OVERLAY(expr PLACING replacement FROM start [FOR length]).
            text("OVERLAY");
            open_call();
            node(overlay.expr);
            text("PLACING");
            node(overlay.replacement);
            text("FROM");
            node(overlay.start);
            if (overlay.length != nullptr) {
                text("FOR");
                node(overlay.length);
            }
            close();
            return;
        }
        case NodeKind::StructLiteral: {
            const auto& literal = static_cast<const StructLiteral&>(*n);
            // Keys are plain text pieces, so one ending in a quote passes through the string
            // check. The colon after each key is marked Glue::Before.
            text("{", Glue::After);
            for (std::size_t i = 0; i < literal.fields.size(); ++i) {
                if (i > 0) {
                    comma();
                }
                text(literal.fields[i].key);
                text(":", Glue::Before);
                node(literal.fields[i].value);
            }
            text("}", Glue::Before);
            return;
        }
    }
}

}  // namespace
}  // namespace _helpers

namespace {

// Whether parse_sql reads `text` with backslash escapes in strings wherever it may read it: in
// the usual reading, and in the second readings that its brackets or triple quotes allow.
bool read_with_escapes(std::string_view text) {
    // The usual reading comes first, with brackets as arrays and doubled quotes. If it tokenizes
    // the text without escapes, the answer is false.
    if (tokenizes_without_escapes(text, Brackets::Arrays, Quotes::Doubled)) {
        return false;
    }
    // Only a text holding a [ can read differently with brackets as names. If that reading
    // tokenizes it without escapes, the answer is false too.
    if (text.find('[') != std::string_view::npos &&
        tokenizes_without_escapes(text, Brackets::Names, Quotes::Doubled)) {
        return false;
    }
    // The tripled-quote reading is tried only when a run of three single or double quotes appears.
    // The answer is true when there is no such run, or when that reading also fails without
    // escapes.
    const bool triple_quotes =
        text.find("'''") != std::string_view::npos || text.find(R"(""")") != std::string_view::npos;
    return !triple_quotes || !tokenizes_without_escapes(text, Brackets::Arrays, Quotes::Tripled);
}

// Whether the usual reading of `text`, the first one parse_sql tries, reads it without
// backslash escapes: it tokenizes and parses that way, so no second reading is tried.
bool parses_without_escapes(std::string_view text) {
    // Tokenizing without escapes is not enough. tokenize must also succeed and parse_statements
    // must return a value before the text counts as parsed without escapes.
    if (!tokenizes_without_escapes(text, Brackets::Arrays, Quotes::Doubled)) {
        return false;
    }
    const auto tokens = tokenize(text);
    if (!tokens) {
        return false;
    }
    // The arena holds the parsed tree only for this check and is destroyed on return.
    _helpers::TreeArena arena;
    _helpers::Parser parser(*tokens, text, arena);
    return parser.parse_statements().has_value();
}

}  // namespace

// A statement read with backslash escapes keeps its literals as written ('it\'s'), and its
// rendering, read alone, is read with them again as long as its first reading without them
// fails. Where that reading succeeds all the same (a literal 'a\' -- ' holds what would start a
// comment, which the rendering's single line no longer ends), the statement is written again
// with every hidden quote doubled ('a'' -- '), which reads the same with or without escapes.
//
// A literal that opens and closes with three quotes may have been read either way: as a
// triple-quoted string, whose backslashes are always escapes, by the second reading that
// refuses a statement whose rendering does not read back; or as a literal opening with a
// doubled quote, by the usual reading. It is doubled only where the usual reading reads the
// rendering without escapes: when it ends no triple-quoted string there ('''\'''''': a doubled
// quote, an escaped one and two doubled ones), as soon as that reading tokenizes it; otherwise
// only when it parses it too, since a statement read the other way renders to a text that the
// usual reading fails to parse. Texts that read back already render as before.
std::string render(const Node& node) {
    using _helpers::HiddenQuotesIn;
    // The first pass writes literals as they stand and records which kinds hid quotes.
    _helpers::Renderer renderer;
    std::string out = renderer.run(node);
    // Only statements are checked and rewritten; any other node kind is returned from the first
    // pass.
    if (node_family(node.kind) != NodeFamily::Statement) {
        return out;
    }
    // Three-quote literals are checked first. An opening-doubled one calls for AllDoubled as soon
    // as the usual reading tokenizes the output without escapes. A maybe-tripled one calls for it
    // only if that reading also parses the output. AllDoubled doubles the plain literals too.
    if ((renderer.wrote_hidden_quotes(HiddenQuotesIn::OpeningDoubled) &&
         tokenizes_without_escapes(out, Brackets::Arrays, Quotes::Doubled)) ||
        (renderer.wrote_hidden_quotes(HiddenQuotesIn::MaybeTripled) &&
         parses_without_escapes(out))) {
        return _helpers::Renderer(_helpers::HiddenQuotes::AllDoubled).run(node);
    }
    // Otherwise only plain literals are rewritten, and only when no reading of the output uses
    // escapes; three-quote literals stay as written.
    if (renderer.wrote_hidden_quotes() && !read_with_escapes(out)) {
        return _helpers::Renderer(_helpers::HiddenQuotes::Doubled).run(node);
    }
    // No literal hid a quote, or every check above failed, so the first pass stands.
    return out;
}

// Unquoted text is returned as is. Quoted text is wrapped, and each closing-quote character inside
// it is doubled.
std::string render_ident(const Ident& ident) {
    if (ident.quote == QuoteStyle::None) {
        return std::string(ident.text);
    }
    // Double gives "...", Backtick gives `...`, and any other quote style gives [...], where ] is
    // the closing character.
    const char open = ident.quote == QuoteStyle::Double     ? '"'
                      : ident.quote == QuoteStyle::Backtick ? '`'
                                                            : '[';
    const char quote = open == '[' ? ']' : open;
    std::string out(1, open);
    // Each closing-quote character is followed by a second one: a"b in double quotes becomes
    // "a""b", and a]b in brackets becomes [a]]b].
    for (const char c : ident.text) {
        out += c;
        if (c == quote) {
            out += quote;
        }
    }
    out += quote;
    return out;
}

// Parts are joined by dots with no spaces; an empty name yields an empty string.
std::string render_name(Name name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0) {
            out += '.';
        }
        out += render_ident(name[i]);
    }
    return out;
}

}  // namespace vesk::sql
