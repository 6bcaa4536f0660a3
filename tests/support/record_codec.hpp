// The stored-file record encoding as the format describes it, for tests that check the program's
// files independently of its own reader and writer: a first byte 0xFC; per record the values'
// little-endian bytes, each 0xFC or 0xFE data byte written as 0xFC and that byte; 0xFE ending it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testcodec {

using Bytes = std::vector<std::uint8_t>;

// One data byte, escaped where it must be.
inline void appendEscaped(Bytes& file, std::uint8_t b) {
    if (b == 0xFC || b == 0xFE) file.push_back(0xFC);
    file.push_back(b);
}

// The records of a stored file, escapes removed; a file that breaks the encoding fails the test.
inline std::vector<Bytes> decodeRecords(const Bytes& file, const std::string& what = "the file") {
    std::vector<Bytes> records;
    if (file.empty() || file.front() != 0xFC) {
        ADD_FAILURE() << what << " does not begin with the signature byte 0xFC";
        return records;
    }
    Bytes current;
    bool open = false;
    for (std::size_t i = 1; i < file.size(); ++i) {
        open = true;
        if (file[i] == 0xFE) {
            records.push_back(current);
            current.clear();
            open = false;
        } else if (file[i] == 0xFC) {
            if (i + 1 >= file.size() || (file[i + 1] != 0xFC && file[i + 1] != 0xFE)) {
                ADD_FAILURE() << what << ": bad escape at byte " << i;
                return records;
            }
            current.push_back(file[++i]);
        } else {
            current.push_back(file[i]);
        }
    }
    if (open) ADD_FAILURE() << what << ": the last record has no end byte";
    return records;
}

// Reads one record's values in order.
struct RecordReader {
    const Bytes& bytes;
    std::size_t at = 0;
    bool has(std::size_t n) const { return at + n <= bytes.size(); }
    std::int16_t i2() {
        const auto v = static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
        at += 2;
        return static_cast<std::int16_t>(v);
    }
    float r4() {
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(bytes.at(at + k)) << (8 * k);
        at += 4;
        float v = 0.0F;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    std::vector<float> reals() {
        std::vector<float> v;
        while (has(4)) v.push_back(r4());
        return v;
    }
};

// The little-endian reals of a record's bytes from byte offset at on.
inline std::vector<float> realsOf(const Bytes& record, std::size_t at = 0) { return RecordReader{record, at}.reals(); }

inline Bytes encodeRecords(const std::vector<Bytes>& records) {
    Bytes file{0xFC};
    for (const Bytes& r : records) {
        for (const std::uint8_t b : r) appendEscaped(file, b);
        file.push_back(0xFE);
    }
    return file;
}

// One record's values, little-endian: 16- and 32-bit integers, IEEE single reals, blank-padded texts.
struct Record {
    Bytes bytes;
    Record& i2(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        return *this;
    }
    Record& i4(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
        return *this;
    }
    Record& r4(float v) {
        std::uint32_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
        return *this;
    }
    Record& text(const std::string& s, std::size_t width) {
        for (std::size_t k = 0; k < width; ++k) bytes.push_back(k < s.size() ? static_cast<std::uint8_t>(s[k]) : ' ');
        return *this;
    }
};

// A calc data file as the stored calculations write it: records of the calc number, of the title
// and the model, and of the channel names, then one record per row (the time, a value per channel).
inline Bytes calcDataFile(int calcNo, const std::string& title, const std::vector<std::string>& channels,
                          const std::vector<std::vector<float>>& rows) {
    std::vector<Bytes> records;
    records.push_back(Record().i2(1).i2(static_cast<std::int16_t>(calcNo)).bytes);
    records.push_back(Record().text(title, 80).text("KIVO77", 16).bytes);
    Record head;
    head.i2(static_cast<std::int16_t>(channels.size()));
    for (const std::string& c : channels) head.text(c, 16);
    records.push_back(head.bytes);
    for (const auto& row : rows) {
        Record r;
        for (const float v : row) r.r4(v);
        records.push_back(r.bytes);
    }
    return encodeRecords(records);
}

}  // namespace testcodec
