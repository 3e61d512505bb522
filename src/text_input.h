// Loading the listing file: its bytes, read into memory as they arrive, by the rules that
// concern the whole file, the same on every platform. A UTF-8 byte-order mark at its start
// is dropped; a UTF-16 one refuses the file; the first Ctrl-Z ends the data; and every CR
// that does not stand just before a line feed is dropped, with, in such a stretch of the
// text, all the others. Reading then finds lines in the text as TextLines reads them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>

#include "system/large_memory.h"
#include "utf8_vector_check.h"

// The text read: the data of the listing file once the whole-file rules hold, in one block
// of memory that it owns.
class Text {
public:
    const char* begin() const { return bytes_.data() + start_; }
    const char* end() const { return begin() + size_; }
    std::size_t size() const { return size_; }

private:
    friend class TextInput;
    LargeVector<char> bytes_;  // as read, from the file's first byte
    std::size_t start_ = 0;    // past a byte-order mark
    std::size_t size_ = 0;
};

// What the text holds, as far as the program cares.
struct TextFacts {
    bool may_hold_nul = true;        // false where the text surely holds no NUL byte
    bool may_hold_shift_out = true;  // false where it surely holds no 0x0E byte
    // It holds more well-formed UTF-8 characters beyond ASCII than bytes that are not
    // UTF-8: it is meant as UTF-8.
    bool utf8 = false;
    // In text meant as UTF-8, the line of the first byte that is not; 0 when none is.
    unsigned long first_line_not_utf8 = 0;
};

// A stretch of the text that has just arrived: what loading hands on as it reads.
struct TextArrived {
    const char* text;      // the text so far, from its start; it may move between stretches
    std::size_t from, to;  // where the stretch lies in it
    bool at_end;           // nothing comes after it
    bool may_hold_nul;     // false where the text so far surely holds no NUL
};

// Why a file could not be loaded.
struct InputError {
    enum Kind { utf16, unreadable } kind;
};

class TextInput {
public:
    static constexpr std::size_t kDefaultReadSize = std::size_t{1} << 20;

    // Opens path for reading; returns nothing when it cannot be opened. Throws
    // std::bad_alloc where memory runs out.
    static std::unique_ptr<TextInput> open(const char* path,
                                           std::size_t read_size = kDefaultReadSize);
    // Loads file, already open in binary mode, under the name path, read_size bytes at a
    // time; closes it when done.
    static std::unique_ptr<TextInput> adopt(std::FILE* file, const char* path,
                                            std::size_t read_size = kDefaultReadSize);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    const char* path() const { return path_; }

    // Receives each stretch of the text as it arrives.
    using HandOn = std::function<void(const TextArrived&)>;

    // Reads the file to the end of its data, handing each stretch on as soon as the rules
    // hold for it, in order, and at the end one that says so. A file of read_ahead_from
    // bytes or more is read on a second thread meanwhile. Throws InputError,
    // std::bad_alloc, or what hand_on throws; reading stops at once then.
    void load(const HandOn& hand_on, std::size_t read_ahead_from);

    // Once loaded: the text, to be moved away, and what it holds.
    Text& text() { return text_; }
    const TextFacts& facts() const { return facts_; }

private:
    // The reading of the file: what it knows of the file, and how it reads into the block.
    // While a second thread reads, that thread alone touches it, and the block beyond what
    // it made ready.
    class FileReader {
    public:
        FileReader(std::FILE* file, std::size_t read_size) : file_(file), read_size_(read_size) {}
        ~FileReader() { std::fclose(file_); }
        FileReader(const FileReader&) = delete;
        FileReader& operator=(const FileReader&) = delete;

        // Reads up to read_size more bytes into block at at, but not beyond limit;
        // returns where the bytes read end. Notes the end of the file, or a failed read.
        std::size_t read(char* block, std::size_t at, std::size_t limit);
        std::size_t read_size() const { return read_size_; }
        std::FILE* file() const { return file_; }
        bool file_ended() const { return file_ended_; }
        bool failed() const { return failed_; }
        bool done() const { return file_ended_ || failed_; }

    private:
        std::FILE* file_;
        std::size_t read_size_;
        bool file_ended_ = false;  // the file has no more bytes
        bool failed_ = false;      // a read failed
    };

    // The rules' state, as offsets in the block and what the text so far holds. Only the
    // thread that loads touches it.
    struct RulesState {
        // The data goes up to here: the bytes read, less the CRs dropped, up to a Ctrl-Z.
        std::size_t data_end = 0;
        std::size_t ruled = 0;      // the rules hold up to here, the end of the text so far
        std::size_t handed_on = 0;  // the text is handed on up to here
        bool data_ended = false;    // a Ctrl-Z ended the data
        bool nul = false, shift_out = false;  // the text so far holds a NUL, a 0x0E
        Utf8Validator utf8;                   // what the text so far holds of UTF-8
    };

    TextInput(std::FILE* file, const char* path, std::size_t read_size)
        : reader_(file, read_size), path_(path) {}

    void read_start();
    // No more data comes: the file ended, or a Ctrl-Z ended the data.
    bool no_more_data() const { return reader_.file_ended() || rules_.data_ended; }
    bool rule_plain_blocks(std::size_t end, bool at_end);
    void apply_rules(bool at_end);
    void drop_carriage_returns();
    bool may_read_ahead() const;
    bool load_on_two_threads(const HandOn& hand_on);
    void load_on_one_thread(const HandOn& hand_on);
    void hand_on_ruled(const HandOn& hand_on, bool at_end);
    TextFacts find_facts();

    FileReader reader_;
    const char* path_;
    Text text_;
    RulesState rules_;
    TextFacts facts_;
};
