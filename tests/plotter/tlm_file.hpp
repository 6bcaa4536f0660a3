// TELMUSK run files for the tests, written record by record from the format: run parameters,
// record group 2, the pair record, the time records, per data channel its parameters, values and
// flags, and the instrument records. Counts follow from the contents unless a test sets them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/record_codec.hpp"

namespace krt::testing {

struct TlmChannel {
    std::string name;
    std::vector<float> values;     // one per time of its time channel
    std::int16_t inst = 0;
    std::int16_t side = 0;
    std::int16_t timeChannel = 1;  // 0: none
    std::int16_t selection = 0;
    std::int16_t timeForm = 0;     // -1 tenths, 0 plain, above 0 clock times DDHHMM
    std::vector<std::pair<std::int16_t, char>> flags;  // point index and flag character
    std::optional<std::int16_t> flagCount;  // written instead of the number of flags

    explicit TlmChannel(std::string n, std::vector<float> v = {}) : name(std::move(n)), values(std::move(v)) {}
    TlmChannel& of(std::int16_t instrument, std::int16_t onSide = 0) {
        inst = instrument;
        side = onSide;
        return *this;
    }
    TlmChannel& on(std::int16_t channel) {
        timeChannel = channel;
        return *this;
    }
    TlmChannel& selected(std::int16_t value) {
        selection = value;
        return *this;
    }
    TlmChannel& form(std::int16_t f) {
        timeForm = f;
        return *this;
    }
    TlmChannel& flagged(std::vector<std::pair<std::int16_t, char>> f) {
        flags = std::move(f);
        return *this;
    }
};

struct TlmRun {
    std::int16_t formatCode = 1;
    std::int32_t start = 0;  // DDHHMM
    std::int32_t end = 0;    // DDHHMM, 0 none
    std::int16_t sides = 0;
    std::int16_t groupEntries = 0;  // NF: pairs (format 1) or records (format 2) of record group 2
    std::int16_t pairs = 0;         // NP: pairs of record 3
    std::vector<std::vector<std::int32_t>> times;  // the time channels
    std::vector<TlmChannel> channels;
    std::vector<std::int16_t> instruments;  // the instrument records' numbers
    // Counts written instead of the true ones.
    std::optional<std::int16_t> NT, ND, NI;
    std::optional<std::int16_t> timeCount;  // the count of the first time record

    std::vector<testcodec::Bytes> records() const {
        using testcodec::Record;
        std::vector<testcodec::Bytes> out;
        Record parms;
        parms.i4(0).i2(formatCode).text("TELMUSK RUN", 16).text("a chamber run", 40).text("OP", 8).text("DATE", 8);
        parms.i4(start).i2(0).i4(end).i2(0).i2(0);
        for (int k = 0; k < 9; ++k) parms.r4(0.0F);
        parms.i2(groupEntries).i2(sides);
        parms.i2(NT.value_or(static_cast<std::int16_t>(times.size())));
        parms.i2(ND.value_or(static_cast<std::int16_t>(channels.size())));
        parms.i2(pairs).i2(NI.value_or(static_cast<std::int16_t>(instruments.size())));
        parms.i2(0).i2(0).r4(0.0F).i2(0);
        out.push_back(parms.bytes);
        if (groupEntries > 0 && formatCode == 1) {
            Record g;
            for (int k = 0; k < groupEntries; ++k) g.text("PAIR", 8).r4(1.0F);
            out.push_back(g.bytes);
        } else if (groupEntries > 0) {
            for (int k = 0; k < groupEntries; ++k) out.push_back(Record().i2(1).i2(1).i2(2).i2(3).r4(4.0F).bytes);
        }
        if (pairs > 0) {
            Record p;
            for (int k = 0; k < pairs; ++k) p.i2(1).r4(2.0F);
            out.push_back(p.bytes);
        }
        for (std::size_t k = 0; k < times.size(); ++k) {
            Record t;
            t.i2(k == 0 && timeCount ? *timeCount : static_cast<std::int16_t>(times[k].size()));
            for (const std::int32_t v : times[k]) t.i4(v);
            out.push_back(t.bytes);
        }
        for (const TlmChannel& c : channels) {
            Record p;
            p.i2(0).i2(c.inst).i2(c.side).i2(c.timeChannel).i2(0);
            p.i2(c.flagCount.value_or(static_cast<std::int16_t>(c.flags.size()))).i2(0).i2(c.selection);
            for (int k = 0; k < 5; ++k) p.i2(0);
            p.i2(c.timeForm).i2(0);
            for (int k = 0; k < 6; ++k) p.r4(0.0F);
            p.text(c.name, 8);
            out.push_back(p.bytes);
            const bool hasTimes = c.timeChannel >= 1 && static_cast<std::size_t>(c.timeChannel) <= times.size() &&
                                  !times[static_cast<std::size_t>(c.timeChannel - 1)].empty();
            if (!hasTimes) continue;
            Record v;
            for (const float x : c.values) v.r4(x);
            out.push_back(v.bytes);
            if (c.flags.empty() && !c.flagCount) continue;
            Record f;
            for (const auto& [point, flag] : c.flags) f.i2(point).i2(static_cast<std::int16_t>(flag));
            out.push_back(f.bytes);
        }
        for (const std::int16_t n : instruments) out.push_back(Record().i2(n).i2(0).bytes);
        return out;
    }
    testcodec::Bytes bytes() const { return testcodec::encodeRecords(records()); }
};

}  // namespace krt::testing
