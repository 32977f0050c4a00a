// FIXNUMBR: the numeric field normaliser. Turns the text typed into an amount field into a
// signed fixed-point value, its display form and a verdict, all inside the NumberFixBlock.
#pragma once

#include "common/records.h"

namespace t4 {

void FIXNUMBR(NumberFixBlock& block);

}  // namespace t4
