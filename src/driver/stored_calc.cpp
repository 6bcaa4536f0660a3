// The readers of a calc data file's channel names and data records, shared by RDVCO and GETCAL.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "driver/stored_calc.hpp"

namespace kivo {

// Both readers go through the file in order and share one buffer: the channel header is read
// first, which leaves the file at its first data record, and each later data read overwrites
// CHVAL.
fmt::ReadStatus readCalcChannels(io::RecordFile& f, std::int16_t& count) {
    std::vector<std::uint8_t> bytes;
    for (int record = 1; record <= 2; ++record) {
        const fmt::ReadStatus st = f.readRaw(bytes);
        if (st != fmt::ReadStatus::Ok) return st;
    }
    const fmt::ReadStatus st = f.readRaw(bytes);
    if (st != fmt::ReadStatus::Ok) return st;
    if (io::RecordFile::decode(bytes, 0, fmt::InList(count)) != fmt::ReadStatus::Ok) return fmt::ReadStatus::Error;
    // A count of 200 loads the first 140 names and a negative one loads none, but the caller still
    // gets the unclamped number.
    const int held = std::clamp<int>(count, 0, MAXNS);
    fmt::InList names;
    names.add(storedCalcBuffer().CHNAME.slice(1, held));
    return io::RecordFile::decode(bytes, sizeof count, names);
}

fmt::ReadStatus readCalcRecord(io::RecordFile& f, float& time, int n) {
    fmt::InList vars(time);
    vars.add(storedCalcBuffer().CHVAL.slice(1, n));
    return f.read(vars);
}

}  // namespace kivo
