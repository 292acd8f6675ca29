// Patterns compiled into one nondeterministic automaton over the bytes of a path, run by
// keeping the set of live states for each position (never by backtracking), so a match costs
// at most the path length times the number of states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "glob/_helpers/tokens.hpp"

namespace vesk::glob {
class Pattern;
}

namespace vesk::glob::_helpers {

enum class StateKind : std::uint8_t {
    Byte,     // consumes `byte`, then `next`
    AnyChar,  // consumes one UTF-8 character (not "/" when `no_slash`), then `next`
    Class,    // consumes one character accepted by `classes[class_index]`, then `next`
    Split,    // goes on to both `next` and `alternative` without consuming
    Match,    // the whole path has matched when reached at its end
};

struct State {
    StateKind kind = StateKind::Match;
    bool no_slash = false;
    unsigned char byte = 0;
    std::uint32_t next = 0;
    std::uint32_t alternative = 0;
    std::uint32_t class_index = 0;

    [[nodiscard]] static State consume_byte(unsigned char value, std::uint32_t next) {
        return State{StateKind::Byte, false, value, next, 0, 0};
    }
    [[nodiscard]] static State any_char(bool no_slash, std::uint32_t next) {
        return State{StateKind::AnyChar, no_slash, 0, next, 0, 0};
    }
    [[nodiscard]] static State char_class(std::uint32_t index, std::uint32_t next) {
        return State{StateKind::Class, false, 0, next, 0, index};
    }
    [[nodiscard]] static State split(std::uint32_t next, std::uint32_t alternative) {
        return State{StateKind::Split, false, 0, next, alternative, 0};
    }
    [[nodiscard]] static State match() { return State{StateKind::Match, false, 0, 0, 0, 0}; }
};

struct CharClass {
    std::vector<ClassRange> ranges;
    bool negated = false;
    bool no_slash = false;
};

struct Automaton {
    std::vector<State> states;
    std::vector<CharClass> classes;
    std::uint32_t start = 0;
    std::size_t pattern_count = 0;
};

[[nodiscard]] Automaton build_automaton(std::span<const Pattern> patterns);

[[nodiscard]] bool run_automaton(const Automaton& automaton, std::string_view path);

}  // namespace vesk::glob::_helpers
