/*
 * Turns error numbers into the system's text, and raises the open and create errors that name a
 * file by its absolute, normalized path.
 */
#include "platform/core/file_system.h"

#include <cstring>
#include <filesystem>

namespace file_system {

std::string Reason(int err) {
    return std::strerror(err);
}

void RaiseOpen(const std::string& path, int err) {
    throw EFOpenError(FormatMessage(Msg::FOpenError, {ExpandFileName(path), Reason(err)}));
}

void RaiseCreate(const std::string& path, int err) {
    throw EFCreateError(FormatMessage(Msg::FCreateError, {ExpandFileName(path), Reason(err)}));
}

}  // namespace file_system

std::string ExpandFileName(const std::string& path) {
    if (path.empty()) return path;
    std::filesystem::path p(path);
    if (p.is_relative()) {
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        // When the working folder cannot be read, the relative path is only normalized as it
        // stands: "a/../b.txt" gives "b.txt".
        if (!ec) p = cwd / p;
    }
    return p.lexically_normal().string();
}
