// Messages of the change and delete actions and of giving up.
#pragma once

#include <string_view>

#include "maintenance/dialogue_tables.h"

namespace t4::maintenance {

namespace Messages {
inline constexpr RowMessage ConfirmDelete{"Enter D to confirm delete, anything else to keep it",
                                          MessageWidth::ClearsAnswers};
}  // namespace Messages
static_assert(Messages::ConfirmDelete.text.size() <= MessageTextLimit);

// Give-up messages: a three-character code, then the text for the abort notice.
inline constexpr std::size_t GiveUpMessageWidth = 55;
inline constexpr std::size_t GiveUpCodeLength = 3;
namespace GiveUpMessages {
inline constexpr std::string_view Adding = "300 - ERROR ADDING T4RECORD TO DISK FILE";
inline constexpr std::string_view Rewriting = "400 - ERROR REWRITING T4RECORD TO DISK FILE";
inline constexpr std::string_view Deleting = "500 - ERROR DELETING T4RECORD FROM FILE";
}  // namespace GiveUpMessages
static_assert(GiveUpMessages::Adding.size() <= GiveUpMessageWidth &&
              GiveUpMessages::Rewriting.size() <= GiveUpMessageWidth &&
              GiveUpMessages::Deleting.size() <= GiveUpMessageWidth);

}  // namespace t4::maintenance
