/*
 * Reads a file whole in binary mode; `bytes` is replaced only on success, so a failure leaves it
 * untouched.
 */
#include "document/FileBytes.h"

#include <fstream>
#include <iterator>

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return false;
    bytes = std::move(content);
    return true;
}
