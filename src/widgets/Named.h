// Windows built in code name their widgets as the designer did, so that
// handlers, settings and tests find them by name.
#pragma once

#include <QLatin1String>
#include <QObject>

// Gives the object its name and answers it: made and named in one expression.
template <typename T> T* Named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}
