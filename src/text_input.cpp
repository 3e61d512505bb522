// Loading the listing file: its bytes read into one block, the whole-file rules applied
// as they arrive, on a second thread for a large file.
#include "text_input.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "byte_masks.h"
#include "read_ahead.h"
#include "second_thread.h"
#include "system/input_file.h"

namespace {

constexpr char kCtrlZ = 0x1A;
// The block read into at first where the file's size is unknown, as for a pipe; it
// doubles whenever it is full.
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;

}  // namespace

std::unique_ptr<TextInput> TextInput::open(const char* path, std::size_t read_size) {
    std::FILE* file = open_input_file(path);
    // Opening allocates too, inside the C library; that failing is memory running out.
    if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
    if (file == nullptr) return nullptr;
    return adopt(file, path, read_size);
}

std::unique_ptr<TextInput> TextInput::adopt(std::FILE* file, const char* path,
                                            std::size_t read_size) {
    return std::unique_ptr<TextInput>(new TextInput(file, path, read_size));
}

TextInput::~TextInput() = default;

// The whole file's room is taken at once, where it can be had. Where it cannot, the block
// grows as the reading goes, on this thread alone, so that what does fit is read and
// looked at before memory runs out: a line too long there is still found.
//
// A second thread reads a large file while this one applies the rules and hands on. Where
// this one finds a block that a Ctrl-Z or a lone CR changes, the reader stops; this thread
// applies the change to every byte read so far, alone, and starts the reader again. A
// restart costs a thread's start and join, some tens of microseconds, and a pass over what
// was read ahead, at most two reads. A Ctrl-Z ends the data; a file of stray CRs restarts
// about once a read, as each pass drops every CR read so far: reading the 1M-listing file
// with a stray CR in every title took 195 ms so, against 158 with the rules on the reader.
// A file with neither never stops.
void TextInput::load(const HandOn& hand_on, std::size_t read_ahead_from) {
    const std::size_t expected = input_size_hint(reader_.file());
    // One byte to spare, so that the read that finds the end finds it without a new block.
    const std::size_t whole_file = expected < SIZE_MAX ? expected + 1 : expected;
    const bool whole_file_held = text_.bytes_.try_reserve(std::max(whole_file, kFirstBlock));
    if (!whole_file_held) text_.bytes_.reserve(kFirstBlock);
    read_start();
    rules_.handed_on = rules_.ruled;
    if (whole_file_held && expected >= read_ahead_from) {
        while (may_read_ahead() && load_on_two_threads(hand_on)) apply_rules(false);
    }
    load_on_one_thread(hand_on);
    text_.size_ = rules_.ruled - text_.start_;
    facts_ = find_facts();
}

// Reads until the marks a file may begin with can be told: a UTF-16 one refuses the file
// before anything else is read, a UTF-8 one is not part of the text.
void TextInput::read_start() {
    while (rules_.data_end < 3 && !reader_.done()) {
        rules_.data_end =
            reader_.read(text_.bytes_.data(), rules_.data_end, text_.bytes_.capacity());
    }
    const std::string_view lead(text_.bytes_.data(), rules_.data_end);
    if (lead.starts_with("\xff\xfe") || lead.starts_with("\xfe\xff")) {
        throw InputError{InputError::utf16};
    }
    if (lead.starts_with("\xef\xbb\xbf")) text_.start_ = rules_.ruled = 3;
}

std::size_t TextInput::FileReader::read(char* block, std::size_t at, std::size_t limit) {
    const std::size_t wanted = std::min(read_size_, limit - at);
    const std::size_t got = std::fread(block + at, 1, wanted, file_);
    if (std::ferror(file_)) {
        failed_ = true;
    } else if (got < wanted) {
        file_ended_ = true;
    }
    return at + got;
}

namespace {

// A block of the bytes read, from where the rules are applied up to, and what it holds
// that the rules act on. Only a block whose next byte is read too is whole: that byte
// tells whether a CR at its end is alone. At the end of the data, the last may be short.
class RulesBlock {
public:
    RulesBlock(const char* data, std::size_t from, std::size_t end)
        : size(std::min(kBlockBytes, end - from)), bytes(data + from) {
        if (size < kBlockBytes) {
            std::memset(padded_, 0, kBlockBytes);
            bytes = static_cast<const char*>(std::memcpy(padded_, bytes, size));
        }
        bits = byte_bits(bytes);
        const std::uint64_t in_data =
            size == kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
        const bool line_feed_next = end > from + size && data[from + size] == '\n';
        bits.ctrl_z &= in_data;
        bits.carriage_return = lone_carriage_returns(bits, line_feed_next) & in_data;
        bits.nul &= in_data;
        bits.shift_out &= in_data;
        bits.high &= in_data;
    }

    std::size_t size;
    const char* bytes;
    ByteBits bits;

private:
    char padded_[kBlockBytes];  // the end of the data, and zeros
};

}  // namespace

// Takes the blocks from where the rules hold up to end that the rules leave as they are,
// and finds what they hold, up to one that holds a Ctrl-Z or a lone CR, or up to the last
// whole block, or at the end of the data all that is left. Returns whether it stopped at
// such a block: it changes the data, and waits for apply_rules.
bool TextInput::rule_plain_blocks(std::size_t end, bool at_end) {
    RulesState& rules = rules_;
    while (end - rules.ruled > kBlockBytes || (at_end && end > rules.ruled)) {
        if (end - rules.ruled > kBlockBytes) {
            const char* const bytes = text_.bytes_.data() + rules.ruled;
            const BlockGlance at_a_glance = glance(bytes);
            if (!at_a_glance.ruled) {
                rules.utf8.add(bytes, at_a_glance.beyond_ascii);
                rules.ruled += kBlockBytes;
                continue;
            }
        }
        const RulesBlock block(text_.bytes_.data(), rules.ruled, end);
        if ((block.bits.ctrl_z | block.bits.carriage_return) != 0) return true;
        rules.nul = rules.nul || block.bits.nul != 0;
        rules.shift_out = rules.shift_out || block.bits.shift_out != 0;
        rules.utf8.add(block.bytes, block.bits.high != 0);
        rules.ruled += block.size;
    }
    return false;
}

// Applies the rules to the data, from where they hold on, and finds what the text holds;
// at_end where no more data comes after it, as after a Ctrl-Z.
void TextInput::apply_rules(bool at_end) {
    while (rule_plain_blocks(rules_.data_end, at_end || rules_.data_ended)) {
        const RulesBlock block(text_.bytes_.data(), rules_.ruled, rules_.data_end);
        if (block.bits.ctrl_z != 0) {  // the data ends at the first Ctrl-Z
            rules_.data_end = rules_.ruled + std::countr_zero(block.bits.ctrl_z);
            rules_.data_ended = true;
        } else {
            drop_carriage_returns();
        }
    }
}

// A CR stands alone where the rules hold up to: every CR in the data from there is
// dropped, and what follows each moves up to close the gap.
void TextInput::drop_carriage_returns() {
    char* const data = text_.bytes_.data();
    char* out = data + rules_.ruled;
    for (const char* in = out; in != data + rules_.data_end; ++in) {
        if (*in != '\r') *out++ = *in;
    }
    rules_.data_end = out - data;
}

// Whether a second thread may read more into the block: the data goes on, and the block,
// which does not move while it reads, has room.
bool TextInput::may_read_ahead() const {
    return !reader_.done() && !rules_.data_ended && rules_.data_end < text_.bytes_.capacity();
}

// The file is read on a second thread, started and joined here, while this one applies
// the rules to what has arrived and hands it on. The two share the block read into, which
// does not move, and a ReadAhead, through which alone they tell each other how far they
// are: the second thread reads into the block beyond what it has made ready, and this one
// looks only at what is ready. The second thread keeps at most one read ahead of what this
// one has taken, so that a file found wrong early is not read much further. (What it is
// reading, at most a block, it reads to the end.) It stops where the block is full, which
// only a file that grew while read fills. Both stop at a block that a Ctrl-Z or a lone CR
// changes, as the change reaches into what the second thread reads: returns whether they
// did, having handed on what went before. The second thread has the reader, the block and
// where its bytes end, which this one takes back once it is joined; this one, the rules.
bool TextInput::load_on_two_threads(const HandOn& hand_on) {
    std::size_t read_end = rules_.data_end;  // the second thread's, while it runs
    ReadAhead read_ahead(read_end, 2 * reader_.read_size());
    bool stopped_at_rule = false;
    {
        SecondThread second([&reader = reader_, &read_ahead, &read_end, block = text_.bytes_.data(),
                             capacity = text_.bytes_.capacity()] {
            for (bool more = true; more && read_ahead.may_read();) {
                read_end = reader.read(block, read_end, capacity);
                more = !reader.done() && read_end < capacity;
                read_ahead.make_ready(read_end, more);
            }
        });
        if (!second.started()) return false;  // this thread reads it all
        try {
            for (bool last = false; !last;) {
                const ReadAhead::Ready ready = read_ahead.take(rules_.data_end);
                rules_.data_end = ready.upto;
                stopped_at_rule = rule_plain_blocks(rules_.data_end, false);
                last = stopped_at_rule || ready.last;
                hand_on_ruled(hand_on, false);
            }
        } catch (...) {
            read_ahead.stop();
            throw;
        }
        read_ahead.stop();
    }
    rules_.data_end = read_end;
    return stopped_at_rule;
}

// Reads on this thread whatever is left, growing the block as it fills.
void TextInput::load_on_one_thread(const HandOn& hand_on) {
    RulesState& rules = rules_;
    for (;;) {
        if (!reader_.done() && !rules.data_ended) {
            if (rules.data_end == text_.bytes_.capacity()) text_.bytes_.grow(reader_.read_size());
            rules.data_end =
                reader_.read(text_.bytes_.data(), rules.data_end, text_.bytes_.capacity());
        }
        // Data that a Ctrl-Z has ended does not need what a failed read did not bring.
        if (reader_.failed() &&
            std::memchr(text_.bytes_.data() + rules.ruled, kCtrlZ, rules.data_end - rules.ruled)) {
            rules.data_ended = true;
        }
        apply_rules(no_more_data());
        hand_on_ruled(hand_on, no_more_data());
        if (no_more_data()) return;
        if (reader_.failed()) throw InputError{InputError::unreadable};
    }
}

// Hands on the text that the rules hold for and that was not handed on yet; the last
// stretch, at the end, even where it is empty.
void TextInput::hand_on_ruled(const HandOn& hand_on, bool at_end) {
    RulesState& rules = rules_;
    if (rules.ruled == rules.handed_on && !at_end) return;
    const std::size_t start = text_.start_;
    hand_on({text_.bytes_.data() + start, rules.handed_on - start, rules.ruled - start, at_end,
             rules.nul});
    rules.handed_on = rules.ruled;
}

TextFacts TextInput::find_facts() {
    TextFacts facts{rules_.nul, rules_.shift_out, false, 0};
    const bool well_formed = rules_.utf8.finish();
    std::uint64_t good = rules_.utf8.characters(), bad = 0, first_bad = 0;
    // A slower count for text that is not all well-formed, which is rare.
    if (!well_formed) {
        Utf8Check check;
        check.feed({text_.begin(), text_.size()});
        check.finish();
        good = check.good(), bad = check.bad(), first_bad = check.first_bad();
    }
    // Text that is mostly UTF-8 is taken as UTF-8, a few stray bytes, as from a line pasted
    // from elsewhere, notwithstanding; a file in a single-byte character set has almost no
    // well-formed characters beyond ASCII, and is not.
    facts.utf8 = good > bad;
    if (facts.utf8 && bad > 0) {
        facts.first_line_not_utf8 = 1 + std::count(text_.begin(), text_.begin() + first_bad, '\n');
    }
    return facts;
}
