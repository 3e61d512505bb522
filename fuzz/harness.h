// What the fuzz target links in place of the program's messages: they are kept, to be
// compared. (Its large blocks come from malloc, so that the sanitizers see their ends.)
#pragma once

#include <string>

// Every message said since it was last cleared, as the program hands it over.
extern std::string said_messages;
