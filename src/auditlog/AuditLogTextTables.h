// Shared look-ups from the numbers that audit records store (why a login failed, why a
// connection ended, what kind of connection error occurred, which user right) to string-table
// ids or finished texts in the current language. Constant tables, no state.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// The text id of a login failure reason, -1 for a reason without one.
int32_t loginFailureTextId(uint32_t reason);

// The text id of a connection end reason, defaultId for a reason without one.
int32_t disconnectReasonTextId(int32_t reason, int32_t defaultId);
// The same with "Disconnected" for a reason without a text.
int32_t disconnectReasonTextId(int32_t reason);

// The finished text of a connection error kind; "Network Error" for a kind without one.
Q7String connectionErrorText(int32_t kind);

// The text id of a user right's name (description false) or of its one-line description,
// -1 for a right without one.
int32_t authorityTextId(int32_t right, bool description);
int32_t authorityNameTextId(int32_t right);

// The current language's text of a string-table id with its "%s" filled with a name.
Q7String textWithName(int32_t textId, const char16_t* name);

}  // namespace Morv
