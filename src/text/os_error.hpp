// TEMPORARY stand-in until the text component lands; replaced on merge.
#pragma once
#include <string>
namespace vesk::text {
std::string os_error_text(int errnum);
}
