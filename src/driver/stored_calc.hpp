// The channels of one stored calculation as its readers in this program take them from a calc data
// file: the aloft values of RDVCO and the start values of GETCAL, which use the buffer one at a time.
#pragma once

#include <cstdint>

#include "input/array.hpp"
#include "input/recordfile.hpp"
#include "input/text.hpp"
#include "model/records.hpp"

namespace kivo {

constexpr int MAXNS = 140;  // channels of a stored calculation that a reader holds

struct StoredCalcBuffer {
    Arr1<float, MAXNS, "CHVAL"> CHVAL;           // the values of the record last read
    std::int16_t NCHAN = 0;                      // channels held (at most MAXNS)
    Arr1<std::int16_t, MAXACT, "CHMAP"> CHMAP;   // the channel of each active species, 0 none
    Arr1<Text<16>, MAXNS, "CHNAME"> CHNAME;
};

inline StoredCalcBuffer& storedCalcBuffer() {
    static StoredCalcBuffer b;
    return b;
}

// Back to the program-start state, for tests that start a program afresh.
inline void resetStoredCalcBuffer() { storedCalcBuffer() = StoredCalcBuffer{}; }

// Records 1 to 3 of an open calc data file: count receives the file's channel count, CHNAME the
// first min(count, MAXNS) names. End or Error as the record reader reports them.
fmt::ReadStatus readCalcChannels(io::RecordFile& f, std::int16_t& count);
// The next data record: its time and its first n values into CHVAL (the rest of the record skipped).
fmt::ReadStatus readCalcRecord(io::RecordFile& f, float& time, int n);

}  // namespace kivo
