#pragma once

// The version of the editor, the tool and the package, set once in CMake.
inline constexpr const char* kProgramVersion = COSTUME_VERSION;
