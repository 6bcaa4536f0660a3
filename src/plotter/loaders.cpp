// The helpers that the calc data loader and the measured-run loader share.
#include "plotter/loaders.hpp"

#include "input/channels.hpp"
#include "input/parse.hpp"
#include "input/recordfile.hpp"
#include "plotter/channel_roles.hpp"

namespace krt::loaders {

namespace io = kivo::io;

void readDirectoryKeys(std::initializer_list<DirectoryKey> keys) {
    for (const DirectoryKey& k : keys) *k.value = ".\\";
    // Where the file can be neither read nor created the defaults stand: a plot does not need it.
    if (!io::openText(chan::LOADFILE, "MODELING.PRM", io::TextOpen::ReadOrCreateEmpty)) return;
    std::string record;
    while (io::text(chan::LOADFILE).readRecord(record) == kivo::fmt::ReadStatus::Ok) {
        const Text<80> line(record);
        for (const DirectoryKey& k : keys) {
            if (!line.startsWith(k.key)) continue;
            *k.value = line.at(5) == ' ' ? Text<60>(".\\") : Text<60>(line.sub(5, 64));
        }
    }
    io::close(chan::LOADFILE);
}

std::string trim(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::int16_t int16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::int16_t v = 0;
    io::RecordFile::decode(bytes, at, kivo::fmt::InList(v));
    return v;
}

void scanWords(std::int16_t n, std::string_view text, std::int16_t length) {
    std::int16_t one = 1;
    kivo::PARSE0(-2, ";", one);
    kivo::PARSE0(n, text, length);
    // Changing the separators leaves the scan's words in place.
    std::int16_t none = 0;
    kivo::PARSE0(-3, "", none);
}

}  // namespace krt::loaders
