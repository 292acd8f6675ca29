#include "glob/_helpers/automaton.hpp"

#include <array>

#include "glob/models.hpp"
#include "text/utf8.hpp"

namespace vesk::glob::_helpers {
namespace {

// Builds states back to front: each token is compiled knowing the state that follows it, so
// no forward reference ever needs patching except the self-loop of a star.
class Builder {
  public:
    explicit Builder(Automaton& automaton) : automaton_(automaton) {}

    std::uint32_t sequence(const std::vector<Token>& tokens, bool no_slash, std::uint32_t next) {
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
            next = token(*it, no_slash, next);
        }
        return next;
    }

    std::uint32_t add(State state) {
        automaton_.states.push_back(state);
        return static_cast<std::uint32_t>(automaton_.states.size() - 1);
    }

  private:
    std::uint32_t token(const Token& token, bool no_slash, std::uint32_t next) {
        switch (token.kind) {
            case TokenKind::Literal:
                for (auto it = token.literal.rbegin(); it != token.literal.rend(); ++it) {
                    next = add(State::consume_byte(static_cast<unsigned char>(*it), next));
                }
                return next;
            case TokenKind::AnyChar:
                return add(State::any_char(no_slash, next));
            case TokenKind::Star:
                return loop(no_slash, next);
            case TokenKind::DeepAny:
                return loop(false, next);
            case TokenKind::DeepDirs: {
                const std::uint32_t slash = add(State::consume_byte('/', next));
                const std::uint32_t dirs = loop(false, slash);
                return add(State::split(next, dirs));
            }
            case TokenKind::Class: {
                automaton_.classes.push_back(CharClass{token.ranges, token.negated, no_slash});
                const auto index = static_cast<std::uint32_t>(automaton_.classes.size() - 1);
                return add(State::char_class(index, next));
            }
            case TokenKind::Alternates: {
                // A group whose alternatives were all empty matches the empty text.
                if (token.branches.empty()) {
                    return next;
                }
                std::uint32_t entry = sequence(token.branches.back(), no_slash, next);
                for (std::size_t i = token.branches.size() - 1; i-- > 0;) {
                    const std::uint32_t branch = sequence(token.branches[i], no_slash, next);
                    entry = add(State::split(branch, entry));
                }
                return entry;
            }
        }
        return next;
    }

    // Zero or more characters: a split that either leaves or consumes one and comes back.
    std::uint32_t loop(bool no_slash, std::uint32_t next) {
        const std::uint32_t split = add(State::split(next, 0));
        const std::uint32_t one = add(State::any_char(no_slash, split));
        automaton_.states[split].alternative = one;
        return split;
    }

    Automaton& automaton_;
};

bool class_accepts(const CharClass& char_class, const text::Decoded& decoded, char first_byte) {
    if (char_class.no_slash && first_byte == '/') {
        return false;
    }
    // An invalid sequence is no character a class can name, so only a negated class takes it.
    bool inside = false;
    if (decoded.valid) {
        for (const ClassRange& range : char_class.ranges) {
            if (decoded.code_point >= range.first && decoded.code_point <= range.last) {
                inside = true;
                break;
            }
        }
    }
    return inside != char_class.negated;
}

// A character is at most four bytes long, so the states waiting at the next five positions
// are all that is ever live at once.
constexpr std::size_t kSlots = 5;

class Runner {
  public:
    Runner(const Automaton& automaton, std::string_view path)
        : automaton_(automaton),
          path_(path),
          state_count_(automaton.states.size()),
          marks_(kSlots * automaton.states.size(), 0) {}

    bool run() {
        if (automaton_.pattern_count == 0) {
            return false;
        }
        add(0, automaton_.start);
        for (std::size_t at = 0; at < path_.size() && !matched_; ++at) {
            std::vector<std::uint32_t>& live = live_[at % kSlots];
            if (live.empty()) {
                if (pending_ == 0) {
                    return false;
                }
                continue;
            }
            pending_ -= live.size();
            const char byte = path_[at];
            const text::Decoded decoded = static_cast<unsigned char>(byte) < 0x80
                                              ? text::Decoded{static_cast<char32_t>(byte), 1, true}
                                              : text::decode_utf8(path_, at);
            for (std::uint32_t index : live) {
                const State& state = automaton_.states[index];
                switch (state.kind) {
                    case StateKind::Byte:
                        if (static_cast<unsigned char>(byte) == state.byte) {
                            add(at + 1, state.next);
                        }
                        break;
                    case StateKind::AnyChar:
                        if (!(state.no_slash && byte == '/')) {
                            add(at + decoded.length, state.next);
                        }
                        break;
                    case StateKind::Class:
                        if (class_accepts(automaton_.classes[state.class_index], decoded, byte)) {
                            add(at + decoded.length, state.next);
                        }
                        break;
                    case StateKind::Split:
                    case StateKind::Match:
                        break;
                }
            }
            live.clear();
        }
        return matched_;
    }

  private:
    // Adds `index` and every state reachable from it without consuming to position `at`.
    void add(std::size_t at, std::uint32_t index) {
        const std::size_t slot = at % kSlots;
        const std::size_t generation = at + 1;
        stack_.push_back(index);
        while (!stack_.empty()) {
            const std::uint32_t current = stack_.back();
            stack_.pop_back();
            std::size_t& mark = marks_[slot * state_count_ + current];
            if (mark == generation) {
                continue;
            }
            mark = generation;
            const State& state = automaton_.states[current];
            switch (state.kind) {
                case StateKind::Split:
                    stack_.push_back(state.alternative);
                    stack_.push_back(state.next);
                    break;
                case StateKind::Match:
                    if (at == path_.size()) {
                        matched_ = true;
                    }
                    break;
                case StateKind::Byte:
                case StateKind::AnyChar:
                case StateKind::Class:
                    if (at < path_.size()) {
                        live_[slot].push_back(current);
                        ++pending_;
                    }
                    break;
            }
        }
    }

    const Automaton& automaton_;
    std::string_view path_;
    std::array<std::vector<std::uint32_t>, kSlots> live_;
    std::size_t state_count_;
    // For each slot and state, one more than the position it was last added at.
    std::vector<std::size_t> marks_;
    std::vector<std::uint32_t> stack_;
    std::size_t pending_ = 0;
    bool matched_ = false;
};

}  // namespace

Automaton build_automaton(std::span<const Pattern> patterns) {
    Automaton automaton;
    Builder builder(automaton);
    const std::uint32_t match = builder.add(State::match());
    std::uint32_t entry = match;
    for (std::size_t i = patterns.size(); i-- > 0;) {
        const Pattern& pattern = patterns[i];
        const std::uint32_t start =
            builder.sequence(pattern.tokens(), pattern.options().literal_separator, match);
        entry = i + 1 == patterns.size() ? start : builder.add(State::split(start, entry));
    }
    automaton.start = entry;
    automaton.pattern_count = patterns.size();
    return automaton;
}

bool run_automaton(const Automaton& automaton, std::string_view path) {
    return Runner(automaton, path).run();
}

}  // namespace vesk::glob::_helpers
