// brumex-tool track: the track the program journals while "Marcar trilha" is
// on, for the office.
#include "ToolCommand.h"

#include "app/BrumexApplication.h"
#include "app/TrackJournal.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

namespace {

const char* const Usage = "  track export OUT.gpx [--journal TRILHA.db]\n"
                          "      the journalled track (the program's own, unless given) as a GPX 1.1 track";

int run(const std::vector<std::string>& args)
{
    const bool journalGiven = args.size() == 4 && args[2] == "--journal";
    if (args.empty() || args[0] != "export" || (args.size() != 2 && !journalGiven))
        throw std::invalid_argument(std::string("uso:\n") + Usage);
    // The program's data folder, where its journal lives.
    TBrumexApplication::SetIdentity();
    const QString journal = journalGiven ? QFile::decodeName(args[3].c_str()) : TTrackJournal::DefaultPath();
    const QString out = QFile::decodeName(args[1].c_str());
    const std::size_t count = ExportTrackJournal(journal, out);
    std::printf("%s: %zu track points\n", QFile::encodeName(out).constData(), count);
    return 0;
}

const ToolCommandRegistrar registrar("track", run, Usage);

} // namespace
