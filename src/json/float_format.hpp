// How floating-point numbers are written: the shortest digits that read back to the same double,
// positional when the decimal exponent lies in [-5, 15] ("1.0", "0.00001",
// "1000000000000000.0"), scientific otherwise ("1e+16", "1.5e-7", "5e-324"); zero is "0.0",
// negative zero "-0.0", and a value that is not finite is written as null.
//
//   std::string text; json::append_double(text, 0.1);  // text == "0.1"
#pragma once

#include <string>

namespace vesk::json {

void append_double(std::string& out, double value);
[[nodiscard]] std::string format_double(double value);

}  // namespace vesk::json
