// The message of the EGlobeException an action raises; an action that raises
// none fails the test.
#pragma once

#include "platform/GlobeException.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

inline std::string FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EGlobeException& e) {
        return e.what();
    }
    ADD_FAILURE() << "no EGlobeException raised";
    return {};
}
