// Fuzz target of the record files, both variants (0xFC escapes, 0xFD length fields): the input's
// first byte chooses the open mode and the values asked of each record, the rest is the file.
// Records are read to the end, raw and as values, then again after a rewind; a file open for
// update gets a record written after what was read, as appending does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "input/channels.hpp"
#include "input/recordfile.hpp"

using namespace kivo;

namespace {

constexpr int MAX_RECORDS = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t how = data[0];
    const fuzzing::InScratch here;
    fuzzing::writeFile("REC.BIN", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const bool update = (how & 1) != 0;
    fuzzing::guarded([&] {
        if (!io::openRecord(7, "REC.BIN", update ? io::RecordOpen::ReadWrite : io::RecordOpen::ReadExisting)) return;
        io::RecordFile& f = io::record(7);
        std::int16_t i = 0;
        float r = 0.0F;
        double d = 0.0;
        bool flag = false;
        Text<16> name;
        std::vector<std::uint8_t> raw;
        const auto readOne = [&](int k) {
            switch (((how >> 1) + k) & 3) {
                case 0: return f.readRaw(raw);
                case 1: return f.read(fmt::InList(i, r));
                case 2: return f.read(fmt::InList(name, flag, d));
                default: return f.read(fmt::InList(i));
            }
        };
        for (int k = 0; k < MAX_RECORDS; ++k) {
            if (readOne(k) != fmt::ReadStatus::Ok) break;
        }
        f.rewind();
        static_cast<void>(readOne(0));
        if (update) {
            for (int k = 0; k < (how >> 4); ++k) {
                if (readOne(k) != fmt::ReadStatus::Ok) break;
            }
            f.write(fmt::OutList(std::int16_t{254}, 252.0F, name));
        }
    });
    return 0;
}
