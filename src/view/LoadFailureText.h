// The library's failures as the user reads them: in Portuguese, with the
// file and the place they concern.
#pragma once

#include <QString>

#include <string>
#include <string_view>

class TGXML_Element;

// A message of the library's readers (Windows-1252) in Portuguese, the file
// and place before it kept; one it does not know comes back as it is.
QString InPortuguese(std::string_view libraryMessage);

// The text of a failure whichever side raised it: the program's own messages
// are Portuguese in UTF-8, the library's go through InPortuguese.
QString FailureText(const char* what);

// The file a "Layer" element of an environment document shows, else its name.
QString LayerFileOf(const TGXML_Element& layer);

// Why the layer at `position` (from 0) among the "Layer" elements of the
// environment document `document` did not open; an empty reason is a source
// that did not become active.
QString LayerLoadFailure(
    const QString& document, const TGXML_Element& layer, int position, const std::string& reason);
