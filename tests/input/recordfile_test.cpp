// Record files: the escaped encoding byte for byte, short and long reads, rewind, the 0xFD variant.
#include "input/recordfile.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/channels.hpp"
#include "input/stop.hpp"
#include "../support/scratch_dir.hpp"

namespace kivo::io {
namespace {

using kivo::testing::fileBytes;
using kivo::testing::writeBytes;
using Bytes = std::vector<unsigned char>;
using fmt::ReadStatus;

class RecordFileTest : public ::testing::Test {
protected:
    kivo::testing::ScratchDir dir_;

    // Writes records of 16-bit integers to a new file.
    static void writeInts(const std::string& name, const std::vector<std::vector<std::int16_t>>& records) {
        RecordFile f;
        // A failed ASSERT leaves only this helper, not the calling test, which would then go on
        // with a missing or incomplete file.
        ASSERT_TRUE(f.open(name, RecordOpen::WriteFromStart));
        for (const auto& r : records) f.write(fmt::OutList(r));
        f.close();
    }
    static std::vector<std::uint8_t> raw(RecordFile& f) {
        std::vector<std::uint8_t> b;
        // EXPECT is used because ASSERT needs a function returning void. The bytes returned are
        // the record's data after decoding, without signature, escapes or record end.
        EXPECT_EQ(f.readRaw(b), ReadStatus::Ok);
        return b;
    }
};

TEST_F(RecordFileTest, PartExampleIsWrittenByteForByte) {
    writeInts("A.BIN", {{254, 252}});
    // The first 0xFC is the file's signature. 254 is stored as FE 00 and 252 as FC 00; as FE also
    // ends a record and FC is the escape, each gets an FC in front. The last FE has none and ends
    // the record.
    EXPECT_EQ(fileBytes("A.BIN"), (Bytes{0xFC, 0xFC, 0xFE, 0x00, 0xFC, 0xFC, 0x00, 0xFE}));
}

TEST_F(RecordFileTest, EveryByteValueRoundTrips) {
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    RecordFile f;
    ASSERT_TRUE(f.open("ALL.BIN", RecordOpen::WriteFromStart));
    f.write(fmt::OutList(all));
    // A second record shows that the reader stops at the real record end and not at the escaped
    // 0xFE among the data, since it would otherwise start the next read at the wrong byte.
    f.write(fmt::OutList(all));
    f.close();
    // Signature, then per record 256 bytes, the escapes of 0xFC and 0xFE, and the record end.
    EXPECT_EQ(fileBytes("ALL.BIN").size(), 1U + 2U * (256U + 2U + 1U));

    ASSERT_TRUE(f.open("ALL.BIN", RecordOpen::ReadExisting));
    for (int rec = 0; rec < 2; ++rec) {
        std::string back(256, ' ');
        ASSERT_EQ(f.read(fmt::InList(back)), ReadStatus::Ok);
        EXPECT_EQ(back, all);
    }
    std::string rest(1, ' ');
    EXPECT_EQ(f.read(fmt::InList(rest)), ReadStatus::End);
}

TEST_F(RecordFileTest, ValuesAreLittleEndianInTheirOwnWidths) {
    RecordFile f;
    ASSERT_TRUE(f.open("V.BIN", RecordOpen::WriteFromStart));
    f.write(fmt::OutList(std::int16_t{-2}, std::int32_t{0x12345678}, 1.0F, -2.0, true, false, "AB"));
    // The rewind turns the file from writing to reading without closing it.
    f.rewind();
    const std::vector<std::uint8_t> expected{0xFE, 0xFF,                                      // int16 -2
                                             0x78, 0x56, 0x34, 0x12,                          // int32
                                             0x00, 0x00, 0x80, 0x3F,                          // 1.0f
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // -2.0
                                             0x01, 0x00,                                      // flags
                                             'A',  'B'};
    EXPECT_EQ(raw(f), expected);

    f.rewind();
    std::int16_t i2 = 0;
    std::int32_t i4 = 0;
    float r4 = 0;
    double r8 = 0;
    // The flags start as the opposite of what was written, so both have to be changed by the read.
    bool t = false;
    bool u = true;
    std::string s(2, ' ');
    // The record holds no type information, so the list must name the same types in the same order
    // as the write.
    ASSERT_EQ(f.read(fmt::InList(i2, i4, r4, r8, t, u, s)), ReadStatus::Ok);
    EXPECT_EQ(i2, -2);
    EXPECT_EQ(i4, 0x12345678);
    EXPECT_EQ(r4, 1.0F);
    EXPECT_EQ(r8, -2.0);
    EXPECT_TRUE(t);
    EXPECT_FALSE(u);
    EXPECT_EQ(s, "AB");
}

TEST_F(RecordFileTest, ShortReadSkipsTheRestAndLongReadIsAnError) {
    writeInts("S.BIN", {{1, 2, 3}, {4}});
    RecordFile f;
    ASSERT_TRUE(f.open("S.BIN", RecordOpen::ReadExisting));
    std::int16_t a = 0;
    std::int16_t b = 0;
    std::int16_t c = 0;
    std::int16_t d = 0;
    ASSERT_EQ(f.read(fmt::InList(a)), ReadStatus::Ok);
    EXPECT_EQ(a, 1);
    // Two values of the first record are still unread, yet the next read starts at the second
    // record and gives 4, not 2.
    ASSERT_EQ(f.read(fmt::InList(a)), ReadStatus::Ok);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(f.read(fmt::InList(a)), ReadStatus::End);

    f.rewind();
    // Four integers need 8 bytes and the record has 6, so the read fails instead of going on into
    // the record behind it.
    EXPECT_EQ(f.read(fmt::InList(a, b, c, d)), ReadStatus::Error);
    // The failed record is gone; reading goes on with the next one.
    ASSERT_EQ(f.read(fmt::InList(a)), ReadStatus::Ok);
    EXPECT_EQ(a, 4);
}

TEST_F(RecordFileTest, TextFileIsNotOpenedAsARecordFile) {
    const Bytes text{'H', 'E', 'L', 'L', 'O', '\r', '\n'};
    writeBytes("T.TXT", text);
    // The first byte is H, neither 0xFC nor 0xFD, so the file is refused in each mode, even the
    // one that would otherwise empty it.
    for (RecordOpen mode : {RecordOpen::ReadExisting, RecordOpen::WriteFromStart, RecordOpen::ReadWrite}) {
        RecordFile f;
        EXPECT_FALSE(f.open("T.TXT", mode));
        EXPECT_FALSE(f.isOpen());
    }
    EXPECT_EQ(fileBytes("T.TXT"), text);  // not emptied by the refused open for writing
}

TEST_F(RecordFileTest, RewindReadsTheFirstRecordAgainWithoutTheSignature) {
    writeInts("R.BIN", {{7}, {8}});
    RecordFile f;
    ASSERT_TRUE(f.open("R.BIN", RecordOpen::ReadExisting));
    EXPECT_EQ(raw(f), (std::vector<std::uint8_t>{7, 0}));
    EXPECT_EQ(raw(f), (std::vector<std::uint8_t>{8, 0}));
    EXPECT_EQ(f.records(), 2);
    f.rewind();
    // The count follows the position: it rises with the records read and goes back to 0 on a
    // rewind.
    EXPECT_EQ(f.records(), 0);
    EXPECT_EQ(raw(f), (std::vector<std::uint8_t>{7, 0}));
}

TEST_F(RecordFileTest, RecordsWrittenThenRewoundAreReadBack) {
    RecordFile f;
    ASSERT_TRUE(f.open("W.BIN", RecordOpen::WriteFromStart));
    f.write(fmt::OutList(std::int16_t{11}));
    f.write(fmt::OutList(std::int16_t{12}));
    f.rewind();
    std::int16_t v = 0;
    ASSERT_EQ(f.read(fmt::InList(v)), ReadStatus::Ok);
    EXPECT_EQ(v, 11);
    // Writing again after the rewind starts the file anew, as a scratch file is rewritten.
    f.rewind();
    f.write(fmt::OutList(std::int16_t{21}));
    f.rewind();
    ASSERT_EQ(f.read(fmt::InList(v)), ReadStatus::Ok);
    EXPECT_EQ(v, 21);
    // Only 21 is left. The record with 12, written before the rewind, was cut off by the new write
    // and not kept behind it.
    EXPECT_EQ(f.read(fmt::InList(v)), ReadStatus::End);
}

TEST_F(RecordFileTest, LengthPrefixedFileIsRead) {
    // Three records with 1-, 2- and 3-byte length fields; the data are not escaped.
    Bytes file{0xFD};
    const Bytes rec1{0x01, 0xFC, 0xFE};
    // The length field holds the data length times 4, and its two lowest bits tell how many
    // further bytes the field has. Three data bytes give 12, which needs no further byte.
    file.push_back(0x0C);  // 3 * 4 + 0
    file.insert(file.end(), rec1.begin(), rec1.end());
    file.push_back(0x0C);
    Bytes rec2(100);
    for (std::size_t i = 0; i < rec2.size(); ++i) rec2[i] = static_cast<unsigned char>(i);
    file.insert(file.end(), {0x91, 0x01});  // 100 * 4 + 1 = 0x191
    file.insert(file.end(), rec2.begin(), rec2.end());
    // The trailing field is the same number with its bytes reversed, so the two low bits come
    // last.
    file.insert(file.end(), {0x01, 0x91});
    // 0x4000 is the smallest length that needs three bytes: times 4 it is 0x10000, just beyond 16
    // bits.
    Bytes rec3(0x4000, 0xAB);
    file.insert(file.end(), {0x02, 0x00, 0x01});  // 0x4000 * 4 + 2 = 0x10002
    file.insert(file.end(), rec3.begin(), rec3.end());
    file.insert(file.end(), {0x01, 0x00, 0x02});
    writeBytes("P.BIN", file);

    RecordFile f;
    ASSERT_TRUE(f.open("P.BIN", RecordOpen::ReadExisting));
    EXPECT_EQ(raw(f), std::vector<std::uint8_t>(rec1.begin(), rec1.end()));
    EXPECT_EQ(raw(f), std::vector<std::uint8_t>(rec2.begin(), rec2.end()));
    EXPECT_EQ(raw(f), std::vector<std::uint8_t>(rec3.begin(), rec3.end()));
    std::vector<std::uint8_t> b;
    EXPECT_EQ(f.readRaw(b), ReadStatus::End);

    f.rewind();
    std::int16_t v = 0;
    ASSERT_EQ(f.read(fmt::InList(v)), ReadStatus::Ok);  // a short read of the first record
    // The first two data bytes, 01 FC, are read low byte first. Though 0xFC is the escape in the
    // other encoding, here it is plain data.
    EXPECT_EQ(v, static_cast<std::int16_t>(0xFC01));
    // The short read skipped the third byte of record 1, so this is record 2, whose bytes equal
    // their index.
    EXPECT_EQ(raw(f)[99], 99);
    f.close();

    // Such a file is never written: adding to it is refused rather than mixing the encodings.
    ASSERT_TRUE(f.open("P.BIN", RecordOpen::ReadWrite));
    // Reading to the end first puts the file where an escaped file would accept an added record,
    // so the encoding is what the refusal rests on.
    while (f.readRaw(b) == ReadStatus::Ok) {
    }
    EXPECT_THROW(f.write(fmt::OutList(std::int16_t{1})), FaultReport);
    f.close();
    EXPECT_EQ(fileBytes("P.BIN"), file);
}

TEST_F(RecordFileTest, CorruptFilesReadAsErrors) {
    // In the length-prefixed cases 0x0C announces three data bytes. One file holds only two bytes
    // after it; another holds all three, but closes with 0x10, which would stand for four.
    const std::vector<Bytes> corrupt{
        {0xFC, 0x01, 0xFC, 0x41, 0xFE},  // an escape before an ordinary byte
        {0xFC, 0x01, 0x02},              // end of file inside a record
        {0xFC, 0x01, 0xFC},              // end of file after an escape
        {0xFD, 0x0C, 0x01, 0x02},        // length field promises more than the file holds
        {0xFD, 0x0C, 0x01, 0x02, 0x03, 0x10},  // trailing length field differs
        {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},  // a huge length in a tiny file
    };
    for (std::size_t i = 0; i < corrupt.size(); ++i) {
        SCOPED_TRACE(i);
        writeBytes("C.BIN", corrupt[i]);
        RecordFile f;
        // Opening looks at the signature, which is right in each case, so the damage has to come
        // out as an Error from the read and not as an End.
        ASSERT_TRUE(f.open("C.BIN", RecordOpen::ReadExisting));
        std::vector<std::uint8_t> b;
        EXPECT_EQ(f.readRaw(b), ReadStatus::Error);
    }
}

TEST_F(RecordFileTest, SignatureIsWrittenAtOnceAndWriteFromStartTruncates) {
    RecordFile f;
    ASSERT_TRUE(f.open("N.BIN", RecordOpen::WriteFromStart));
    // The file is still open and has no record, yet the signature is already on disk.
    EXPECT_EQ(fileBytes("N.BIN"), Bytes{0xFC});
    f.close();

    writeInts("N.BIN", {{1, 2}, {3}});
    ASSERT_TRUE(f.open("N.BIN", RecordOpen::WriteFromStart));
    EXPECT_EQ(fileBytes("N.BIN"), Bytes{0xFC});
    std::vector<std::uint8_t> b;
    // A file that holds just the signature is a valid empty one: reading gives End, not Error.
    EXPECT_EQ(f.readRaw(b), ReadStatus::End);
    f.close();

    writeBytes("P.BIN", {0xFD, 0x04, 0x01, 0x04});
    // Starting afresh is allowed on a length-prefixed file, since none of its old data stays; from
    // then on it is an escaped file.
    ASSERT_TRUE(f.open("P.BIN", RecordOpen::WriteFromStart));
    f.close();
    EXPECT_EQ(fileBytes("P.BIN"), Bytes{0xFC});

    writeBytes("E.BIN", {});
    // An empty file has no signature to check. It is accepted and given one, unlike the text file
    // above.
    ASSERT_TRUE(f.open("E.BIN", RecordOpen::ReadWrite));
    f.close();
    EXPECT_EQ(fileBytes("E.BIN"), Bytes{0xFC});

    EXPECT_FALSE(f.open("MISSING.BIN", RecordOpen::ReadExisting));
}

TEST_F(RecordFileTest, ReadWriteKeepsRecordsAndAWriteEndsTheFileThere) {
    writeInts("K.BIN", {{1}, {2}});
    RecordFile f;
    std::int16_t v = 0;
    // Read to the end, then write: the record is added.
    ASSERT_TRUE(f.open("K.BIN", RecordOpen::ReadWrite));
    ASSERT_EQ(f.read(fmt::InList(v)), ReadStatus::Ok);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(f.read(fmt::InList(v)), ReadStatus::Ok);
    EXPECT_EQ(f.read(fmt::InList(v)), ReadStatus::End);
    // Having met the end does not block the write, which lands right behind record 2.
    f.write(fmt::OutList(std::int16_t{3}));
    f.close();
    EXPECT_EQ(fileBytes("K.BIN"), (Bytes{0xFC, 1, 0, 0xFE, 2, 0, 0xFE, 3, 0, 0xFE}));

    // A write after the first record replaces everything after it.
    ASSERT_TRUE(f.open("K.BIN", RecordOpen::ReadWrite));
    ASSERT_EQ(f.read(fmt::InList(v)), ReadStatus::Ok);
    // The write goes to the current position, just behind record 1, and the file ends after it, so
    // the old record 2 is overwritten rather than moved.
    f.write(fmt::OutList(std::int16_t{9}));
    f.close();
    EXPECT_EQ(fileBytes("K.BIN"), (Bytes{0xFC, 1, 0, 0xFE, 9, 0, 0xFE}));
}

TEST_F(RecordFileTest, ChannelTableHoldsRecordFiles) {
    ASSERT_TRUE(openRecord(7, "CALC0001.CDT", RecordOpen::WriteFromStart));
    record(7).write(fmt::OutList(std::int16_t{5}, std::int16_t{6}));
    const ChannelInfo info = channelInfo(7);
    EXPECT_EQ(info.fileName, "CALC0001.CDT");
    EXPECT_EQ(info.record, 1);
    // The position counts bytes in the file: the signature, two 16-bit integers and the record end
    // make 6.
    EXPECT_EQ(info.position, 1 + 4 + 1);
    // A channel opened for records cannot be used as a text channel, and a channel that is not
    // open cannot be used at all; both are faults rather than empty results.
    EXPECT_THROW(text(7), FaultReport);
    EXPECT_THROW(record(8), FaultReport);
    close(7);
    EXPECT_FALSE(isOpen(7));
    EXPECT_EQ(fileBytes("CALC0001.CDT"), (Bytes{0xFC, 5, 0, 6, 0, 0xFE}));

    // A read-only record file refuses writes as a program fault.
    ASSERT_TRUE(openRecord(8, "CALC0001.CDT", RecordOpen::ReadExisting));
    EXPECT_THROW(record(8).write(fmt::OutList(std::int16_t{1})), FaultReport);
    // The channel is still open after the refused write, and this call both closes it and removes
    // the file.
    closeAndDelete(8);
    EXPECT_FALSE(fileExists("CALC0001.CDT"));
}

}  // namespace
}  // namespace kivo::io
