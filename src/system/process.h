// What the program needs of its process. One implementation per platform.
#pragma once

#include <string>
#include <vector>

// Makes the process ready for the run: standard error writes exactly the bytes handed to
// it, and a file-size limit fails a write rather than ending the program without a word.
void prepare_process();

// The program's arguments in UTF-8, its own name first.
std::vector<std::string> program_arguments(int argc, char** argv);
