#include "screens/screener.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "common/accept.h"
#include "common/date_stamp.h"
#include "screens/field_maps.h"

namespace t4 {
namespace {

using Operation = void (SCREENER::*)(const ScreenRequest&);

// A form that "AS" accepts: its name and its input fields.
struct Form {
  std::string_view name;
  std::span<const ScreenFieldPos> fields;
};
// Compared in this order.
constexpr std::array<Form, 3> Forms{{
    {"PRINTT4S", PRINTT4SFieldMap},
    {"PRMAKET2", PRMAKET2FieldMap},
    {"PRMAKET1", PRMAKET1FieldMap},
}};

// The message line as "DM" shows it: row 25, columns 1 to 79 (column 80 is never shown).
constexpr ScreenFieldPos ShownMessageLine{25, 1, 79};
static_assert(fitsOnRow(ShownMessageLine));
// The answer fields of the message line as "AM" empties them.
constexpr ScreenFieldPos MessageFields{25, 71, 7};
static_assert(MessageFields.field().offset == message_line::Fields.offset &&
              MessageFields.length == message_line::Fields.width);

// The abort report of SCREENER.
constexpr std::string_view AbortHeader = "SCREENER100 ";
constexpr std::string_view CantFigureOperation = "Screen Handler cant figure out operation ";
constexpr std::string_view CantAccept = "Screen Handler cant accept information -";
constexpr std::string_view CannotIdentifyScreen = " Cannot identify screen ";
constexpr std::string_view SeriousError = "Serious system software error";
static_assert(CantFigureOperation.size() == 41 && CannotIdentifyScreen.size() == 24);

AbortBlock abortReport(std::initializer_list<std::pair<std::size_t, std::string>> lines) {
  AbortBlock block(AbortHeader);
  for (const auto& [k, text] : lines) block.set(abort_block::AbortMessageLine(k), text);
  return block;
}

}  // namespace

SCREENER::SCREENER(Terminal& terminal, Clock& clock, ABORTPRG& abortHandler)
    : terminal_(terminal), clock_(clock), abort_(abortHandler) {}

void SCREENER::call(const ScreenRequest& request, ScreenImage& image) {
  struct Dispatch {
    std::string_view code;
    Operation operation;
  };
  // Compared exactly, in this order.
  static constexpr std::array<Dispatch, 5> Operations{{
      {"DS", &SCREENER::displayScreen},
      {"DM", &SCREENER::displayMessage},
      {"AM", &SCREENER::acceptMessage},
      {"AS", &SCREENER::acceptScreen},
      {"CS", &SCREENER::clearScreen},
  }};
  working_ = image;
  // The working image goes back to the caller however the operation ends, also when the
  // abort handler ends the run from inside it.
  struct CopyBack {
    const ScreenImage& from;
    ScreenImage& to;
    ~CopyBack() { to = from; }
  } copyBack{working_, image};
  const std::string_view code = request.get(request::OperationCode);
  for (const auto& entry : Operations)
    if (entry.code == code) return (this->*entry.operation)(request);
  cannotFigureOperation(request);
}

void SCREENER::displayScreen(const ScreenRequest&) {
  stampDateTime(working_, clock_.now());
  terminal_.writeImage(working_.view());
}

void SCREENER::clearScreen(const ScreenRequest&) {
  terminal_.clearScreen();
}

void SCREENER::displayMessage(const ScreenRequest&) {
  terminal_.writeStretch(ShownMessageLine.row, ShownMessageLine.column,
                         working_.get(ShownMessageLine.field()));
}

void SCREENER::acceptMessage(const ScreenRequest&) {
  working_.fill(message_line::Fields, ' ');
  terminal_.bell();
  // Column 72 is no input position; it is shown emptied with the fields all the same.
  terminal_.writeStretch(MessageFields.row, MessageFields.column,
                         working_.get(message_line::Fields));
  acceptFields(terminal_, working_, MessageLineFieldMap);
}

void SCREENER::acceptScreen(const ScreenRequest& request) {
  terminal_.bell();
  const std::string_view name = request.get(request::ScreenName);
  for (const auto& form : Forms)
    if (form.name == name) return acceptFields(terminal_, working_, form.fields);
  cannotIdentifyScreen(request);
}

void SCREENER::cannotFigureOperation(const ScreenRequest& request) {
  abort_.call(abortReport({
      {3, std::string(CantFigureOperation) + request.text(request::OperationCode)},
      {5, std::string(SeriousError)},
  }));
}

void SCREENER::cannotIdentifyScreen(const ScreenRequest& request) {
  abort_.call(abortReport({
      {2, std::string(CantAccept)},
      {4, std::string(CannotIdentifyScreen) + request.text(request::ScreenName)},
      {6, std::string(SeriousError)},
  }));
}

}  // namespace t4
