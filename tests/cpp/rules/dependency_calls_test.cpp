// The dependency calls of a SQL text: a plain scan for "__ref" and "__source" that knows
// nothing of SQL.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "query_facts_support.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view expected;  // the calls joined by " | "
};

TEST(DependencyCalls, NamesFollowedByAnOpeningParenthesis) {
    const Case cases[] = {
        {"lower-cased, white space before ( kept",
         "select * from __REF('Orders') join __source ('raw', 'x') s",
         "__ref('orders') | __source ('raw', 'x')"},
        {"no closing parenthesis: the rest of the text", "select __ref('a' from t",
         "__ref('a' from t"},
        {"to the first ), not balanced", "__ref(f('a')) x", "__ref(f('a')"},
        {"inside a longer word", "x__ref('a')", "__ref('a')"},
        {"inside comments and strings", "-- __ref('a')\nselect '__source(''x'')'",
         "__ref('a') | __source(''x'')"},
        {"__refs( is not a call", "__refs('a')", ""},
        {"__reference( is not a call", "__reference('a')", ""},
        {"a bare name", "select __ref from t", ""},
        {"an empty call", "__ref()", "__ref()"},
        {"after a non-call, the scan resumes past the name", "__ref __ref('a')", "__ref('a')"},
        {"a name right after another", "__source__ref('a')", "__ref('a')"},
        {"duplicates kept, in text order", "__source('s', 't') __ref('a') __ref('a')",
         "__source('s', 't') | __ref('a') | __ref('a')"},
        {"any Unicode white space: line feed, tab, no-break space",
         "__ref\n\t\u00a0('a') __REF\u3000('b')", "__ref\n\t\u00a0('a') | __ref\u3000('b')"},
        {"an invalid byte is not white space", "__ref\xa0('a')", ""},
        {"the text ends after the name", "x __source", ""},
        {"a call runs on through a later name", "__ref(__source('a'))", "__ref(__source('a')"},
        {"empty", "", ""},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(testing::joined(dependency_calls(row.text), " | "), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
