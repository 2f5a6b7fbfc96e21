/*
 * Checks the waypoint file format end to end: title scrambling, writing sections [Q0], [Q1]...
 * with the keys T, S, P and G, reading them back, and the messages that refuse damaged files.
 * Reading also covers lower-case keys, an escaped title key X and longitudes past 180 degrees. The
 * helpers read and write raw bytes with QFile, so tests can compare exact output and feed exact
 * input. Each fixture test writes into its own temporary folder.
 */
#include "app/WaypointFile.h"
#include "../common/Refusal.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT; a file that
// does not open gives an empty string.
std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

void WriteAll(const std::string& path, std::string_view bytes)
{
    QFile f(QString::fromStdString(path));
    // A failed ASSERT returns from this helper only, leaving the file unwritten while the test
    // goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Bytes no initialisation-format reader can find a section in.
std::string RandomBytes(std::size_t count)
{
    std::string bytes;
    // A fixed linear congruential sequence seeded with 12345, so every run feeds the same bytes;
    // each byte is bits 16 to 23 of the state.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const char byte = static_cast<char>(state >> 16);
        bytes.push_back(byte == '[' ? ' ' : byte); // never a section line
    }
    return bytes;
}

std::string Utf16(std::string_view ascii)
{
    // A UTF-16 little-endian byte-order mark, then each ASCII character followed by a zero byte,
    // so the section text is never seen as one.
    std::string wide = "\xFF\xFE";
    for (const char c : ascii)
        wide += std::string { c, '\0' };
    return wide;
}

class WaypointFile : public ::testing::Test {
protected:
    // dir is declared before path so that it exists when path is built from it; each test gets a
    // fresh folder, removed with the fixture.
    QTemporaryDir dir;
    std::string path = dir.filePath("pontos.Wpt").toStdString();
};

} // namespace

TEST(TitleScrambling, StoresEachByteShiftedByItsPositionAndMasked)
{
    // The expected bytes are fixed so any change to the scheme fails here; an empty title stays
    // empty.
    EXPECT_EQ(ScrambleTitle("Novo"), "\xCC\xEC\xF2\xEA");
    EXPECT_EQ(ScrambleTitle("Rota"), "\xD0\xEC\xF0\xDC");
    EXPECT_EQ(ScrambleTitle(""), "");
    // The same letter at two positions gives two bytes.
    const std::string twice = ScrambleTitle("aa");
    EXPECT_NE(twice[0], twice[1]);
}

TEST(TitleScrambling, EveryTitleComesBack)
{
    std::string all;
    // Steps of 7 pass through all 256 byte values in the first 256 positions, since 7 is odd, and
    // 600 bytes reach positions past 256.
    for (int i = 0; i < 600; ++i) // longer than 256: positions wrap
        all.push_back(static_cast<char>(i * 7));
    for (const std::string& title : { std::string("Ilha do Mel"), std::string("Pra\xE7\x61 \xB0 1"), all })
        EXPECT_EQ(UnscrambleTitle(ScrambleTitle(title)), title);
}

TEST_F(WaypointFile, WritesSectionsWithTheFourKeysInOrder)
{
    // Records are longitude, latitude, title, icon; each becomes a section with T (latitude), S
    // (scrambled title), P and G (longitude), in that order, with CRLF line ends. P holds the icon
    // plus WAYPOINT_ICON_BASE: icon 0 is written as 1957 and icon 33 as 1990.
    WriteWaypointFile(path, { { -246240000, -146340000, "Novo", 0 }, { 1, -2, "Rota", 33 } });
    EXPECT_EQ(ReadAll(path),
        "[Q0]\r\nT=-146340000\r\nS=\xCC\xEC\xF2\xEA\r\nP=1957\r\nG=-246240000\r\n"
        "[Q1]\r\nT=-2\r\nS=\xD0\xEC\xF0\xDC\r\nP=1990\r\nG=1\r\n");
}

TEST_F(WaypointFile, ReadsFilesOfThePlainScheme)
{
    WriteAll(path,
        "[Q0]\r\nT=100\r\nS=\xCC\xEC\xF2\xEA\r\nP=1960\r\nG=200\r\n"
        "[Y0]\r\nM=5\r\nN=6\r\n" // a route section: not a waypoint
        "[q9]\r\nT=1\r\n" // lower case: not a waypoint either
        "[Q1]\r\ng=977400000\r\nt=-5\r\n"); // longitude beyond 180 degrees; no title, no icon
    // Only sections named Q with a number are waypoints, while keys are found in any case. P=1960
    // reads as icon 3. A longitude of 977400000, past 972000000 (180 degrees), comes back one full
    // turn of 1944000000 lower; with no S the title is UnscrambleTitle("Novo"), and with no P the
    // icon is -WAYPOINT_ICON_BASE.
    const std::vector<TWaypointRecord> expected = {
        { 200, 100, "Novo", 3 },
        { 977400000 - 1944000000, -5, UnscrambleTitle("Novo"), -WAYPOINT_ICON_BASE },
    };
    EXPECT_EQ(ReadWaypointFile(path), expected);
}

TEST_F(WaypointFile, TitlesALineCannotHoldComeBackIntact)
{
    // Titles whose scrambled form holds a line break, a zero byte, or blanks at an end.
    const std::string scrambledForms[] = {
        "\nabc",
        "ab\rc",
        std::string("ab\0c", 4),
        " lead",
        "trail\t",
        "a\r\n b ",
        " ",
    };
    std::vector<TWaypointRecord> waypoints;
    // The titles are built from the scrambled forms, so the writer must store bytes that a line
    // cannot hold, and each must still read back whole.
    for (const std::string& s : scrambledForms)
        waypoints.push_back({ 10, 20, UnscrambleTitle(s), 1 });
    WriteWaypointFile(path, waypoints);
    EXPECT_EQ(ReadWaypointFile(path), waypoints);
    // The file still has one line per key, and "S" keeps what a line can hold.
    const TIniFile ini(path);
    // One section per waypoint shows the line breaks did not split entries; for " lead", S keeps
    // the text without its leading blank, while X holds the full scrambled form as hex digits.
    EXPECT_EQ(ini.ReadSections().size(), waypoints.size());
    EXPECT_EQ(ini.ReadString("Q3", "S", "?"), "lead");
    EXPECT_EQ(ini.ReadString("Q3", "X", "?"), "206C656164");
    EXPECT_FALSE(ini.ValueExists("Q0", "S") && ini.ReadString("Q0", "S", "").find('\n') != std::string::npos);
}

TEST_F(WaypointFile, ABadEscapeFallsBackToTheTitle)
{
    // X=4G is not hex, so the title is taken from S.
    WriteAll(path, "[Q0]\r\nT=1\r\nS=\xCC\xEC\xF2\xEA\r\nP=1957\r\nG=2\r\nX=4G\r\n");
    EXPECT_EQ(ReadWaypointFile(path).at(0).Title, "Novo");
}

TEST_F(WaypointFile, ASaveHoldsExactlyTheSavedSet)
{
    std::vector<TWaypointRecord> many;
    for (int i = 0; i < 5; ++i)
        many.push_back({ i, -i, "W" + std::to_string(i), i });
    WriteWaypointFile(path, many);
    const std::vector<TWaypointRecord> few(many.begin(), many.begin() + 2);
    // Writing a shorter list drops the earlier sections [Q2] to [Q4]; an empty list leaves a file
    // that reads as no waypoints.
    WriteWaypointFile(path, few);
    EXPECT_EQ(ReadWaypointFile(path), few);
    WriteWaypointFile(path, {});
    EXPECT_TRUE(ReadWaypointFile(path).empty());
}

TEST_F(WaypointFile, RoundTripKeepsExtremes)
{
    // 972000000 and 486000000 are 180 and 90 degrees; an empty title and one holding "=" and
    // "[Q0]" must survive the format's own key and section characters.
    const std::vector<TWaypointRecord> waypoints = {
        { 972000000, 486000000, "", 0 }, { -972000000, -486000000, "Fim do mundo \xE0 vista", 33 },
        { 0, 0, "=[Q0]=", 40 }, // key and section characters inside a title
    };
    WriteWaypointFile(path, waypoints);
    EXPECT_EQ(ReadWaypointFile(path), waypoints);
}

TEST_F(WaypointFile, IconNumbersAtTheEndsOfTheRangeStopThere)
{
    // On reading, P=-2147483648 gives INT32_MIN rather than going below it by the base, and
    // P=2147483647 gives INT32_MAX less the base. On writing, icon INT32_MAX is stored as
    // 2147483647 and INT32_MIN as INT32_MIN plus the base, computed here in 64 bits.
    WriteAll(path, "[Q0]\r\nT=1\r\nP=-2147483648\r\nG=2\r\n[Q1]\r\nT=1\r\nP=2147483647\r\nG=2\r\n");
    const std::vector<TWaypointRecord> read = ReadWaypointFile(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Icon, INT32_MIN);
    EXPECT_EQ(read[1].Icon, INT32_MAX - WAYPOINT_ICON_BASE);
    WriteWaypointFile(path, { { 2, 1, "a", INT32_MAX }, { 2, 1, "b", INT32_MIN } });
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Q0", "P", ""), "2147483647");
    EXPECT_EQ(ini.ReadString("Q1", "P", ""), std::to_string(std::int64_t { INT32_MIN } + WAYPOINT_ICON_BASE));
}

TEST_F(WaypointFile, DamagedFilesAreRefusedNamingFileSectionAndKey)
{
    // Every refusal starts with the quoted path, then the section and key at fault; any file with
    // no [Qn] section gets the one message.
    const std::string file = "Arquivo \"" + path + "\"";
    const std::string notWaypoints
        = file + ": não é um arquivo de waypoints: não tem nenhuma seção [Q0], [Q1]...";
    // A value of 99999999999 does not fit 32 bits and is refused as not an integer, as are a
    // decimal and an empty value. The last three cases read without refusal: an empty file, blank
    // lines only, and a section with a non-number P and no S.
    const struct {
        std::string bytes;
        std::string message;
    } cases[] = {
        { std::string(32768, '\0'), notWaypoints },
        { RandomBytes(32768), notWaypoints },
        { Utf16("[Q0]\r\nT=1\r\nG=2\r\n"), notWaypoints },
        { "[Y0]\r\nM=1\r\nN=2\r\n", notWaypoints },
        { "[Q0]\r\nT=1\r\nG=2\r\n[Q1]\r\nT=-146340000\r\nS=x\r\nP=19", // cut short
            file + ", seção [Q1]: falta a chave G (longitude)." },
        { "[Q0]\r\nG=2\r\n", file + ", seção [Q0]: falta a chave T (latitude)." },
        { "[Q0]\r\nT=-14634.5\r\nG=2\r\n",
            file + ", seção [Q0], chave T (latitude): \"-14634.5\" não é um número inteiro." },
        { "[Q0]\r\nT=1\r\nG=\r\n",
            file + ", seção [Q0], chave G (longitude): \"\" não é um número inteiro." },
        { "[Q0]\r\nT=1\r\nG=99999999999\r\n",
            file + ", seção [Q0], chave G (longitude): \"99999999999\" não é um número inteiro." },
        { "[Q0]\r\nT=486000001\r\nG=2\r\n",
            file
                + ", seção [Q0], chave T (latitude): 486000001 não está entre -486000000 e 486000000 (90 "
                  "graus sul e norte)." },
        // What reads: an empty set saved, a bad icon number, no title.
        { "", "" },
        { "\r\n\r\n", "" },
        { "[Q0]\r\nT=-486000000\r\nP=abc\r\nG=2\r\n", "" },
    };
    for (const auto& c : cases) {
        WriteAll(path, c.bytes);
        // Refusal answers the message of a refused read and empty for a file that reads; the first
        // 60 bytes identify the failing case.
        EXPECT_EQ(Refusal([&] { ReadWaypointFile(path); }), c.message) << c.bytes.substr(0, 60);
    }
}
