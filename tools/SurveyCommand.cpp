// brumex-tool survey: survey tables for the office.
#include "ToolCommand.h"

#include "survey/SurveyExport.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

namespace {

// Registers the "survey" subcommand, which checks "export TABLE.DB OUT" plus options, passes both
// locale-decoded paths and the CSV options to ExportSurvey, and prints each line it returns to
// stderr as a warning before returning 0. Bad arguments throw invalid_argument, which carries the
// usage text.
const char* const Usage = "  survey export TABLE.DB OUT.csv|OUT.gpx [--separator C]\n"
                          "      the survey records as CSV (separator ';' unless chosen; UTF-8), or the\n"
                          "      records as waypoints and the track table beside TABLE.DB as a GPX 1.1 track";

int run(const std::vector<std::string>& args)
{
    if (args.size() < 3 || args[0] != "export")
        throw std::invalid_argument(std::string("uso:\n") + Usage);
    TCsvOptions options;
    // Options start after the two paths. For example, "--separator ," sets ',' and skips its
    // value. A value longer than one character, or a trailing "--separator", falls through to the
    // unknown-option error.
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--separator" && i + 1 < args.size()
            && QString::fromStdString(args[i + 1]).size() == 1) {
            options.separator = QString::fromStdString(args[++i]).front();
            continue;
        }
        throw std::invalid_argument("survey export: opção desconhecida: " + args[i]);
    }
    // A record left out is said on its own line; the others are exported.
    for (const QString& line :
        ExportSurvey(QFile::decodeName(args[1].c_str()), QFile::decodeName(args[2].c_str()), options))
        std::fprintf(stderr, "aviso: %s\n", line.toLocal8Bit().constData());
    return 0;
}

const ToolCommandRegistrar registrar("survey", run, Usage);

} // namespace
