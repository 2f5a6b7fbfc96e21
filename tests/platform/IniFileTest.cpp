/*
 * Tests an INI document held in memory, built from text or read from a file. Lookups ignore case
 * and the blanks around names; the first of repeated keys answers, and a repeated section
 * continues the first. Writes either replace a line in place or add one, and Text and UpdateFile
 * give the lines back with CRLF breaks. Writes refuse names and values that would break a line. A
 * save that fails or is killed mid-write leaves the previous file as it was.
 */
#include "platform/IniFile.h"
#include "../common/KilledWrite.h"
#include "common/FailureOf.h"
#include "platform/GlobeException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::ElementsAre;

namespace {

std::string ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

void WriteAll(const QString& path, std::string_view bytes)
{
    QFile f(path);
    // ASSERT_TRUE may only appear in a function returning void, which is why this helper returns
    // nothing while ReadAll uses EXPECT_TRUE.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A file as the classic writers leave it, with the irregularities hand
// editing adds.
const char* const Sample = "; waypoints\r\n"
                           "[Q0]\r\n"
                           "T=-123\r\n"
                           "S=  a b  \r\n"
                           "[ q1 ]\n"
                           "t = 7\n"
                           "no equals sign here\n"
                           "T=8\n"
                           "\n"
                           "[Z]\r"
                           "k=v=w\r"
                           "=orphan\r"
                           "[Q0]\n"
                           "P=1957";

} // namespace

TEST(IniFile, ReadsSectionsAndKeysWhateverTheirCaseAndBlanks)
{
    // Sample mixes CRLF, LF and lone CR breaks, and holds a line without '=', an empty key and a
    // last line with no break. Every later section is still read.
    const TIniFile ini = TIniFile::FromText(Sample);
    // The repeated [Q0] is listed once, and "[ q1 ]" comes back trimmed.
    EXPECT_THAT(ini.ReadSections(), ElementsAre("Q0", "q1", "Z"));
    EXPECT_EQ(ini.ReadString("q0", "t", "x"), "-123");
    EXPECT_EQ(ini.ReadString("Q0", "S", "x"), "a b"); // blanks around a value go
    EXPECT_EQ(ini.ReadString("Q1", "T", "x"), "7"); // first line of a repeated key
    EXPECT_EQ(ini.ReadString("Z", "K", "x"), "v=w"); // only the first "=" splits
    EXPECT_EQ(ini.ReadString("Q0", "P", "x"), "1957"); // a repeated section continues the first
    EXPECT_EQ(ini.ReadString("Q2", "T", "default"), "default");
    EXPECT_EQ(ini.ReadString("Q0", "G", "default"), "default");
    // T=8 repeats t in another case, so it is not a second key.
    EXPECT_THAT(ini.ReadSection("q1"), ElementsAre("t"));
    EXPECT_TRUE(ini.SectionExists(" z "));
    EXPECT_TRUE(ini.ValueExists("Q0", "s"));
    EXPECT_FALSE(ini.ValueExists("Z", ""));
}

TEST(IniFile, ReadsIntegersOrTheDefault)
{
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    // ReadInteger takes an optional sign and decimal digits within 32 bits, or hex after "$" or
    // "0x". Overflow, more than 32 hex bits, fractions, stray letters and a bare sign or prefix
    // all answer the default, here -1.
    const Case cases[] = {
        { "0", 0 },
        { "-972000000", -972000000 },
        { "+15", 15 },
        { "2147483647", 2147483647 },
        { "-2147483648", INT32_MIN },
        { "2147483648", -1 }, // overflow
        { "-2147483649", -1 },
        { "-9223372036854775808", -1 },
        { "18446744073709551615", -1 },
        { "$1F", 31 },
        { "0x1f", 31 },
        { "$FFFFFFFF", -1 },
        { "$100000000", -1 }, // more than 32 bits
        { "12a", -1 },
        { "1.5", -1 },
        { "", -1 },
        { "-", -1 },
        { "$", -1 },
    };
    for (const Case& c : cases) {
        const TIniFile ini = TIniFile::FromText(std::string("[A]\nN=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("A", "N", -1), c.expected) << c.value;
    }
    EXPECT_EQ(TIniFile::FromText("").ReadInteger("A", "N", 42), 42);
}

TEST(IniFile, EveryByteOfAValueSurvivesExceptLineBreaksAndZero)
{
    std::string value;
    // Every byte except zero, CR and LF goes in, including '=', ';', '[' and ']'.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            value.push_back(static_cast<char>(b));
    value = "x" + value + "x"; // blanks inside, not at the ends
    TIniFile ini = TIniFile::FromText("");
    ini.WriteString("S", "K", value);
    // Written, turned into text and parsed again, the value must come back whole.
    EXPECT_EQ(TIniFile::FromText(ini.Text()).ReadString("S", "K", ""), value);
}

TEST(IniFile, WritesNewSectionsAtTheEndAndReplacesInPlace)
{
    TIniFile ini = TIniFile::FromText("; kept\r\n[Y0]\r\nM=1\r\n\r\n[Y1]\r\nM=2\r\n");
    ini.WriteInteger("y0", "n", -5); // new key: after the section's last key
    ini.WriteString("Y1", "m", "20"); // existing key: same line, its spelling kept
    ini.WriteString("Y2", "M", "3");
    // The new key lands before the blank line that closes [Y0]. The new section goes after the
    // last line, with no blank before it.
    EXPECT_EQ(ini.Text(), "; kept\r\n[Y0]\r\nM=1\r\nn=-5\r\n\r\n[Y1]\r\nM=20\r\n[Y2]\r\nM=3\r\n");
}

TEST(IniFile, EraseDeleteAndClear)
{
    TIniFile ini = TIniFile::FromText("[A]\nx=1\ny=2\n[B]\nz=3\n");
    ini.DeleteKey("a", "X");
    ini.EraseSection("b");
    // LF breaks come back as CRLF, and erasing [B] removes its key as well.
    EXPECT_EQ(ini.Text(), "[A]\r\ny=2\r\n");
    ini.Clear();
    EXPECT_EQ(ini.Text(), "");
}

// A section of many keys is looked up through its index, and erasing a
// section moves the ones after it: both must keep the classic answers.
TEST(IniFile, ManyKeysAndErasedSectionsKeepTheirAnswers)
{
    std::string text = "[Big]\n";
    for (int k = 0; k < 40; ++k)
        text += "K" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    text += "k7=repeated\n\n[A]\nx=1\n[B]\ny=2\n";
    TIniFile ini = TIniFile::FromText(text);
    // k7=repeated is a second spelling of K7: the first line answers, and the section lists 40
    // keys.
    EXPECT_EQ(ini.ReadString(" big ", "k7", ""), "7");
    EXPECT_EQ(ini.ReadSection("Big").size(), 40u);
    ini.DeleteKey("BIG", "K39");
    ini.WriteString("Big", "New", "n");
    ini.WriteString("Big", "k0", "zero");
    EXPECT_FALSE(ini.ValueExists("Big", "K39"));
    EXPECT_EQ(ini.ReadString("Big", "new", ""), "n");
    EXPECT_EQ(ini.ReadString("Big", "K0", ""), "zero");
    // New follows k7=repeated, the section's last key line even though it repeats a key, and
    // precedes the blank line.
    EXPECT_NE(ini.Text().find("K38=38\r\nk7=repeated\r\nNew=n\r\n\r\n[A]"), std::string::npos);
    ini.EraseSection("big");
    EXPECT_THAT(ini.ReadSections(), ElementsAre("A", "B"));
    EXPECT_EQ(ini.ReadInteger("b", "Y", 0), 2);
    ini.WriteString("C", "z", "3");
    // Erasing [Big] took the blank line before [A] with it, and [C] goes after [B].
    EXPECT_EQ(ini.Text(), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
}

TEST(IniFile, RefusesWhatWouldBreakTheLines)
{
    TIniFile ini = TIniFile::FromText("");
    const std::pair<const char*, const char*> names[] = {
        { "", "K" },
        { "A]", "K" },
        { "A\nB", "K" },
        { "A", "" },
        { "A", "K=1" },
        { "A", "[K" },
        { "A", "K\r" },
    };
    // Each pair is refused: an empty name, a ']' or line break in a section, an '=' or CR in a
    // key, or a key starting with '['.
    for (const auto& [section, key] : names)
        EXPECT_THROW(ini.WriteString(section, key, "v"), EGlobeException) << section << " / " << key;
    for (const std::string& value : { std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3) })
        EXPECT_THROW(ini.WriteString("A", "K", value), EGlobeException);
    // None of the refused writes changed the document.
    EXPECT_EQ(ini.Text(), "");
}

TEST(IniFile, SkipsAByteOrderMark)
{
    EXPECT_THAT(TIniFile::FromText("\xEF\xBB\xBF[Q0]\nT=1\n").ReadSections(), ElementsAre("Q0"));
}

TEST(IniFile, FileRoundTripAndMissingFile)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("rota.Rot").toStdString();
    // A missing file opens as an empty document without an error.
    TIniFile fresh(name);
    EXPECT_TRUE(fresh.ReadSections().empty());
    fresh.WriteInteger("Y0", "M", 100);
    fresh.WriteInteger("Y0", "N", -200);
    fresh.UpdateFile();
    EXPECT_EQ(ReadAll(QString::fromStdString(name)), "[Y0]\r\nM=100\r\nN=-200\r\n");
    EXPECT_EQ(TIniFile(name).ReadInteger("Y0", "N", 0), -200);
}

TEST(IniFile, UnreadableFileIsAnError)
{
    QTemporaryDir dir;
    // A folder exists but cannot be read as a file.
    EXPECT_THROW(TIniFile(dir.path().toStdString()), EGlobeException);
}

TEST(IniFile, FailedSaveIsReported)
{
    QTemporaryDir dir;
    // Create accepts a path in a missing folder; the error, with the system's reason, comes only
    // on UpdateFile.
    TIniFile ini = TIniFile::Create(dir.filePath("missing/w.Wpt").toStdString());
    ini.WriteInteger("Q0", "T", 2);
    EXPECT_EQ(FailureOf([&] { ini.UpdateFile(); }),
        "Cannot write " + ini.FileName() + ": No such file or directory");
}

TEST(IniFile, SaveKilledDuringTheWriteLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.Wpt");
    const std::string previous = "[Q0]\r\nT=1\r\n";
    WriteAll(path, previous);

    // The file size limit kills the process in the middle of writing the
    // new contents.
    EXPECT_TRUE(KilledByFileSizeLimit(4096, [&] {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "[Q" + std::to_string(i) + "]\r\nS=" + std::string(100, 'x') + "\r\n";
        TIniFile ini = TIniFile::FromText(text);
        TIniFile target(path.toStdString());
        // Clear drops what was read from the previous file, so only the new sections are written.
        target.Clear();
        for (const std::string& section : ini.ReadSections())
            target.WriteString(section, "S", ini.ReadString(section, "S", ""));
        target.UpdateFile();
    }));
    EXPECT_EQ(ReadAll(path), previous);
}
