// What the program needs of its process before the run starts. One implementation per
// platform.
#pragma once

// Makes a file-size limit fail a write, rather than end the program without a word.
void prepare_process();
