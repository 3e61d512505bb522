// Messages kept in memory, where the fuzz target compares them with what it expects.
#include "harness.h"
#include "messages.h"

std::string said_messages;

void say(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) said_messages += piece;
}
