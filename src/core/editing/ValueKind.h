#pragma once

// How the value editor reads its text back on Enter.
enum class ValueKind
{
    Integer = 0,
    Real = 1,
    Boolean = 2,
    String = 3,
};
