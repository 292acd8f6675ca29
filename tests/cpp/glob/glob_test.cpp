/*
 * Tests the glob matcher under its two option sets, checking each pattern against paths through a
 * single-pattern GlobSet. The library options keep '*', '?' and classes within one '/'-separated
 * segment, treat '**' as special only as a whole segment, and take backslash literally. The
 * defaults let wildcards cross '/' and make backslash an escape. Parse errors must name the
 * pattern and its first fault, both from parse and from GlobSet::compile. A set matches when any
 * member matches, and a timing test checks that matching does not backtrack.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "glob/main.hpp"

namespace {

using vesk::glob::GlobSet;
using vesk::glob::Options;
using vesk::glob::parse;

// One matching check; name labels the failure output, and expected is the is_match result for
// path.
struct MatchCase {
    std::string_view name;
    std::string pattern;
    std::string path;
    bool expected;
};

// Each case compiles its own one-pattern set, so the cases cannot affect one another. A pattern
// that fails to compile ends this helper call, so the cases after it go unchecked.
void expect_matches(const std::vector<MatchCase>& cases, const Options& options) {
    for (const MatchCase& c : cases) {
        auto set = GlobSet::compile(std::vector<std::string>{c.pattern}, options);
        // The streamed message is only built when the assertion fails, so set.error() is read only
        // when set holds no value.
        ASSERT_TRUE(set.has_value()) << c.name << ": " << set.error().message();
        EXPECT_EQ(set->is_match(c.path), c.expected)
            << c.name << ": pattern '" << c.pattern << "' path '" << c.path << "'";
    }
}

// Besides separators, these cases pin down other library behaviour. An empty alternative is
// dropped, so "foo{,.txt}" needs ".txt", yet "foo{,}" still matches "foo". '?' takes one UTF-8
// character or one invalid byte. A class rejects an invalid byte, while a negated class accepts
// one.
TEST(GlobTest, LibraryOptionsKeepSeparatorsLiteral) {
    expect_matches(
        {
            {"literal", "models/a.sql", "models/a.sql", true},
            {"whole path only", "models/a.sql", "x/models/a.sql", false},
            {"case sensitive", "models/a.sql", "Models/a.sql", false},
            {"star in segment", "models/*.sql", "models/a.sql", true},
            {"star stops at slash", "models/*.sql", "models/sub/a.sql", false},
            {"star may be empty", "models/*.sql", "models/.sql", true},
            {"question one char", "a?c", "abc", true},
            {"question not slash", "a?c", "a/c", false},
            {"question one utf8 char", "a?c", "aéc", true},
            {"question not two chars", "a?c", "abbc", false},
            {"class never matches slash", "a[/]c", "a/c", false},
            {"negated class never matches slash", "a[!x]c", "a/c", false},
            {"leading deep", "**/x", "x", true},
            {"leading deep nested", "**/x", "a/b/x", true},
            {"leading deep not suffix of name", "**/x", "ax", false},
            {"trailing deep", "a/**", "a/b/c", true},
            {"trailing deep empty rest", "a/**", "a/", true},
            {"trailing deep needs slash", "a/**", "a", false},
            {"inner deep zero dirs", "a/**/b", "a/b", true},
            {"inner deep many dirs", "a/**/b", "a/x/y/b", true},
            {"inner deep wrong end", "a/**/b", "a/x/yb", false},
            {"lone deep", "**", "a/b/c", true},
            {"double deep", "**/**", "a/b", true},
            {"stars inside name are plain", "a**b", "axxb", true},
            {"stars inside name stay in segment", "a**b", "a/b", false},
            {"stars after slash then text", "a/**b", "a/x/b", false},
            {"deep ending an alternative at the end", "a/{b,c/**}", "a/c/x/y", true},
            {"deep ending an alternative needs its slash", "a/{b,c/**}", "a/c", false},
            {"other alternative beside a deep one", "a/{b,c/**}", "a/b", true},
            {"deep starting an alternative, zero dirs", "x/{**/a,b}", "x/a", true},
            {"deep starting an alternative, many dirs", "x/{**/a,b}", "x/y/z/a", true},
            {"deep ending an alternative before text", "{a/**,b}x", "a/y/zx", false},
            {"deep starting an alternative inside a name", "a{**/b,c}", "ax/y/b", false},
            {"backslash is literal", "a\\b", "a\\b", true},
            {"brace alternatives", "{a,b}.sql", "b.sql", true},
            {"brace alternatives miss", "{a,b}.sql", "c.sql", false},
            {"empty alternative dropped", "foo{,.txt}", "foo.txt", true},
            {"empty alternative not matched", "foo{,.txt}", "foo", false},
            {"all alternatives empty", "foo{,}", "foo", true},
            {"comma outside group", "a,b", "a,b", true},
            {"multibyte class range", "[à-é]", "è", true},
            {"invalid utf8 byte for byte", "a\xff", "a\xff", true},
            {"question takes invalid byte", "a?", "a\xff", true},
            {"class rejects invalid byte", "a[a-z]", "a\xff", false},
            {"negated class takes invalid byte", "a[!a]", "a\xff", true},
            {"nul byte is a character", std::string("a?b"), std::string("a\0b", 3), true},
            {"empty pattern matches empty path", "", "", true},
            {"empty pattern only empty path", "", "a", false},
        },
        Options::library());
}

TEST(GlobTest, DefaultOptionsCrossSeparatorsAndEscape) {
    expect_matches(
        {
            {"star crosses slash", "models/*.sql", "models/sub/a.sql", true},
            {"question matches slash", "a?c", "a/c", true},
            {"class may match slash", "a[/]c", "a/c", true},
            {"escaped star is literal", "a\\*", "a*", true},
            {"escaped star no wildcard", "a\\*", "ab", false},
            {"escaped brace", "\\{a\\}", "{a}", true},
            {"escaped multibyte", "\\é", "é", true},
            {"leading deep", "**/x", "x", true},
            {"case sensitive", "A", "a", false},
            {"empty alternative dropped", "foo{,.txt}", "foo", false},
            {"class negated with caret", "[^a]", "b", true},
            {"class negated with bang", "[!a]", "a", false},
            {"bracket first is literal", "[]]", "]", true},
            {"dash first is literal", "[-a]", "-", true},
            {"dash last is literal", "[a-]", "-", true},
            {"dash range", "[a-c]", "b", true},
            {"dash range bounds", "[a-c]", "d", false},
            {"brace inside class is literal", "[{]", "{", true},
            {"backslash inside class is literal", "[\\]", "\\", true},
            {"class inside alternative", "{[ab],c}", "b", true},
        },
        Options::defaults());
}

// Each case carries its own options, because whether some text is a fault depends on them. Escapes
// are only special under the defaults, as the literal-backslash library case shows.
struct ErrorCase {
    std::string_view name;
    std::string pattern;
    Options options;
    std::string expected;
};

// The cases show that the reported fault is the leftmost one. "}[" reports the stray brace rather
// than the unclosed class, and "{a[b" reports the class rather than the open group.
TEST(GlobTest, ParseErrorsNameThePatternAndTheFirstFault) {
    const Options library = Options::library();
    const Options defaults = Options::defaults();
    const std::vector<ErrorCase> cases = {
        {"unclosed class", "models/[a", defaults,
         "error parsing glob 'models/[a': unclosed character class; missing ']'"},
        {"bracket alone in class", "[]", library,
         "error parsing glob '[]': unclosed character class; missing ']'"},
        {"negated empty class", "[!]", library,
         "error parsing glob '[!]': unclosed character class; missing ']'"},
        {"unclosed group", "{a,b", defaults,
         "error parsing glob '{a,b': unclosed alternate group; missing '}' (maybe escape '{' "
         "with '[{]'?)"},
        {"invalid range", "[z-a]", library, "error parsing glob '[z-a]': invalid range; 'z' > 'a'"},
        {"invalid multibyte range", "[é-a]", library,
         "error parsing glob '[é-a]': invalid range; 'é' > 'a'"},
        {"dangling escape", "a\\", defaults, "error parsing glob 'a\\': dangling '\\'"},
        {"nested group", "{a,{b}}", library,
         "error parsing glob '{a,{b}}': nested alternate groups are not allowed"},
        {"closing brace without opening", "a}", library,
         "error parsing glob 'a}': unopened alternate group; missing '{' (maybe escape '}' with "
         "'[}]'?)"},
        {"class fault before open group", "{a[b", library,
         "error parsing glob '{a[b': unclosed character class; missing ']'"},
        {"escape fault before open group", "{a\\", defaults,
         "error parsing glob '{a\\': dangling '\\'"},
        {"range fault before unclosed class", "[z-a", library,
         "error parsing glob '[z-a': invalid range; 'z' > 'a'"},
        {"first fault wins", "}[", library,
         "error parsing glob '}[': unopened alternate group; missing '{' (maybe escape '}' with "
         "'[}]'?)"},
    };
    // Each bad pattern goes through parse alone, then through compile after a valid "ok" pattern.
    // The set must fail with the same message even when an earlier pattern parsed.
    for (const ErrorCase& c : cases) {
        auto parsed = parse(c.pattern, c.options);
        ASSERT_FALSE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed.error().message(), c.expected) << c.name;
        // The error keeps the exact pattern text, not a copy that has been trimmed or escaped.
        EXPECT_EQ(parsed.error().pattern, c.pattern) << c.name;
        auto set = GlobSet::compile(std::vector<std::string>{"ok", c.pattern}, c.options);
        ASSERT_FALSE(set.has_value()) << c.name;
        EXPECT_EQ(set.error().message(), c.expected) << c.name;
    }
}

// "models/s/t/b.sql" fails both members: the first needs the name a.sql, and in the second '*'
// cannot span "s/t" under library options.
TEST(GlobTest, SetMatchesWhenAnyPatternMatches) {
    auto set = GlobSet::compile(std::vector<std::string>{"**/a.sql", "models/*/b.sql"},
                                Options::library());
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->size(), 2u);
    EXPECT_TRUE(set->is_match("x/y/a.sql"));
    EXPECT_TRUE(set->is_match("models/s/b.sql"));
    EXPECT_FALSE(set->is_match("models/s/t/b.sql"));
    // A default-constructed set has no patterns, so it matches nothing, not even the empty path.
    EXPECT_FALSE(GlobSet().is_match(""));
    EXPECT_FALSE(GlobSet().is_match("a"));
}

// Each Pattern keeps the options it was parsed with. One set built from both patterns matches
// "b/x/y" through the crossing star and still rejects "a/x/y".
TEST(GlobTest, PatternsParsedWithTheirOwnOptionsShareOneSet) {
    auto literal = parse("a/*", Options::library());
    auto crossing = parse("b/*", Options::defaults());
    ASSERT_TRUE(literal && crossing);
    const std::vector<vesk::glob::Pattern> patterns = {*literal, *crossing};
    GlobSet set = GlobSet::build(patterns);
    EXPECT_FALSE(set.is_match("a/x/y"));
    EXPECT_TRUE(set.is_match("b/x/y"));
}

// The path holds only 'a', so the trailing 'b' can never match. A backtracking matcher would try
// every way of splitting 1000 characters among the ten stars before giving up.
TEST(GlobTest, ManyStarsAgainstALongPathStayLinear) {
    const std::string path(1000, 'a');
    const auto started = std::chrono::steady_clock::now();
    // Both option sets run inside one timed span, so the five-second bound covers both.
    for (const Options& options : {Options::library(), Options::defaults()}) {
        auto set = GlobSet::compile(std::vector<std::string>{"*a*a*a*a*a*a*a*a*a*a*b"}, options);
        ASSERT_TRUE(set.has_value());
        EXPECT_FALSE(set->is_match(path));
        EXPECT_TRUE(set->is_match(path + "b"));
    }
    // Backtracking would take astronomically long; the automaton takes milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
