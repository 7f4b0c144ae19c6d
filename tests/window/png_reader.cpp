/*
 * Reads a PNG file into an Image, for pictures with 8 bits per channel, RGB or RGBA, not
 * interlaced. readPng() loads the file and hands it to decode(), which walks the chunks, joins the
 * image data, has Inflater unpack it and then undoes the row filters from top to bottom. Problems
 * found on the way are thrown as Bad and turned by readPng() into an error text and an empty
 * result.
 */
#include "window/png_reader.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace trap::test {

namespace {

// Carries the reason alone; readPng() puts the path in front of it.
struct Bad {
    std::string why;
};

// DEFLATE (RFC 1951), after the classic small decoder: canonical Huffman tables by code length.
class Inflater {
public:
    // Keeps a reference, so the input must outlive the Inflater.
    explicit Inflater(const std::vector<std::uint8_t>& in) : in_(in) {}

    std::vector<std::uint8_t> run() {
        // The low four bits of the first byte name the compression method, and 8 is DEFLATE. The
        // second header byte is skipped along with it.
        if (in_.size() < 2 || (in_[0] & 0x0f) != 8) throw Bad{"image data is not a zlib stream"};
        pos_ = 2;
        bool last = false;
        while (!last) {
            last = bits(1) != 0;
            int type = bits(2);
            if (type == 0) stored();
            else if (type == 1) fixed();
            else if (type == 2) dynamic();
            else throw Bad{"bad deflate block type"};
        }
        // Moves the output out, so an Inflater is good for one run.
        return std::move(out_);
    }

private:
    // `count[n]` is the number of symbols whose code has n bits; `symbol` lists the symbols by
    // code length and, within a length, by value.
    struct Huffman {
        std::array<short, 16> count{};
        std::vector<short> symbol;
    };

    // Takes the next `need` bits, lowest bit first. Bytes are fetched only when needed, so fewer
    // than 8 bits are left over afterwards, and a request for 0 bits returns 0.
    int bits(int need) {
        std::uint64_t value = bitBuffer_;
        while (bitCount_ < need) {
            if (pos_ >= in_.size()) throw Bad{"image data ends early"};
            value |= static_cast<std::uint64_t>(in_[pos_++]) << bitCount_;
            bitCount_ += 8;
        }
        bitBuffer_ = value >> need;
        bitCount_ -= need;
        return static_cast<int>(value & ((1ull << need) - 1));
    }

    static Huffman build(const short* length, int n) {
        Huffman h;
        h.symbol.assign(static_cast<std::size_t>(n), 0);
        for (int s = 0; s < n; ++s) h.count[static_cast<std::size_t>(length[s])]++;
        std::array<short, 16> offsets{};
        // Finds where each length's symbols begin. For the lengths 2, 1, 3, 3 the starts for
        // lengths 1, 2 and 3 are 0, 1 and 2, and the sorted symbols are 1, 0, 2, 3.
        for (int len = 1; len < 15; ++len) offsets[len + 1] = static_cast<short>(offsets[len] + h.count[len]);
        for (int s = 0; s < n; ++s)
            if (length[s] != 0)
                h.symbol[static_cast<std::size_t>(offsets[length[s]]++)] = static_cast<short>(s);
        return h;
    }

    // Reads a code bit by bit. `first` is the first code of the current length and `index` the
    // place of its symbol. With the lengths 2, 1, 3, 3, the bits 1, 0 give code 2 at length 2,
    // where `first` is 2 and `index` is 1, so the result is symbol 0.
    int decode(const Huffman& h) {
        int code = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= bits(1);
            int count = h.count[len];
            if (code - count < first) return h.symbol[static_cast<std::size_t>(index + (code - first))];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw Bad{"bad Huffman code"};
    }

    void stored() {
        // Stored data begins on a byte boundary, so the leftover bits, fewer than 8, are dropped.
        bitBuffer_ = 0;
        bitCount_ = 0;
        if (pos_ + 4 > in_.size()) throw Bad{"image data ends early"};
        std::size_t len = in_[pos_] | (in_[pos_ + 1] << 8);
        // Steps over the length and the 2-byte complement that follows it.
        pos_ += 4;
        if (pos_ + len > in_.size()) throw Bad{"image data ends early"};
        out_.insert(out_.end(), in_.begin() + static_cast<long>(pos_),
                    in_.begin() + static_cast<long>(pos_ + len));
        pos_ += len;
    }

    void codes(const Huffman& lengths, const Huffman& distances) {
        static constexpr short kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr short kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr short kDistBase[30] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr short kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = decode(lengths);
            if (symbol < 256) {
                out_.push_back(static_cast<std::uint8_t>(symbol));
                continue;
            }
            if (symbol == 256) return;
            symbol -= 257;
            if (symbol >= 29) throw Bad{"bad length code"};
            // Symbol 266 becomes index 9: base 13 with one extra bit, so a length of 13 or 14.
            // Distances work the same way; distance symbol 4 means 5 or 6.
            int len = kLengthBase[symbol] + bits(kLengthExtra[symbol]);
            symbol = decode(distances);
            if (symbol >= 30) throw Bad{"bad distance code"};
            std::size_t dist = static_cast<std::size_t>(kDistBase[symbol] + bits(kDistExtra[symbol]));
            if (dist > out_.size()) throw Bad{"distance too far back"};
            // Copies byte by byte because the source may overlap what is being written: with "ab"
            // as output, distance 2 and length 5 append "ababa". The size grows with each byte, so
            // the source moves along.
            for (int i = 0; i < len; ++i) out_.push_back(out_[out_.size() - dist]);
        }
    }

    void fixed() {
        short lengths[288 + 30];
        // Symbols 286 and 287 take part in building the code, but codes() rejects them if they
        // occur.
        for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        for (int s = 0; s < 30; ++s) lengths[288 + s] = 5;
        codes(build(lengths, 288), build(lengths + 288, 30));
    }

    void dynamic() {
        static constexpr short kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
        int nlen = bits(5) + 257;
        int ndist = bits(5) + 1;
        int ncode = bits(4) + 4;
        if (nlen > 286 || ndist > 30) throw Bad{"bad dynamic block counts"};
        short lengths[286 + 30] = {};
        // Lengths arrive in the order of kOrder. Those not sent stay 0 from the initialiser,
        // meaning that the symbol is unused.
        for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<short>(bits(3));
        Huffman codeLengths = build(lengths, 19);
        int index = 0;
        // Literal and distance lengths form one sequence, so a repeat may run from the first table
        // into the second. The array is reused safely because build() has already taken what it
        // needs from it.
        while (index < nlen + ndist) {
            int symbol = decode(codeLengths);
            if (symbol < 16) {
                lengths[index++] = static_cast<short>(symbol);
                continue;
            }
            short len = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (index == 0) throw Bad{"repeat with no previous length"};
                len = lengths[index - 1];
                repeat = 3 + bits(2);
            } else if (symbol == 17) {
                // Symbol 17 gives 3 to 10 zeros and symbol 18 gives 11 to 138; `len` is still 0
                // for both.
                repeat = 3 + bits(3);
            } else {
                repeat = 11 + bits(7);
            }
            if (index + repeat > nlen + ndist) throw Bad{"too many code lengths"};
            while (repeat-- > 0) lengths[index++] = len;
        }
        codes(build(lengths, nlen), build(lengths + nlen, ndist));
    }

    const std::vector<std::uint8_t>& in_;
    std::size_t pos_ = 0;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::vector<std::uint8_t> out_;
};

// Each byte is widened before the shift, since a byte of 128 or more shifted by 24 would not fit a
// signed int.
std::uint32_t be32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           d[at + 3];
}

// Picks the neighbour closest to a + b - c; on a tie, a wins over b and b over c. For 10, 20 and
// 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a);
    int pb = std::abs(p - b);
    int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

Image decode(const std::vector<std::uint8_t>& file) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) throw Bad{"not a PNG file"};
    Image image;
    int channels = 0;
    std::vector<std::uint8_t> compressed;
    for (std::size_t at = 8; at + 8 <= file.size();) {
        std::size_t len = be32(file, at);
        std::string type(file.begin() + static_cast<long>(at + 4), file.begin() + static_cast<long>(at + 8));
        std::size_t data = at + 8;
        if (data + len + 4 > file.size()) throw Bad{"chunk " + type + " runs past the end"};
        if (type == "IHDR") {
            image.width = static_cast<int>(be32(file, data));
            image.height = static_cast<int>(be32(file, data + 4));
            int depth = file[data + 8];
            int colour = file[data + 9];
            if (depth != 8 || (colour != 2 && colour != 6) || file[data + 12] != 0)
                throw Bad{"unsupported PNG (depth " + std::to_string(depth) + ", colour type " +
                          std::to_string(colour) + ", interlaced " + std::to_string(file[data + 12]) + ")"};
            channels = colour == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // One compressed stream may be split over several chunks at arbitrary points, so the
            // pieces are joined first and unpacked after the loop.
            compressed.insert(compressed.end(), file.begin() + static_cast<long>(data),
                              file.begin() + static_cast<long>(data + len));
        } else if (type == "IEND") {
            break;
        }
        // The extra 4 bytes are the chunk's CRC.
        at = data + len + 4;
    }
    // `channels` becomes 3 or 4 when the header is read, so 0 means that no header was found.
    if (channels == 0) throw Bad{"no IHDR chunk"};
    std::vector<std::uint8_t> raw = Inflater(compressed).run();
    // Bytes in a row without its leading filter byte: an RGB row 10 pixels wide has a stride of
    // 30, and rows start 31 bytes apart.
    const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
    if (raw.size() < (stride + 1) * image.height) throw Bad{"image data is too short"};
    // The first row has no row above it, and the filters treat the missing one as zeros.
    std::vector<std::uint8_t> prev(stride, 0);
    std::vector<std::uint8_t> row(stride, 0);
    image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* line = &raw[y * (stride + 1)];
        int filter = line[0];
        for (std::size_t i = 0; i < stride; ++i) {
            int x = line[1 + i];
            // `a`, `b` and `c` are the same channel of the pixel to the left, above, and above
            // left, taken from restored rows and not from the filtered input. Left of the first
            // pixel they count as 0.
            int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
            int b = prev[i];
            int c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    x += a;
                    break;
                case 2:
                    x += b;
                    break;
                case 3:
                    // The sum is taken as int, so 200 and 100 give 150 and do not wrap at 256
                    // before the halving.
                    x += (a + b) / 2;
                    break;
                case 4:
                    x += paeth(a, b, c);
                    break;
                default:
                    throw Bad{"bad row filter " + std::to_string(filter)};
            }
            // The cast keeps the low 8 bits, which the filters rely on: 250 plus 10 becomes 4.
            row[i] = static_cast<std::uint8_t>(x);
        }
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &row[static_cast<std::size_t>(x) * channels];
            image.pixels.push_back({p[0], p[1], p[2], channels == 4 ? p[3] : std::uint8_t{255}});
        }
        // The restored row becomes the row above for the next pass. The old contents left in `row`
        // do no harm, as each byte is rewritten before it is read.
        prev.swap(row);
    }
    return image;
}

}  // namespace

// Returns the picture, or nothing with the reason in `error`. On success `error` is left as it
// was, so test the result and not the text.
std::optional<Image> readPng(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return decode(file);
    } catch (const Bad& bad) {
        error = path + ": " + bad.why;
        return std::nullopt;
    }
}

}  // namespace trap::test
