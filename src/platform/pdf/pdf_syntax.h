// The small pieces of PDF syntax that the writer and the fonts share.
#pragma once

#include <string>
#include <string_view>

namespace t4::pdf {

// A number as PDF content has it: fixed point, at most three decimals, no trailing zeros
// (to a thousandth of a point, well within what a printer or a viewer can show).
void appendNumber(std::string& out, double value);
// An integer.
void appendInteger(std::string& out, long long value);
// Four hexadecimal digits, as a CID in a hexadecimal string.
void appendHex4(std::string& out, unsigned value);

// Bytes deflated by zlib, as one FlateDecode stream; for what is made once in a run (the
// fonts), not for page contents, which the writer deflates on its own stream.
std::string deflated(std::string_view bytes);

}  // namespace t4::pdf
