// The message with which the library refuses something, as the user reads it.
#pragma once

#include "platform/Cp1252.h"
#include "platform/GlobeException.h"

#include <string>

// Runs `action`; the text of the EGlobeException it raises (Windows-1252,
// given back in UTF-8), or empty when it raises none.
template <typename Action> std::string Refusal(Action action)
{
    try {
        action();
    } catch (const EGlobeException& e) {
        return fromCp1252(e.what()).toStdString();
    }
    return {};
}
