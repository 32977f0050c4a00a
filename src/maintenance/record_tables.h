// Messages of the change and delete actions and of giving up.
#pragma once

#include <string_view>

#include "maintenance/dialogue_tables.h"

namespace t4::maintenance {

namespace messages {
inline constexpr checks::RowMessage ConfirmDelete{
    "Enter D to confirm delete, anything else to keep it", checks::MessageWidth::ClearsAnswers};
}  // namespace messages
static_assert(messages::ConfirmDelete.text.size() <= checks::MessageTextLimit);

// Give-up messages: a three-character code, then the text for the abort notice.
inline constexpr std::size_t GiveUpMessageWidth = 55;
inline constexpr std::size_t GiveUpCodeLength = 3;
namespace give_up_messages {
inline constexpr std::string_view Adding = "300 - ERROR ADDING T4RECORD TO DISK FILE";
inline constexpr std::string_view Rewriting = "400 - ERROR REWRITING T4RECORD TO DISK FILE";
inline constexpr std::string_view Deleting = "500 - ERROR DELETING T4RECORD FROM FILE";
}  // namespace give_up_messages
static_assert(give_up_messages::Adding.size() <= GiveUpMessageWidth &&
              give_up_messages::Rewriting.size() <= GiveUpMessageWidth &&
              give_up_messages::Deleting.size() <= GiveUpMessageWidth);

}  // namespace t4::maintenance
