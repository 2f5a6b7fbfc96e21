// The library names files and writes its texts in Windows-1252; the command
// line and the terminal use the locale's encoding.
#pragma once

#include "ToolCommand.h"
#include "platform/Cp1252.h"
#include "view/LoadFailureText.h"

#include <QFile>

#include <stdexcept>
#include <string>

// A file name from the command line as the library names files.
inline std::string LibraryFileName(const std::string& arg)
{
    return toCp1252(QFile::decodeName(arg.c_str()));
}

// Library text (file names, titles, messages) as the terminal shows it.
inline std::string Shown(const std::string& text)
{
    return fromCp1252(text).toLocal8Bit().toStdString();
}

// Messages of the library carry file names and texts in Windows-1252, and
// those of its readers are put in Portuguese.
inline ToolCommandFn WithShownErrors(int (*command)(const std::vector<std::string>&))
{
    return [command](const std::vector<std::string>& args) {
        try {
            return command(args);
        } catch (const std::exception& e) {
            throw std::runtime_error(InPortuguese(e.what()).toLocal8Bit().toStdString());
        }
    };
}
