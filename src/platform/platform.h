// Platform: the services a run is built on, handed to every unit.
// Only main() knows the concrete classes; tests hand in fakes and real files.
#pragma once

#include "platform/append_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/failures.h"
#include "platform/indexed_file.h"
#include "platform/line_device.h"
#include "platform/terminal.h"

namespace t4 {

struct Platform {
  Terminal& terminal;
  Clock& clock;
  Console& console;
  IndexedFile& t4File;    // the T4 information file service
  LineDevice& printer;    // "LST:"
  AppendFile& abortFile;  // ABORTOUT.DTA
};

}  // namespace t4
