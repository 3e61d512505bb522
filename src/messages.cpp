// Messages to the user, on standard error.
#include "messages.h"

#include <cstdio>

#include "text_output.h"

void say(std::initializer_list<std::string_view> pieces) {
    // On the stack, so that even "Ran out of memory." can be said.
    char buffer[4096];
    StdioSink standard_error(stderr);
    TextOutput error_stream(standard_error, buffer);
    for (std::string_view piece : pieces) error_stream.write(piece);
    error_stream.flush();
}
