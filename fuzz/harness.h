// What the fuzz target links in place of the program's messages and memory: messages are
// kept to be compared, and every block is as large as asked for.
#pragma once

#include <string>

// Every message said since it was last cleared, as the program hands it over.
extern std::string said_messages;
