#pragma once
// Money as a case writes it: its text ("1.2345"), which must parse.
#include "platform/db/Money.h"

#include <gtest/gtest.h>

namespace {

using db::Money;

inline Money m(const char *text)
{
    Money v;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &v)) << text;
    return v;
}

} // namespace
